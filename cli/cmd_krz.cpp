// harmolith krz list FILE.krz: the sample objects of a Kurzweil PRAM file, one line each in
// file order ("name (pitch A 4, rate 44099)"); --json prints them as an array of objects.
// harmolith krz import FILE.krz --index N -o OUT: writes the N-th of them (counting from 1)
// as a sample file (.wav or .sam by OUT's extension): mono, at the sample's rate, with its
// loop, pitch 440 Hz as a new sample has.
#include "cli/cli_prompts.h"
#include "cli/command.h"
#include "cli/output_rules.h"

#include "objects/krz_file.h"
#include "objects/sample_doc.h"
#include "platform/prompts.h"
#include "sampleops/krz_import.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>

namespace hx::cli {
namespace {

struct KrzArgs {
    std::string file, output;
    int64_t index = 0;
    bool json = false;
    bool replace = false;
};

int List(const KrzArgs& a) {
    KrzFile krz;
    CliPrompts::FileInContext file(Messages(), a.file);
    if (!krz.Open(a.file)) return kFailure;
    if (!a.json) {
        for (const KrzEntry& e : krz.Entries())
            std::cout << e.Text() << '\n';
        return kSuccess;
    }
    nlohmann::json list = nlohmann::json::array();
    for (size_t i = 0; i < krz.Entries().size(); ++i) {
        const KrzEntry& e = krz.Entries()[i];
        list.push_back({{"index", i + 1},
                        {"name", e.name},
                        {"rootKey", e.rootKey},
                        {"pitch", KrzRootKeyText(e.rootKey)},
                        {"rate", e.Rate()},
                        {"text", e.Text()}});
    }
    // Names are bytes from the file: anything that is not UTF-8 is replaced.
    std::cout << list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return kSuccess;
}

int Import(const KrzArgs& a) {
    if (!OutputIsNoInput(a.output, {a.file}) || !OutputMayBeWritten(a.output, a.replace))
        return kFailure;
    KrzFile krz;
    CliPrompts::FileInContext file(Messages(), a.file);
    if (!krz.Open(a.file)) return kFailure;
    const size_t count = krz.Entries().size();
    if (count == 0) {
        std::cerr << "harmolith: " << a.file << " holds no sample objects\n";
        return kFailure;
    }
    if (a.index < 1 || uint64_t(a.index) > count)
        UsageError("--index: Please enter an integer between 1 and " + std::to_string(count) + ".");
    std::optional<KrzSample> sample = krz.Read(size_t(a.index - 1));
    krz.Close();
    if (!sample) {
        std::cerr << "harmolith: the sample could not be read from " << a.file << '\n';
        return kFailure;
    }
    CSampleDoc doc;
    doc.InitNew();
    ImportKrzSample(doc, std::move(*sample));
    return doc.SaveDocument(a.output) ? kSuccess : kFailure;
}

void SetupKrz(CLI::App& app) {
    CLI::App* krz =
        app.add_subcommand("krz", "List and import the samples of a Kurzweil .krz file");
    krz->require_subcommand(1);
    auto args = std::make_shared<KrzArgs>();

    CLI::App* list = krz->add_subcommand("list", "Print the sample objects in file order");
    list->add_option("FILE", args->file, "Kurzweil PRAM file (.krz)")->required();
    list->add_flag("--json", args->json, "Print the entries as JSON");
    list->callback([args] { Finish(List(*args)); });

    CLI::App* importer = krz->add_subcommand("import", "Write one sample object as a sample file");
    importer->add_option("FILE", args->file, "Kurzweil PRAM file (.krz)")->required();
    importer->add_option("--index", args->index, "Which sample, counting from 1 in list order")
        ->required();
    importer->add_option("-o,--output", args->output, "Sample file to write (.wav or .sam)")
        ->required();
    importer->add_flag("--replace", args->replace, "Write over an existing output file");
    importer->callback([args] { Finish(Import(*args)); });
}

static Registrar reg("krz", 51, &SetupKrz);

} // namespace
} // namespace hx::cli

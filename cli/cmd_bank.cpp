// harmolith bank demo DIR: writes the default instrument bank (Hx.pat, Hx.lay and their
// samples, all synthesized) and the demo song into DIR.
// harmolith bank import-sf2 FILE.sf2 DIR [--bank N] [--name NAME]: converts a SoundFont 2
// bank (cli/sf2_import_command.cpp).
#include "cli/command.h"
#include "cli/sf2_import_command.h"
#include "demobank/bank.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>

namespace hx::cli {
namespace {

using namespace hx::demobank;

struct DemoOptions {
    std::string dir;
    bool json = false;
};

// Writes the bank, then reports it from the summary that WriteDemoBank fills. On failure the
// reason goes to stderr and stdout stays empty, so a script reading the JSON never gets a partial
// report.
int RunDemo(const DemoOptions& o) {
    DemoBankSummary summary;
    std::string error;
    if (!WriteDemoBank(o.dir, summary, &error)) {
        std::cerr << "harmolith: " << error << '\n';
        return kFailure;
    }
    if (o.json) {
        // Paths are the folder as typed plus a slash and the name: DIR "out" gives "out/Hx.pat",
        // and a relative folder stays relative.
        nlohmann::json j = {{"folder", o.dir},
                            {"patches", summary.patches},
                            {"layers", summary.layers},
                            {"samples", summary.samples},
                            {"patchFile", o.dir + "/Hx.pat"},
                            {"percussionFile", o.dir + "/" + kDemoPercussionFile},
                            {"percussionPatches", summary.percussionPatches},
                            {"layerFile", o.dir + "/Hx.lay"},
                            {"song", o.dir + "/demo.mid"}};
        // With --json this object is all that RunDemo prints to stdout, indented by two spaces.
        std::cout << j.dump(2) << '\n';
    } else {
        std::cout << "Wrote " << summary.patches << " patches, " << summary.layers << " layers and "
                  << summary.samples << " samples (Hx.pat, Hx.lay, " << kDemoSampleFolder << "/), "
                  << summary.percussionPatches << " percussion patches (" << kDemoPercussionFile
                  << ") and demo.mid to " << o.dir << '\n';
    }
    return kSuccess;
}

void Setup(CLI::App& app) {
    CLI::App* bank = app.add_subcommand("bank", "Instrument banks");
    bank->require_subcommand(1);
    // The callback's copy keeps the options alive until parsing fills them and RunDemo reads them.
    auto options = std::make_shared<DemoOptions>();
    CLI::App* demo = bank->add_subcommand(
        "demo", "Write the default bank (Hx.pat, Hx.lay, synthesized samples) and demo.mid");
    demo->add_option("DIR", options->dir, "Folder to write into (created when missing)")
        ->required();
    demo->add_flag("--json", options->json, "Report what was written as JSON");
    demo->callback([options] { Finish(RunDemo(*options)); });
    // Adds its subcommand to the same parent, so "bank" takes either "demo" or the import, one per
    // call.
    SetupImportSf2(*bank);
}

// Constructed during static initialization, which is how Setup gets known without a call to it in
// this code.
static Registrar reg("bank", 60, &Setup);

} // namespace
} // namespace hx::cli

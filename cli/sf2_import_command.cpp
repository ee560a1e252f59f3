/*
 * Converts a SoundFont bank from the command line. The setup function binds the options to a
 * shared ImportOptions, and the callback hands a copy to RunImport, which settles the bank name,
 * opens the SoundFont, runs the conversion and prints its summary as text or JSON. The progress
 * callback both draws the count and carries a stop request into the conversion. The summary goes
 * to stdout and progress and errors to stderr, so the JSON can be piped.
 */
#include "cli/sf2_import_command.h"

#include "cli/command.h"
#include "cli/terminal.h"
#include "objects/sf2_file.h"
#include "sampleops/sf2_import.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

namespace hx::cli {
namespace {

struct ImportOptions {
    std::string file, dir, name;
    int bank = 0;
    bool json = false;
    bool quiet = false;
};

std::string PresetLabel(const Sf2PresetReport& p) {
    char number[16];
    // Bank 0 and program 5 give "000:005". The widths are minimums, and snprintf cuts anything
    // longer to fit the buffer.
    std::snprintf(number, sizeof number, "%03d:%03d", p.bank, p.program);
    return std::string(number) + " " + p.name;
}

void PrintSummary(const ImportOptions& o, const Sf2ImportSummary& s) {
    std::cout << "Wrote " << s.patches << " patches (" << o.name << ".pat), ";
    if (!s.drumFile.empty())
        std::cout << s.drumPatches << " percussion patches (" << o.name << "-drums.pat), ";
    std::cout << s.layers << " layers (" << o.name << ".lay) and " << s.samples << " samples ("
              << o.name << "/) to " << o.dir << '\n';
    // Set at the first preset with something to report, so the heading appears once, or not at all
    // when the presets have nothing to list.
    bool header = false;
    for (const Sf2PresetReport& p : s.presets) {
        if (p.notHeld.empty()) continue;
        if (!header) std::cout << "Not held by the bank format, by preset:\n";
        header = true;
        std::cout << "  " << PresetLabel(p) << ": ";
        for (size_t i = 0; i < p.notHeld.size(); ++i)
            std::cout << (i ? ", " : "") << p.notHeld[i];
        std::cout << '\n';
    }
}

void PrintJson(const Sf2ImportSummary& s) {
    // Made an array explicitly: with no presets a default json value would print as null, not as
    // [].
    nlohmann::json presets = nlohmann::json::array();
    for (const Sf2PresetReport& p : s.presets)
        presets.push_back({{"bank", p.bank},
                           {"program", p.program},
                           {"name", p.name},
                           {"layers", p.layers},
                           {"notHeld", p.notHeld}});
    // percussionFile is null when drumFile is empty, so the key is present either way.
    nlohmann::json j = {
        {"patchFile", s.patchFile},
        {"percussionFile", s.drumFile.empty() ? nlohmann::json() : nlohmann::json(s.drumFile)},
        {"layerFile", s.layerFile},
        {"sampleFolder", s.sampleFolder},
        {"patches", s.patches},
        {"percussionPatches", s.drumPatches},
        {"layers", s.layers},
        {"samples", s.samples},
        {"presets", presets}};
    // Names read from a SoundFont need not be valid UTF-8. The replace handler writes a
    // replacement character for bad bytes, where the default handler would throw.
    std::cout << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

int RunImport(ImportOptions o) {
    // fonts/piano.sf2 gives the name piano.
    if (o.name.empty()) o.name = std::filesystem::path(o.file).stem().string();
    // The name forms files and a folder inside DIR, so a separator or a dot name would lead
    // elsewhere. The check comes after the default is filled in and so covers that name as well. A
    // backslash is refused although Linux allows it in file names.
    const std::filesystem::path name(o.name);
    if (o.name.empty() || name.has_parent_path() || o.name == "." || o.name == ".." ||
        o.name.find('\\') != std::string::npos)
        UsageError("--name: the bank name becomes file names: give it without a folder.");
    Sf2File sf;
    if (!sf.Open(o.file)) {
        std::cerr << "harmolith: " << sf.Error() << '\n';
        return kFailure;
    }
    InstallInterruptHandler();
    const bool show = !o.quiet && StderrIsTerminal();
    bool drawn = false;
    auto progress = [&](size_t done, size_t total) {
        if (show) {
            std::fprintf(stderr, "\rWriting samples: %zu of %zu   ", done, total);
            drawn = true;
        }
        // Checked on every call, also with the display off, so --quiet does not stop Ctrl-C from
        // working.
        return !Interrupted();
    };
    Sf2ImportSummary summary;
    std::string error;
    const bool ok = ImportSf2(sf, o.dir, o.name, o.bank, summary, &error, progress);
    // Blanks the progress line before an error or the summary is printed.
    if (drawn) std::fprintf(stderr, "\r%50s\r", "");
    if (!ok) {
        std::cerr << "harmolith: " << error << '\n';
        // A conversion that fails after a stop request is reported as interrupted. One that still
        // succeeds returns success here, and main then changes the status.
        return Interrupted() ? InterruptedStatus() : kFailure;
    }
    if (o.json)
        PrintJson(summary);
    else
        PrintSummary(o, summary);
    return kSuccess;
}

} // namespace

void SetupImportSf2(CLI::App& bank) {
    // CLI11 writes through these references during the parse, after this function has returned;
    // the callback's copy of the pointer keeps the options alive until then.
    auto o = std::make_shared<ImportOptions>();
    CLI::App* cmd = bank.add_subcommand(
        "import-sf2", "Convert a SoundFont 2 bank into NAME.pat, NAME-drums.pat, NAME.lay and "
                      "WAV samples under NAME/");
    cmd->add_option("FILE", o->file, "SoundFont 2 file (.sf2)")->required();
    cmd->add_option("DIR", o->dir, "Folder to write into (created when missing)")->required();
    // A value outside the range is a usage error from the parse, before RunImport is called.
    cmd->add_option("--bank", o->bank, "SoundFont bank whose presets become the patches")
        ->check(CLI::Range(0, 127));
    cmd->add_option("--name", o->name, "Name of the files (default: the SoundFont's file name)");
    cmd->add_flag("--json", o->json, "Report what was written as JSON");
    cmd->add_flag("-q,--quiet", o->quiet, "No progress display");
    cmd->callback([o] { Finish(RunImport(*o)); });
}

} // namespace hx::cli

// harmolith sample play FILE [--loop]: plays a sample's play range through the wave device,
// or with --loop the part before the loop and then the loop until Ctrl-C. Short loops
// repeat up to the editor's minimum loop length ("MinLoopPlay" in its "General" section).
#include "cli/cli_prompts.h"
#include "cli/command.h"
#include "cli/load_failure.h"
#include "cli/play_document.h"

#include "objects/sample_doc.h"

#include <memory>

namespace hx::cli {
namespace {

struct PlayArgs {
    std::string file;
    bool loop = false;
};

int Play(const PlayArgs& a) {
    CSampleDoc doc;
    CliPrompts::FileInContext file(Messages(), a.file);
    if (!doc.OpenDocument(a.file)) return LoadFailed(a.file);
    return PlayDocument(doc, doc.stereo, a.loop, a.file);
}

void Setup(CLI::App& app) {
    CLI::App* sample = app.get_subcommand("sample");
    CLI::App* play = sample->add_subcommand("play", "Play the sample's play range");
    auto args = std::make_shared<PlayArgs>();
    play->add_option("FILE", args->file, "Sample file (.wav or .sam)")->required();
    play->add_flag("--loop", args->loop,
                   "Play up to the loop, then the loop until Ctrl-C (without a loop: once)");
    play->callback([args] { Finish(Play(*args)); });
}

Registrar reg("sample-play", 60, &Setup);

} // namespace
} // namespace hx::cli

// harmolith sample play FILE [--loop]: plays a sample's play range through the wave device,
// or with --loop the part before the loop and then the loop until Ctrl-C. Short loops
// repeat up to the editor's minimum loop length ("MinLoopPlay" in its "General" section).
#include "cli/cli_prompts.h"
#include "cli/command.h"
#include "cli/load_failure.h"
#include "cli/terminal.h"

#include "audio/wave_device.h"
#include "objects/sample_doc.h"
#include "platform/profile.h"
#include "sampleops/sample_playback.h"

#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>

namespace hx::cli {
namespace {

constexpr int64_t kDefaultMinLoop = 300;

struct PlayArgs {
    std::string file;
    bool loop = false;
};

uint32_t MinimumLoop() {
    int64_t v = Profile("Hxed").GetInt("General", "MinLoopPlay", kDefaultMinLoop);
    return v < 0 || v > int64_t(UINT32_MAX) ? uint32_t(kDefaultMinLoop) : uint32_t(v);
}

int Play(const PlayArgs& a) {
    CSampleDoc doc;
    CliPrompts::FileInContext file(Messages(), a.file);
    if (!doc.OpenDocument(a.file)) return LoadFailed(a.file);
    SetWaveMinimumLoop(MinimumLoop());
    InstallInterruptHandler();
    if (!OpenWaveDevice(doc.stereo, doc.sampleRate)) return kFailure;
    const bool looping = a.loop && doc.HasLoop();
    if (StderrIsTerminal())
        std::cerr << "Playing " << a.file << (looping ? " (Ctrl-C stops the loop)" : "") << '\n';
    if (a.loop)
        PlaySampleLooped(doc);
    else
        PlaySample(doc);
    bool finished = false;
    while (!Interrupted() && !finished)
        finished = WaitWaveDeviceIdle(std::chrono::milliseconds(100));
    StopPlayback();
    CloseWaveDevice();
    // Ctrl-C is how a loop ends; a sample played once and cut short was interrupted.
    return finished || looping ? kSuccess : InterruptedStatus();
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

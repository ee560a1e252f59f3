/*
 * Plays one document while the caller waits: opens the wave device at the document's rate, starts
 * playback, polls until the device is idle or a stop is requested, then stops playback and closes
 * the device.
 */
#include "cli/play_document.h"

#include "cli/command.h"
#include "cli/terminal.h"

#include "audio/wave_device.h"
#include "objects/sample_doc.h"
#include "platform/profile.h"
#include "sampleops/sample_playback.h"

#include <chrono>
#include <cstdint>
#include <iostream>

namespace hx::cli {
namespace {

constexpr int64_t kDefaultMinLoop = 300;

uint32_t MinimumLoop() {
    int64_t v = Profile("Hxed").GetInt("General", "MinLoopPlay", kDefaultMinLoop);
    // A stored value that is negative or too large for 32 bits gives 300, so the cast cannot wrap:
    // -1 becomes 300, not 4294967295.
    return v < 0 || v > int64_t(UINT32_MAX) ? uint32_t(kDefaultMinLoop) : uint32_t(v);
}

} // namespace

int PlayDocument(const CSampleDoc& doc, bool stereo, bool loop, const std::string& name) {
    SetWaveMinimumLoop(MinimumLoop());
    InstallInterruptHandler();
    if (!OpenWaveDevice(stereo, doc.sampleRate)) return kFailure;
    // A loop asked of a document without one counts as playing once, so cutting it short returns
    // the interrupted status.
    const bool looping = loop && doc.HasLoop();
    if (StderrIsTerminal())
        std::cerr << "Playing" << (name.empty() ? "" : " " + name)
                  << (looping ? " (Ctrl-C stops the loop)" : "") << '\n';
    if (loop)
        PlaySampleLooped(doc);
    else
        PlaySample(doc);
    bool finished = false;
    while (!Interrupted() && !finished)
        finished = WaitWaveDeviceIdle(std::chrono::milliseconds(100));
    StopPlayback();
    CloseWaveDevice();
    return finished || looping ? kSuccess : InterruptedStatus();
}

} // namespace hx::cli

// Go: checks the bank, has the renderer allocate its buffers and run one pass (selected
// tracks) or one pass per breakpoint track, and reports the statistics. The memory figure of the
// statistics is the peak number of bytes of sample audio held in the cache during the Go.
#include "engine/tovo_doc.h"

#include "engine/render_job.h"
#include "platform/prompts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace hx {

RenderJob& CTovoDoc::Job() {
    if (!job_) job_ = std::make_shared<RenderJob>();
    return *job_;
}

uint32_t PaddingSamples(uint32_t paddingMs, uint32_t rate) {
    return uint32_t(double(uint64_t(paddingMs) * rate) * double(0.001f));
}

std::string StatisticsText(uint32_t elapsed, uint16_t audio, float ratio, uint32_t notes,
                           uint32_t memory) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "Elapsed:\t%02d:%02d:%02d\nAudio:\t%02d:%02d:%02d\nRatio:\t%f\nNotes:\t%lu\n"
                  "Mem:\t%lu",
                  int(elapsed / 3600 % 24), int(elapsed / 60 % 60), int(elapsed % 60),
                  int(audio / 3600 % 24), int(audio / 60 % 60), int(audio % 60), double(ratio),
                  (unsigned long)notes, (unsigned long)memory);
    return text;
}

void CTovoDoc::Go() {
    if (busy_ || !HasMidiFile()) return;
    RenderJob& job = Job();
    job.ran = job.outputFailed = job.sampleLoadFailed = job.stopped = false;
    job.statistics.clear();
    job.passIndex = 0;
    job.passReached = 0;
    if (!patchDoc_) {
        UserPrompts().Show("A valid patch file was not specified in Settings.", Icon::Exclamation);
        return;
    }
    if (!layerDoc_) {
        UserPrompts().Show("A valid layer file was not specified in Settings.", Icon::Exclamation);
        return;
    }
    if (!percussionPath_.empty() && !percussionDoc_) {
        UserPrompts().Show("A valid percussion patch file was not specified in Settings.",
                           Icon::Exclamation);
        return;
    }
    busy_ = 1;
    if (pump_) pump_(); // the command states show the running job
    std::fill(std::begin(progress_), std::end(progress_), 0u);
    UpdateAllViews(nullptr, kHintAll);
    if (!renderer_.AllocateBuffers()) {
        busy_ = 0;
        return;
    }
    job.ran = true;
    job.peakSampleBytes = 0;
    job.stolenVoices = 0;
    job.levels = MixLevels{};
    job.voiceFrames = 0;
    renderer_.ChooseRoutines(resampleMethod_);
    const std::time_t started = std::time(nullptr);
    const auto startedExactly = std::chrono::steady_clock::now();
    const uint32_t padding = PaddingSamples(eotPadding_, outputSampleRate_);
    job.padding = padding;

    renderer_.RenderPasses(padding);

    const uint32_t elapsed = uint32_t(std::time(nullptr) - started);
    job.elapsedSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - startedExactly).count();
    // A range that ends before it starts renders nothing: no audio (not the wrapped
    // difference, which would claim hours).
    const uint32_t span = endSample_ >= startSample_ ? endSample_ - startSample_ : 0;
    const uint32_t rate = outputSampleRate_ ? outputSampleRate_ : 1; // never a divisor of 0
    // The audio rendered: all of the range, or up to where a stop or a failure ended it.
    const uint32_t reached = job.passReached > startSample_ ? job.passReached - startSample_ : 0;
    job.audioSeconds = double(std::min(span, reached)) / double(rate);
    const uint16_t audio = uint16_t(span / rate);
    const float ratio = audio != 0 ? float(elapsed) / float(audio) : 0.0f;
    memoryCounter_ = uint32_t(std::min<uint64_t>(job.peakSampleBytes, 0xFFFFFFFFu));
    job.statistics = StatisticsText(elapsed, audio, ratio, notesCounter_, memoryCounter_);

    renderer_.FreeBuffers();
    busy_ = 0;
    if (job.showStatistics) UserPrompts().Show(job.statistics, Icon::Information);
}

} // namespace hx

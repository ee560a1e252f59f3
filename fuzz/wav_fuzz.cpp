// Fuzzes the sample WAV reader: every file either fails with a message or yields a document
// whose markers lie within its audio and which writes and reads back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "objects/sample_doc.h"
#include "objects/wav_file.h"
#include "platform/prompts.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void CheckWithinAudio(const hx::CSampleDoc& doc) {
    Check(doc.audio.size() == size_t(doc.frames) * doc.Channels());
    Check(uint64_t(doc.playStart) + doc.playLength <= doc.frames);
    Check(uint64_t(doc.loopStart) + doc.loopLength <= doc.frames);
    Check(uint64_t(doc.viewStart) + doc.viewLength <= doc.frames);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static hx::SilentPrompts prompts;
    static hx::ScopedPrompts installed(prompts);
    const std::string_view image(reinterpret_cast<const char*>(data), size);
    hx::CSampleDoc doc;
    if (!doc.ReadWavImage(image)) return 0;
    CheckWithinAudio(doc);

    hx::WavMarkers m;
    m.playStart = doc.playStart;
    m.playLength = doc.playLength;
    m.pitch = doc.pitch;
    m.loopStart = doc.loopStart;
    m.loopLength = doc.loopLength;
    m.compensate = doc.compensate;
    const std::string written = hx::WavFileBytes(static_cast<uint16_t>(doc.Channels()),
                                                 doc.sampleRate, m, doc.audio.data(), doc.frames);
    hx::CSampleDoc back;
    Check(back.ReadWavImage(written));
    Check(back.frames == doc.frames && back.audio == doc.audio && back.stereo == doc.stereo);
    Check(back.sampleRate == doc.sampleRate && back.loopStart == doc.loopStart &&
          back.loopLength == doc.loopLength && back.playStart == doc.playStart);
    // A play length of 0 reads back as the whole sample.
    Check(back.playLength == (doc.playLength ? doc.playLength : doc.frames));

    // The marker rules keep the markers within the audio.
    const uint32_t f = doc.frames ? uint32_t(size * 2654435761u) % (doc.frames + 1) : 0;
    doc.SetLoopStart(f / 2);
    doc.SetLoopEnd(f);
    doc.SetPlayStart(f / 3);
    doc.SetPlayStop(f);
    doc.MoveLoop(int64_t(f) - 7, -int64_t(f));
    doc.ScrollView(int64_t(f), -3);
    CheckWithinAudio(doc);
    return 0;
}

// Fuzzes the native sample file reader: every file either fails or yields a document whose
// markers lie within its audio and which writes and reads back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "objects/archive.h"
#include "objects/sample_doc.h"
#include "platform/prompts.h"

namespace {

// The trap ends the process, which libFuzzer reports as a crash and saves the input for. Unlike
// assert, it also works in a build with NDEBUG.
void Check(bool ok) {
    if (!ok) __builtin_trap();
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static hx::SilentPrompts prompts;
    static hx::ScopedPrompts installed(prompts);
    const std::string_view image(reinterpret_cast<const char*>(data), size);
    hx::CSampleDoc doc;
    if (!doc.LoadNativeImage(image)) return 0;
    Check(doc.audio.size() == size_t(doc.frames) * doc.Channels());
    // The sum is made in 64 bits: in 32 bits a start of 0xFFFFFFFF plus a length of 2 would wrap
    // to 1 and pass.
    Check(uint64_t(doc.playStart) + doc.playLength <= doc.frames);
    Check(uint64_t(doc.loopStart) + doc.loopLength <= doc.frames);
    Check(uint64_t(doc.viewStart) + doc.viewLength <= doc.frames);

    std::string written;
    {
        hx::CObjectArchive ar(&written);
        doc.Serialize(ar);
        ar.Close();
    }
    // The size is exact, so a field added to Serialize must be counted here too.
    Check(written.size() == 52 + doc.ByteSize());
    hx::CSampleDoc back;
    Check(back.LoadNativeImage(written));
    Check(back.frames == doc.frames && back.stereo == doc.stereo && back.audio == doc.audio);
    Check(back.playStart == doc.playStart && back.playLength == doc.playLength);
    Check(back.loopStart == doc.loopStart && back.loopLength == doc.loopLength);
    Check(back.viewStart == doc.viewStart && back.viewLength == doc.viewLength);
    Check(back.sampleRate == doc.sampleRate && SameBits(back.pitch, doc.pitch) &&
          SameBits(back.loopPitch, doc.loopPitch));
    int cents = 0;
    // The result is dropped; the call is made only to run the calculation on whatever pitches the
    // file held.
    doc.LoopPitchOffset(cents);
    return 0;
}

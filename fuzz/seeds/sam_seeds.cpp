// Seeds for the native sample file reader, written with the sample document's own writer.
#include <string>

#include "objects/archive.h"
#include "objects/sample_doc.h"
#include "seeds.h"

namespace {

// Serializes the document through an archive over a local string and closes the archive before the
// string is returned.
std::string Native(hx::CSampleDoc& doc) {
    std::string bytes;
    hx::CObjectArchive ar(&bytes);
    doc.Serialize(ar);
    ar.Close();
    return bytes;
}

void WriteSamSeeds(const std::string& folder) {
    using hx::fuzz::WriteSeed;
    hx::CSampleDoc doc;
    doc.InitNew();
    doc.audio.assign(32, 0);
    doc.frames = 32;
    // A rising ramp from -32000 (i = 0) to 30000 (i = 31), so every value fits int16_t without
    // wrapping.
    for (int i = 0; i < 32; ++i)
        doc.audio[size_t(i)] = static_cast<int16_t>(i * 2000 - 32000);
    doc.SetPlayRange(1, 30);
    doc.SetLoop(4, 20);
    doc.SetView(0, 32);
    doc.loopPitch = 452.5;
    WriteSeed(folder, "mono.sam", Native(doc));

    // The same 32 values now serve as 16 frames of two channels, so the audio is not resized when
    // the frame count is halved.
    doc.stereo = true;
    doc.frames = 16;
    doc.SetPlayRange(0, 16);
    doc.SetLoop(2, 8);
    doc.SetView(1, 10);
    const std::string stereo = Native(doc);
    WriteSeed(folder, "stereo.sam", stereo);
    WriteSeed(folder, "stereo_without_last_dword.sam", stereo.substr(0, stereo.size() - 4));

    // InitNew is not called here, so this seed holds a document just as its constructor leaves it.
    hx::CSampleDoc empty;
    WriteSeed(folder, "empty.sam", Native(empty));

    // Longer audio (above 4 KB).
    hx::CSampleDoc longer;
    longer.InitNew();
    longer.frames = 3000;
    longer.audio.resize(3000);
    for (int i = 0; i < 3000; ++i)
        longer.audio[size_t(i)] = static_cast<int16_t>((i * 2731) % 65536 - 32768);
    longer.SetPlayRange(10, 2950);
    longer.SetLoop(1000, 1500);
    longer.SetView(0, 3000);
    WriteSeed(folder, "long_mono.sam", Native(longer));
}

hx::fuzz::SeedRegistrar reg("sam", &WriteSamSeeds);

} // namespace

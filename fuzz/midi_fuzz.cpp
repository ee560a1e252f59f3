// libFuzzer target for the MIDI file loader: any bytes, loaded as a song at two rates.
#include "engine/event_list.h"
#include "engine/tovo_doc.h"
#include "platform/prompts.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string SongPath() {
    static const std::string path = "/tmp/harmolith-midi-fuzz-" + std::to_string(getpid()) + ".mid";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static hx::SilentPrompts prompts;
    static hx::ScopedPrompts scoped(prompts);
    static hx::CTovoDoc doc(hx::CTovoDoc::Bank::Skip);
    {
        std::ofstream out(SongPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    for (uint32_t rate : {44100u, 7u}) {
        doc.SetOutputSampleRate(rate);
        if (!doc.OnOpenDocument(SongPath())) continue;
        for (int t = 0; t < doc.TrackCount(); ++t) {
            if (doc.Track(t).eventCount != doc.Track(t).events.size()) __builtin_trap();
            hx::EventLines(doc.Track(t), rate);
        }
        hx::Mbt end = doc.EndMbt();
        doc.TicksToSamples(doc.MbtToTicks(end.measure, end.beat, end.tick));
    }
    return 0;
}

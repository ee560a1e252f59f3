// Seeds for the Kurzweil reader, written with the test suite's PRAM file builder.
#include "seeds.h"

#include "tests/sampleops/krz_builder.h"

namespace {

using hx::test::KrzBuilder;

// A rising ramp that wraps about every 24 samples: index 0 gives -32768, 1 gives -30037, and 24
// (65544, which leaves 8) gives -32760. The subtraction is unsigned and may wrap below zero; the
// cast to 16 bits brings back the signed value.
std::vector<int16_t> Wave(size_t n) {
    std::vector<int16_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = int16_t((i * 2731) % 65536 - 32768);
    return v;
}

void WriteKrzSeeds(const std::string& folder) {
    using hx::fuzz::WriteSeed;
    WriteSeed(folder, "one_sample.krz",
              KrzBuilder().Sample({.name = "Sine", .rootKey = 69, .audio = Wave(64)}).Build());
    // Samples stand between objects of other kinds, so the reader has to step over those to list
    // them. The first sample gives a period and no root key, the second a root key and an odd
    // number of frames.
    WriteSeed(folder, "mixed_objects.krz",
              KrzBuilder()
                  .Other(0x90, 24)
                  .Sample({.name = "Piano C4",
                           .period = 20833,
                           .audio = Wave(40),
                           .loopOffset = 10,
                           .type = 0x99})
                  .Other(0x07, 8)
                  .Sample({.name = "Bass", .rootKey = 11, .audio = Wave(33)})
                  .Build());
    // The second sample follows the end marker, so there is still object data where the list is
    // meant to stop.
    WriteSeed(folder, "end_marker.krz",
              KrzBuilder()
                  .Sample({.name = "a", .audio = Wave(8)})
                  .End()
                  .Sample({.name = "b", .audio = Wave(8)})
                  .Build());
    WriteSeed(folder, "long_name.krz",
              KrzBuilder().Sample({.name = std::string(60, 'L'), .audio = Wave(16)}).Build());
    // The explicit 8 keeps the zero bytes, at which a view made from the bare literal would end.
    WriteSeed(folder, "not_pram.krz", std::string_view("PRAX\0\0\0\x20", 8));
    // Longer samples (above 4 KB in all) between other objects.
    WriteSeed(folder, "long_samples.krz",
              KrzBuilder()
                  .Sample({.name = "Long A", .rootKey = 48, .audio = Wave(2000), .loopOffset = 500})
                  .Other(0x90, 24)
                  .Sample({.name = "Long B", .rootKey = 72, .audio = Wave(1200)})
                  .Build());
}

hx::fuzz::SeedRegistrar reg("krz", &WriteKrzSeeds);

} // namespace

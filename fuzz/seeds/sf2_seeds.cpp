// Seeds for the SoundFont 2 reader, written with the test suite's SoundFont builder.
#include "seeds.h"

#include "tests/objects/sf2_builder.h"

namespace {

using hx::test::Sf2Builder;
using Zone = Sf2Builder::Zone;

// A sawtooth that wraps about every 24 samples: i = 23 gives 30045 and i = 24 gives -32760. The
// arithmetic is in size_t, so the subtraction wraps for small remainders, and the cast to 16 bits
// brings back the signed value: i = 0 yields -32768.
std::vector<int16_t> Wave(size_t n) {
    std::vector<int16_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = int16_t((i * 2731) % 65536 - 32768);
    return v;
}

void WriteSf2Seeds(const std::string& folder) {
    using hx::fuzz::WriteSeed;
    Sf2Builder one;
    one.Add(Sf2Builder::Sample{.name = "Sine", .audio = Wave(64), .loopStart = 8, .loopEnd = 56});
    // Samples and instruments are referred to by the order in which they were added, so index 0 is
    // "Sine" here and "Inst" in the preset below.
    one.Add(Sf2Builder::Instrument{"Inst",
                                   {Zone().Gen(hx::kSf2SampleModes, 1).Gen(hx::kSf2SampleId, 0)}});
    one.Add(Sf2Builder::Preset{"Lead", 0, 0, {Sf2Builder::InstrumentZone(0)}});
    WriteSeed(folder, "one_preset.sf2", one.Build());

    Sf2Builder full;
    // The two halves of a stereo pair name each other by index: L (0) links to 1 and R (1) links
    // to 0.
    full.Add(Sf2Builder::Sample{.name = "L", .audio = Wave(40), .link = 1, .type = 4});
    full.Add(Sf2Builder::Sample{.name = "R", .audio = Wave(40), .link = 0, .type = 2});
    // The first zone names no sample, which makes it the global zone whose generators are defaults
    // for the others. Keys 0 to 63 at velocities up to 80 match both the L and the R zone;
    // velocities from 81 match the last zone alone, on every key.
    full.Add(
        Sf2Builder::Instrument{"Pair",
                               {Zone().Gen(hx::kSf2Attenuation, 20).Gen(hx::kSf2VolEnvDecay, -1200),
                                Zone()
                                    .Range(hx::kSf2KeyRange, 0, 63)
                                    .Range(hx::kSf2VelRange, 0, 80)
                                    .Gen(hx::kSf2SampleId, 0),
                                Zone()
                                    .Range(hx::kSf2KeyRange, 0, 63)
                                    .Range(hx::kSf2VelRange, 0, 80)
                                    .Gen(hx::kSf2SampleId, 1),
                                Zone()
                                    .Range(hx::kSf2VelRange, 81, 127)
                                    .Gen(hx::kSf2VolEnvSustain, 400)
                                    .Gen(hx::kSf2KeyToVolEnvDecay, 50)
                                    .Mod({0x0502, hx::kSf2Attenuation, 480, 0, 0})
                                    .Gen(hx::kSf2SampleId, 0)}});
    // The zone with only a pan has no instrument, so it is the global zone of the preset.
    full.Add(Sf2Builder::Preset{
        "Piano", 0, 0, {Zone().Gen(hx::kSf2Pan, 100), Sf2Builder::InstrumentZone(0)}});
    full.Add(Sf2Builder::Preset{"Kit", 0, 128, {Sf2Builder::InstrumentZone(0)}});
    WriteSeed(folder, "stereo_splits_kit.sf2", full.Build());

    // A longer sample (above 4 KB) under two presets.
    Sf2Builder longer;
    longer.Add(Sf2Builder::Sample{
        .name = "Long", .audio = Wave(3000), .loopStart = 1000, .loopEnd = 2900});
    longer.Add(Sf2Builder::Instrument{
        "Inst", {Zone().Gen(hx::kSf2SampleModes, 1).Gen(hx::kSf2SampleId, 0)}});
    longer.Add(Sf2Builder::Preset{"Pad", 5, 0, {Sf2Builder::InstrumentZone(0)}});
    longer.Add(Sf2Builder::Preset{"Pad Kit", 0, 128, {Sf2Builder::InstrumentZone(0)}});
    WriteSeed(folder, "long_sample.sf2", longer.Build());

    Sf2Builder empty;
    WriteSeed(folder, "empty.sf2", empty.Build());
    // The length is given because the literal contains zero bytes; without it the view would end
    // after the fifth byte. The RIFF header is well formed, but its form type is WAVE.
    WriteSeed(folder, "not_sf2.sf2", std::string_view("RIFF\4\0\0\0WAVE", 12));
}

hx::fuzz::SeedRegistrar reg("sf2", &WriteSf2Seeds);

} // namespace

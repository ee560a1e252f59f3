// Fuzzes the SoundFont 2 reader and the conversion of its presets into a bank in memory:
// reading the tables, merging every zone, and reading the audio of a few planned samples.
#include "objects/sf2_file.h"
#include "platform/prompts.h"
#include "sampleops/sf2_import.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static hx::SilentPrompts prompts;
    static hx::ScopedPrompts installed(prompts);
    hx::Sf2File sf;
    if (!sf.OpenBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzz.sf2")) return 0;
    hx::Sf2BankPlan plan = hx::PlanSf2Bank(sf, 0, "fuzz");
    std::vector<int16_t> audio;
    for (size_t i = 0; i < plan.wavs.size() && i < 4; ++i)
        sf.ReadFrames(plan.wavs[i].start, plan.wavs[i].end - plan.wavs[i].start, audio);
    return 0;
}

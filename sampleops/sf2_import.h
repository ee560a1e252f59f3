// Converts a SoundFont 2 bank into this program's bank: a patch file for the presets of one
// bank number (by program number), a second patch file for the percussion presets of bank
// 128, one layer file for both, and the samples as WAV files with their pitch and loop.
//
// How the SoundFont's terms become the bank's:
// - Each zone of a preset's instruments maps its key range to one sample in a layer; zones
//   that share a velocity range and a volume envelope and do not overlap share a layer.
// - Pitch: the root key (the zone's overriding root key, else the sample's) with the
//   sample's correction and the zones' coarse and fine tuning gives the sample's pitch in
//   Hz; a scale tuning of 0 plays at fixed pitch.
// - Loop: loop modes 1 and 3 keep the loop (offsets applied), mode 0 and 2 play once.
// - Attenuation (centibels of amplitude) becomes the sample reference's level, converted to
//   this program's six-decibels-per-doubling scale. Only 0.4 of the generator's value is
//   taken, as the hardware the format was made for (and the players banks are balanced
//   on) take it; with the full value, quiet zones come out far too quiet against loud ones.
// - The volume envelope becomes breakpoints: silence through the delay, a rise in linear
//   amplitude over the attack, the hold at full level, the decay falling in dB to the
//   sustain level (floored at -96 dB). The release length is set so that the fall from the
//   sustain level (or from -20 dB for sounds that decay below it) has the SoundFont's slope
//   (100 dB per release time). Key number to hold
//   and decay become key routings that stretch those segments.
// - The velocity-to-attenuation modulator (the default one, or a zone's own amount for it)
//   becomes a Velocity to Volume key routing. Expression (controller 11) is not followed:
//   the renderer starts a song with that controller at 0, so a routing would mute songs
//   that never set it; volume (controller 7) keeps the renderer's own curve.
// - Velocity ranges become layer entries joined by width-0 crossfades at the splits; an
//   entry that plays nothing fills a gap between ranges.
// - A left and a right sample linked as a pair in zones with the same ranges become one
//   stereo sample.
// What the bank cannot hold (filters, LFOs, the modulation envelope, effects sends, zone
// pans, exclusive classes, other modulators, ...) is listed per preset in the summary.
#pragma once

#include "objects/sf2_file.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hx {

class CLayerDoc;
class CPatchDoc;

struct Sf2PresetReport {
    int bank = 0;
    int program = 0;
    std::string name;
    int layers = 0;
    std::vector<std::string> notHeld; // in a fixed order
};

// One WAV file to write: frames [start, end) of a sample (and of its right partner).
struct Sf2WavPlan {
    uint32_t left = 0;
    int64_t right = -1; // sample index of the right channel, or -1 for mono
    uint32_t start = 0, end = 0;
    uint32_t loopStart = 0, loopLength = 0; // relative to start; length 0: no loop
    double pitch = 440.0;
    uint32_t rate = 44100;
    std::string file; // relative to the bank folder: "NAME/stem.wav"
};

struct Sf2BankPlan {
    Sf2BankPlan();
    ~Sf2BankPlan();
    Sf2BankPlan(Sf2BankPlan&&) noexcept;
    Sf2BankPlan& operator=(Sf2BankPlan&&) noexcept;
    std::unique_ptr<CPatchDoc> patches;
    std::unique_ptr<CPatchDoc> drums;
    std::unique_ptr<CLayerDoc> layers;
    std::vector<Sf2WavPlan> wavs;
    std::vector<Sf2PresetReport> presets; // melodic first, then percussion
    int melodicCount = 0, drumCount = 0;
};

// Builds the bank in memory: presets of `bank` become patches, those of bank 128 the
// percussion patches; sample paths are written as "name/stem.wav".
Sf2BankPlan PlanSf2Bank(const Sf2File& sf, int bank, const std::string& name);

struct Sf2ImportSummary {
    int patches = 0, drumPatches = 0, layers = 0, samples = 0;
    std::string patchFile, drumFile, layerFile, sampleFolder; // drumFile empty: none written
    std::vector<Sf2PresetReport> presets;
};

// Called after each sample file with the count done and the total; false stops the import.
using Sf2Progress = std::function<bool(size_t done, size_t total)>;

// Writes dir/name.pat, dir/name-drums.pat (when bank 128 has presets), dir/name.lay and
// the samples under dir/name/. False with the reason in *error.
bool ImportSf2(Sf2File& sf, const std::string& dir, const std::string& name, int bank,
               Sf2ImportSummary& summary, std::string* error, const Sf2Progress& progress = {});

} // namespace hx

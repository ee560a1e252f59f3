/*
 * Converts the presets of one SoundFont bank, plus the drum bank 128, into patches, layers and WAV
 * files. PlanSf2Bank does the conversion in memory: for each preset, Planner merges zones into
 * voices, collects compatible voices into groups and turns each group into a layer with its patch
 * entry. The plan holds only frame ranges of the audio, which WriteSamples reads and writes later.
 * ImportSf2 runs the steps in order: plan, folder, WAV files, then the layer and patch files.
 * Features that cannot be converted are gathered as flags and end up in each preset's report.
 */
#include "sampleops/sf2_import.h"

#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"
#include "objects/sample.h"
#include "objects/wav_file.h"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

namespace hx {
namespace {

// The things the bank cannot hold, in the order the summary lists them.
enum NotHeld {
    kFilters,
    kLfos,
    kModEnvelope,
    kEffects,
    kPans,
    kExclusive,
    kFixed,
    kScaleTuning,
    kModulators,
    kBadLoops,
    kRom,
    kBadSamples,
    kTooManyZones,
    // Sizes both the text table and the flag sets, so it has to stay last.
    kNotHeldCount
};
// Indexed by NotHeld: a new enumerator needs its text at the same position. A text missing at the
// end would still compile and leave a null pointer.
const char* const kNotHeldText[kNotHeldCount] = {"filters",
                                                 "LFOs",
                                                 "modulation envelope",
                                                 "effects sends",
                                                 "zone pans",
                                                 "exclusive classes",
                                                 "fixed keys or velocities",
                                                 "scale tuning",
                                                 "other modulators",
                                                 "damaged loops",
                                                 "ROM samples",
                                                 "unplayable samples",
                                                 "zones past the 1024th"};

// The velocity-to-attenuation modulator every zone has unless it lists its own.
constexpr Sf2ModRecord kVelocityMod{0x0502, kSf2Attenuation, 960, 0, 0};
// Modulators every zone has by default; a zone that lists one of them with the default
// amount changes nothing.
constexpr Sf2ModRecord kDefaultMods[] = {
    kVelocityMod,                              // velocity to attenuation
    {0x0102, kSf2FilterFc, -2400, 0, 0},       // velocity to filter cutoff
    {0x000D, kSf2VibLfoToPitch, 50, 0, 0},     // channel pressure to vibrato
    {0x0081, kSf2VibLfoToPitch, 50, 0, 0},     // modulation wheel to vibrato
    {0x0587, kSf2Attenuation, 960, 0, 0},      // volume
    {0x028A, kSf2Pan, 1000, 0, 0},             // pan
    {0x058B, kSf2Attenuation, 960, 0, 0},      // expression
    {0x00DB, kSf2ReverbSend, 200, 0, 0},       // reverb send
    {0x00DD, kSf2ChorusSend, 200, 0, 0},       // chorus send
    {0x020E, kSf2FineTune, 12700, 0x0010, 0}}; // pitch wheel over its range

// The amount is not compared, so a zone's own version of a modulator matches even when its amount
// differs.
bool SameIdentity(const Sf2ModRecord& a, const Sf2ModRecord& b) {
    return a.source == b.source && a.destination == b.destination &&
           a.amountSource == b.amountSource && a.transform == b.transform;
}

// Generator values of one zone after the instrument and preset levels are combined.
struct Voice {
    // Both ends are inclusive. The ranges start full because Combine only ever narrows them.
    int keyLo = 0, keyHi = 127, velLo = 0, velHi = 127;
    uint32_t sample = 0;
    int gen[kSf2GenCount] = {};
    int velocityAmount = 960; // centibels of the velocity-to-attenuation modulator
    std::bitset<kNotHeldCount> notHeld;
    // Set on the right half of a stereo pair, which Preset then does not place.
    bool consumed = false;
    // Index of the linked right sample, or -1 for a mono voice.
    int64_t right = -1;
};

// Values for generators that neither the instrument zone nor its global zone sets. They are
// starting points for the sum in Combine, so a wrong default would shift every zone that relies on
// it.
int Default(int oper) {
    switch (oper) {
    case kSf2FilterFc:
        return 13500;
    case kSf2VolEnvDelay:
    case kSf2VolEnvAttack:
    case kSf2VolEnvHold:
    case kSf2VolEnvDecay:
    case kSf2VolEnvRelease:
    case 21: // modulation LFO delay
    case 23: // vibrato LFO delay
    case 25: // modulation envelope delay ... release
    case 26:
    case 27:
    case 28:
    case 30:
        return -12000;
    case kSf2ScaleTuning:
        return 100;
    case kSf2FixedKey:
    case kSf2FixedVelocity:
    case kSf2RootKey:
        // Lies below the valid 0..127 and so means "not given": Combine tests for >= 0, and
        // SampleFor falls back to the root key of the sample header.
        return -1;
    default:
        return 0;
    }
}

// Operators that a preset zone may not change (sample addresses, modes and the like).
bool InstrumentOnly(int oper) {
    // For these operators Combine takes the instrument level's value alone and adds no preset
    // offset.
    switch (oper) {
    case kSf2StartOffset:
    case kSf2EndOffset:
    case kSf2StartLoopOffset:
    case kSf2EndLoopOffset:
    case kSf2StartCoarseOffset:
    case kSf2EndCoarseOffset:
    case kSf2StartLoopCoarseOffset:
    case kSf2FixedKey:
    case kSf2FixedVelocity:
    case kSf2EndLoopCoarseOffset:
    case kSf2SampleModes:
    case kSf2ExclusiveClass:
    case kSf2RootKey:
        return true;
    default:
        return false;
    }
}

// The zone's own value wins over its level's global zone. The fallback is Default() at the
// instrument level, but 0 at the preset level, where values are offsets.
int Pick(const Sf2Zone& local, const Sf2Zone* global, int oper, int fallback) {
    if (local.Has(oper)) return local.amount[size_t(oper)];
    if (global && global->Has(oper)) return global->amount[size_t(oper)];
    return fallback;
}

void ApplyModulators(const std::vector<Sf2ModRecord>& mods, Voice& v) {
    for (const Sf2ModRecord& m : mods) {
        if (SameIdentity(m, kVelocityMod)) {
            v.velocityAmount = m.amount;
            continue;
        }
        bool isDefault = false;
        for (const Sf2ModRecord& d : kDefaultMods)
            isDefault = isDefault || m == d;
        if (!isDefault && m.amount != 0) v.notHeld.set(kModulators);
    }
}

// Instrument values are absolute and preset values are added to them: an attenuation of 100 with a
// preset offset of 50 gives 150. Key and velocity ranges are intersected instead.
Voice Combine(const Sf2Zone& pz, const Sf2Zone* pg, const Sf2Zone& iz, const Sf2Zone* ig) {
    Voice v;
    for (int g = 0; g < kSf2GenCount; ++g) {
        int value = Pick(iz, ig, g, Default(g));
        // A range amount packs two bounds into one number, so adding two of them would be
        // meaningless; range() below handles them.
        if (!InstrumentOnly(g) && g != kSf2KeyRange && g != kSf2VelRange)
            value += Pick(pz, pg, g, 0);
        v.gen[g] = value;
    }
    auto range = [&](int oper, int& lo, int& hi) {
        for (const Sf2Zone* z : {&pz, pg, &iz, ig}) {
            if (!z || !z->Has(oper)) continue;
            // The local zone's range replaces its level's global one.
            const bool shadowed = (z == pg && pz.Has(oper)) || (z == ig && iz.Has(oper));
            if (shadowed) continue;
            // An instrument range of 0..60 under a preset range of 48..127 leaves 48..60. Ranges
            // that do not meet leave lo above hi, which Voices uses to drop the voice.
            lo = std::max(lo, z->RangeLow(oper));
            hi = std::min(hi, z->RangeHigh(oper));
        }
    };
    range(kSf2KeyRange, v.keyLo, v.keyHi);
    range(kSf2VelRange, v.velLo, v.velHi);
    // Read from the local zone without a fallback, since Voices passes only zones that name a
    // sample.
    v.sample = uint16_t(iz.amount[kSf2SampleId]);
    // The global list runs before the local one: each match overwrites velocityAmount, so the
    // instrument zone's own amount replaces its global zone's.
    if (ig) ApplyModulators(ig->modulators, v);
    ApplyModulators(iz.modulators, v);
    if (pg) ApplyModulators(pg->modulators, v);
    ApplyModulators(pz.modulators, v);
    // The flags are tested on the combined values, so an instrument's vibrato depth of 50
    // cancelled by a preset offset of -50 is not reported. Pans are left to Voices, because they
    // depend on stereo pairing.
    const int* g = v.gen;
    if (g[kSf2FilterFc] < 13500 || g[kSf2FilterQ] > 0 || g[kSf2ModLfoToFilterFc] != 0 ||
        g[kSf2ModEnvToFilterFc] != 0)
        v.notHeld.set(kFilters);
    if (g[kSf2ModLfoToPitch] != 0 || g[kSf2VibLfoToPitch] != 0 || g[kSf2ModLfoToVolume] != 0)
        v.notHeld.set(kLfos);
    if (g[kSf2ModEnvToPitch] != 0) v.notHeld.set(kModEnvelope);
    if (g[kSf2ChorusSend] > 0 || g[kSf2ReverbSend] > 0) v.notHeld.set(kEffects);
    if (g[kSf2ExclusiveClass] != 0) v.notHeld.set(kExclusive);
    if (g[kSf2FixedKey] >= 0 || g[kSf2FixedVelocity] >= 0) v.notHeld.set(kFixed);
    // A scale tuning of 0 is not reported, because SampleFor turns it into a sample reference
    // without key tracking.
    if (g[kSf2ScaleTuning] != 0 && g[kSf2ScaleTuning] != 100) v.notHeld.set(kScaleTuning);
    return v;
}

int Clamp(int v, int lo, int hi) {
    return std::min(std::max(v, lo), hi);
}

// Milliseconds of a time in timecents; the shortest time counts as none.
int Ms(int timecents, int maxTc) {
    if (timecents <= -12000) return 0;
    // 1200 timecents double the time: 0 gives 1000 ms, -1200 gives 500 ms. A limit of 8000 would
    // allow about 101594 ms, so the result is also cut to 65535 to fit 16 bits.
    const double ms = 1000.0 * std::exp2(std::min(timecents, maxTc) / 1200.0);
    return int(std::lround(std::min(ms, 65535.0)));
}

// A level in centibels of attenuation on the six-decibels-per-doubling scale.
double LevelDb(double centibels) {
    // The factor is 6 / 6.0206, since a doubling is counted as exactly 6 dB: 960 centibels give
    // about -95.7 rather than -96.
    return -centibels / 10.0 * 6.0 / (20.0 * std::log10(2.0));
}

// A segment is numbered by the point it starts from. The two indices stay -1 when the envelope has
// no hold or decay, and Entry then adds no key stretching for it.
struct EnvelopeShape {
    CEnvelope envelope;
    int holdSegment = -1, decaySegment = -1;
};

// Points are pairs of time in ms and level in dB. With an attack of 100 ms, hold 50, decay 1000
// and sustain 200 centibels they are (0, -96), (100, 0), (150, 0) and (350, -20); hold is segment
// 1 and decay segment 2.
EnvelopeShape BuildEnvelope(const int* g) {
    EnvelopeShape s;
    std::vector<uint32_t> points;
    uint32_t mask = 0;
    int t = 0;
    auto add = [&](int level) { points.push_back(PackWords(std::min(t, 65535), level)); };
    const int delay = Ms(g[kSf2VolEnvDelay], 5000), attack = Ms(g[kSf2VolEnvAttack], 8000);
    const int hold = Ms(g[kSf2VolEnvHold], 5000), decay = Ms(g[kSf2VolEnvDecay], 8000);
    const int release = Ms(g[kSf2VolEnvRelease], 8000);
    const int sustainCb = Clamp(g[kSf2VolEnvSustain], 0, 960);
    if (delay > 0 || attack > 0) {
        add(-96);
        if (delay > 0) {
            t += delay;
            add(-96);
        }
        // Marks the segment that starts at the last point so far, so it must run before the
        // attack's end point is added: bit 0 without a delay, bit 1 with one.
        if (attack > 0) mask |= 1u << (points.size() - 1);
        t += attack;
    }
    // Without delay and attack this is the first point, so the sound starts at full level at time
    // 0.
    add(0);
    if (hold > 0) {
        s.holdSegment = int(points.size()) - 1;
        t += hold;
        add(0);
    }
    const int sustain = std::max(-96, int(std::lround(LevelDb(sustainCb))));
    if (sustainCb > 0) {
        s.decaySegment = int(points.size()) - 1;
        // The SoundFont decay time is that of a full 100 dB fall, so only the share down to the
        // sustain level is used: 200 of 1000 centibels take a fifth of it.
        t += int(std::lround(decay * sustainCb / 1000.0));
        add(sustain);
    }
    s.envelope.SetPoints(std::move(points));
    s.envelope.SetLinearMask(mask);
    // The release falls from where the note is towards -60 dB; match the SoundFont's slope
    // at the sustain level, or at -20 dB for sounds that decay below it.
    s.envelope.SetReleaseMs(int(std::lround(release * (60 + std::max(sustain, -20)) / 100.0)));
    return s;
}

// A curve of percent values that stretches a segment by 2^((60 - key) * amount / 1200).
CNoteOnRoutingItem KeyStretch(int segment, int amount) {
    // Key 60 is the fixed point at 100 percent. With an amount of 100, key 48 gets 200 percent and
    // key 72 gets 50.
    CNoteOnRoutingItem item;
    item.SetSource(CNoteOnRoutingItem::kKey);
    item.SetDestination(CNoteOnRoutingItem::kEnvDuration);
    item.SetSegment(segment);
    int index = 0;
    // Runs to 128 in steps of two so that, after the limit to 127, the curve also has a point on
    // the top key.
    for (int key = 0; key <= 128; key += 2) {
        const int k = std::min(key, 127);
        const double percent = 100.0 * std::exp2((60 - k) * amount / 1200.0);
        item.SetCurvePoint(index++, k, Clamp(int(std::lround(percent)), 1, 32767));
    }
    return item;
}

// The dB curve of a concave controller that attenuates by up to `amount` centibels:
// amplitude (value / 127)^2 at the full 960 cB. One point per value, since the curve's
// integer interpolation would otherwise lose up to a decibel between points.
std::vector<uint32_t> ConcaveCurve(int amount) {
    std::vector<uint32_t> curve;
    for (int x = 0; x <= 127; ++x) {
        // Squaring the amplitude doubles the 6 dB per halving to 12: at the full 960, value 64
        // gives about -12 dB, and at 480 about -6. Value 0 is treated as 1, because its logarithm
        // is not finite.
        double db = 12.0 * std::log2(std::max(x, 1) / 127.0) * amount / 960.0;
        db = std::max(db, LevelDb(std::abs(amount)));
        curve.push_back(PackWords(x, int(std::lround(db))));
    }
    return curve;
}

// Replaces each byte outside printable ASCII with '?', so the length stays the same; the fallback
// is used only for an empty name.
std::string Printable(const std::string& s, const std::string& fallback) {
    std::string out;
    for (char c : s)
        out += (c >= 32 && c < 127) ? c : '?';
    return out.empty() ? fallback : out;
}

// Path separators, dots and spaces all become '_', so the result is a single path component. The
// cast is needed because isalnum is undefined for negative char values.
std::string FileStem(const std::string& s) {
    std::string out;
    for (char c : s)
        out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
    return out;
}

// Pads to three digits and never shortens: 7 gives "007", 1234 stays "1234".
std::string Three(int n) {
    std::string s = std::to_string(n);
    return std::string(s.size() < 3 ? 3 - s.size() : 0, '0') + s;
}

// Zones of one preset that are converted; more would only come from a damaged file and
// would cost time and memory out of all proportion.
constexpr size_t kMaxZones = 1024;

// One instance serves all presets of an import, because its caches let presets share WAV files and
// sample references. It keeps references to the file and the plan, so both must outlive it.
class Planner {
public:
    Planner(const Sf2File& sf, Sf2BankPlan& plan, std::string name)
        : sf_(sf), plan_(plan), name_(std::move(name)) {}

    void Preset(size_t index, CPatchDoc& doc) {
        const Sf2PresetHeader& h = sf_.Presets()[index];
        Sf2PresetReport report{h.bank, h.program, Printable(h.name, "Preset"), 0, {}};
        // The first preset of a program number wins. A later one, or a number past 127, is skipped
        // without a report and so is not counted.
        if (h.program > 127 || doc.GetPatch(h.program, false)) return;
        std::bitset<kNotHeldCount> notHeld;
        std::vector<Voice> voices = Voices(index, notHeld);
        auto patch = std::make_unique<CPatch>();
        patch->name = report.name;
        std::vector<Group> groups;
        for (Voice& v : voices)
            if (!v.consumed) Place(v, groups, notHeld);
        // The crossfade chain below needs ascending velocities; groups with equal ranges keep the
        // order of their zones.
        std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
            return std::pair(a.velLo, a.velHi) < std::pair(b.velLo, b.velHi);
        });
        int previousCenter = 0;
        const std::string prefix = Three(h.bank) + ":" + Three(h.program) + " " + report.name;
        for (size_t i = 0; i < groups.size(); ++i) {
            Group& g = groups[i];
            const int fadeIn = g.velLo == 0 ? 0 : g.velLo;
            // Each entry's crossfade names the velocity where the next one begins, or 0 when its
            // range reaches the top. Groups 0..63 and 64..127 get 64 and 0. A group that does not
            // start where the previous one ended, such as 80..127 on its own, first gets an entry
            // without a layer that carries its start, 80.
            if (fadeIn != previousCenter) patch->AddLayer()->crossfade.Set(uint16_t(fadeIn), 0, 0);
            CLayerParams* lp = patch->AddLayer();
            // The same string names the layer in the layer document and so ties the two together.
            // Bank and program keep presets of equal name apart: "000:005 Piano 1".
            lp->layerName = prefix + " " + std::to_string(i + 1);
            Entry(*lp, g);
            previousCenter = g.velHi >= 127 ? 0 : g.velHi + 1;
            lp->crossfade.Set(uint16_t(previousCenter), 0, 0);
            plan_.layers->SetLayer(lp->layerName, std::move(g.layer));
        }
        report.layers = int(groups.size());
        for (int i = 0; i < kNotHeldCount; ++i)
            if (notHeld.test(size_t(i))) report.notHeld.push_back(kNotHeldText[i]);
        doc.SetPatch(h.program, std::move(patch));
        plan_.presets.push_back(std::move(report));
    }

private:
    // Voices that can share one patch entry: equal velocity range, envelope generators and
    // velocity amount, and no key in common.
    struct Group {
        int velLo = 0, velHi = 127;
        std::vector<int> shape; // the generators the entry is made of
        int velocityAmount = 960;
        std::bitset<128> keys;
        std::unique_ptr<CLayer> layer = std::make_unique<CLayer>();
        // All generators of the group's first voice. Only those also held in shape are the same
        // for the other voices, so Entry must not read anything else from here, such as
        // attenuation or tuning.
        std::vector<int> genCopy;
    };

    std::vector<Voice> Voices(size_t preset, std::bitset<kNotHeldCount>& notHeld) {
        std::vector<Voice> out;
        const std::vector<Sf2Zone> pzones = sf_.PresetZones(preset);
        const Sf2Zone* pg = nullptr;
        for (size_t p = 0; p < pzones.size(); ++p) {
            const Sf2Zone& pz = pzones[p];
            if (!pz.Has(kSf2Instrument)) {
                // Only a first zone without an instrument is the global one; later zones without
                // an instrument are ignored. Instrument zones without a sample are treated the
                // same way below.
                if (p == 0) pg = &pz;
                continue;
            }
            const std::vector<Sf2Zone> izones =
                InstrumentZones(uint16_t(pz.amount[kSf2Instrument]));
            const Sf2Zone* ig = nullptr;
            const size_t first = out.size();
            for (size_t i = 0; i < izones.size(); ++i) {
                const Sf2Zone& iz = izones[i];
                if (!iz.Has(kSf2SampleId)) {
                    if (i == 0) ig = &iz;
                    continue;
                }
                // The limit counts the voices of the whole preset, not of one instrument. The
                // break leaves only this instrument's loop, and the voices collected so far are
                // still paired and converted.
                if (out.size() >= kMaxZones) {
                    notHeld.set(kTooManyZones);
                    break;
                }
                Voice v = Combine(pz, pg, iz, ig);
                // Preset and instrument ranges do not meet, so no note could reach this voice.
                if (v.keyLo > v.keyHi || v.velLo > v.velHi) continue;
                out.push_back(v);
            }
            // Pairing starts at the first voice of this preset zone, so halves that come from
            // different preset zones are never joined.
            PairStereo(out, first);
        }
        for (Voice& v : out) {
            // Only possible after pairing, since the pan of a paired voice is not reported. The
            // flags of dropped right halves are still merged.
            if (!v.consumed && v.gen[kSf2Pan] != 0 && v.right < 0) v.notHeld.set(kPans);
            notHeld |= v.notHeld;
        }
        return out;
    }

    const std::vector<Sf2Zone>& InstrumentZones(uint16_t instrument) {
        auto it = instrumentZones_.find(instrument);
        if (it == instrumentZones_.end())
            it = instrumentZones_.emplace(instrument, sf_.InstrumentZones(instrument)).first;
        // The reference stays valid while more instruments are cached, because std::map does not
        // move its elements; Voices relies on this for its global zone pointer.
        return it->second;
    }

    // A left sample and its linked right sample in zones with the same ranges become one
    // stereo voice (the left zone's), the right zone is dropped.
    void PairStereo(std::vector<Voice>& voices, size_t first) {
        const auto& samples = sf_.Samples();
        for (size_t a = first; a < voices.size(); ++a) {
            Voice& l = voices[a];
            if (l.consumed || !samples[l.sample].IsLeft()) continue;
            for (size_t b = first; b < voices.size(); ++b) {
                Voice& r = voices[b];
                // The partner must be the linked sample, be marked as right and cover exactly the
                // same keys and velocities. A left voice without one stays mono.
                if (r.consumed || b == a || r.sample != samples[l.sample].link ||
                    !samples[r.sample].IsRight() || r.keyLo != l.keyLo || r.keyHi != l.keyHi ||
                    r.velLo != l.velLo || r.velHi != l.velHi)
                    continue;
                l.right = r.sample;
                r.consumed = true;
                break;
            }
        }
    }

    void Place(Voice& v, std::vector<Group>& groups, std::bitset<kNotHeldCount>& notHeld) {
        // Resolved before any group is created, so an unplayable voice leaves no empty layer
        // behind.
        CSample* sample = SampleFor(v, notHeld);
        if (!sample) return;
        std::vector<int> shape;
        for (int g = kSf2VolEnvDelay; g <= kSf2KeyToVolEnvDecay; ++g)
            shape.push_back(v.gen[g]);
        std::bitset<128> keys;
        for (int k = v.keyLo; k <= v.keyHi; ++k)
            keys.set(size_t(k));
        Group* target = nullptr;
        // Takes the first group that fits. Voices that overlap in keys and velocities therefore
        // land in separate groups, and so in separate layers.
        for (Group& g : groups)
            if (g.velLo == v.velLo && g.velHi == v.velHi && g.shape == shape &&
                g.velocityAmount == v.velocityAmount && (g.keys & keys).none()) {
                target = &g;
                break;
            }
        if (!target) {
            groups.emplace_back();
            target = &groups.back();
            target->velLo = v.velLo;
            target->velHi = v.velHi;
            target->shape = shape;
            target->velocityAmount = v.velocityAmount;
            target->genCopy.assign(v.gen, v.gen + kSf2GenCount);
        }
        target->keys |= keys;
        for (int k = v.keyLo; k <= v.keyHi; ++k)
            target->layer->Map(k, sample);
    }

    void Entry(CLayerParams& lp, const Group& g) {
        EnvelopeShape shape = BuildEnvelope(g.genCopy.data());
        lp.envelope.Assign(shape.envelope);
        // An amount of 0 means velocity does not change the volume, so no routing is added.
        if (g.velocityAmount != 0) {
            CNoteOnRoutingItem* item = lp.keyRoutings.Add();
            item->SetSource(CNoteOnRoutingItem::kVelocity);
            item->SetDestination(CNoteOnRoutingItem::kVolume);
            item->SetCurve(ConcaveCurve(g.velocityAmount));
        }
        const int holdKey = g.genCopy[kSf2KeyToVolEnvHold],
                  decayKey = g.genCopy[kSf2KeyToVolEnvDecay];
        // Stretching needs a segment to act on: a key dependence without a hold, or below without
        // a decay, has no effect.
        if (holdKey != 0 && shape.holdSegment >= 0)
            lp.keyRoutings.Add()->Assign(
                KeyStretch(shape.holdSegment, Clamp(holdKey, -1200, 1200)));
        if (decayKey != 0 && shape.decaySegment >= 0)
            lp.keyRoutings.Add()->Assign(
                KeyStretch(shape.decaySegment, Clamp(decayKey, -1200, 1200)));
    }

    // The sample reference of a voice: one per WAV file, level and pitch mode.
    CSample* SampleFor(const Voice& v, std::bitset<kNotHeldCount>& notHeld) {
        const Sf2SampleHeader& s = sf_.Samples()[v.sample];
        if (s.IsRom()) {
            notHeld.set(kRom);
            return nullptr;
        }
        const int* g = v.gen;
        const int64_t frames = sf_.SampleFrames();
        // A coarse offset counts 32768 frames. The sum is made in 64 bits because offsets may be
        // negative; the end below is limited to no less than the start, so the length cannot
        // become negative.
        const int64_t start = std::clamp<int64_t>(
            int64_t(s.start) + g[kSf2StartOffset] + 32768LL * g[kSf2StartCoarseOffset], 0, frames);
        const int64_t end = std::clamp<int64_t>(
            int64_t(s.end) + g[kSf2EndOffset] + 32768LL * g[kSf2EndCoarseOffset], start, frames);
        if (end - start < 2 || s.rate == 0) {
            notHeld.set(kBadSamples);
            return nullptr;
        }
        Sf2WavPlan wav;
        wav.left = v.sample;
        wav.right = v.right;
        wav.start = uint32_t(start);
        wav.end = uint32_t(end);
        wav.rate = s.rate;
        // The low two bits hold the loop mode. 1 and 3 are the looping ones, and both get the same
        // loop here.
        const int mode = g[kSf2SampleModes] & 3;
        if (mode == 1 || mode == 3) {
            const int64_t ls = int64_t(s.loopStart) + g[kSf2StartLoopOffset] +
                               32768LL * g[kSf2StartLoopCoarseOffset];
            const int64_t le =
                int64_t(s.loopEnd) + g[kSf2EndLoopOffset] + 32768LL * g[kSf2EndLoopCoarseOffset];
            // The loop must lie inside the cut audio and is stored relative to its start: start
            // 1000 with a loop of 1500..2500 gives loop start 500 and length 1000. A loop that
            // fails is reported and the sample is kept without it.
            if (ls >= start && le <= end && le - ls >= 2) {
                wav.loopStart = uint32_t(ls - start);
                wav.loopLength = uint32_t(le - ls);
            } else {
                notHeld.set(kBadLoops);
            }
        }
        // The zone's root key comes first, then the sample header's, and key 60 when neither is
        // within 0..127.
        const int root = g[kSf2RootKey] >= 0 && g[kSf2RootKey] <= 127 ? g[kSf2RootKey]
                         : s.rootKey <= 127                           ? s.rootKey
                                                                      : 60;
        const double cents = s.correction + g[kSf2FineTune] + 100.0 * g[kSf2CoarseTune];
        // Root key 69 without tuning gives 440 Hz. Tuning up by 100 cents lowers the stored pitch
        // to about 415.3 Hz, which makes every key play the audio a semitone higher.
        wav.pitch = 440.0 * std::exp2((root - 69) / 12.0 - cents / 1200.0);
        // Identifies the content of a WAV file, so zones that differ only in level or key tracking
        // share one. The rate is left out because the left sample's index already fixes it.
        const std::string wavKey = std::to_string(wav.left) + "/" + std::to_string(wav.right) +
                                   "/" + std::to_string(wav.start) + "/" + std::to_string(wav.end) +
                                   "/" + std::to_string(wav.loopStart) + "/" +
                                   std::to_string(wav.loopLength) + "/" + std::to_string(wav.pitch);
        auto found = wavs_.find(wavKey);
        if (found == wavs_.end()) {
            const std::string base = Three(int(v.sample % 1000)) + "_" +
                                     FileStem(Printable(s.name, "sample")).substr(0, 40);
            std::string stem = base;
            // Stems can collide, for instance when one sample is used with two different loops;
            // the suffix counts up from _2 until the set accepts the name.
            for (int n = 2; !stems_.insert(stem).second; ++n)
                stem = base + "_" + std::to_string(n);
            wav.file = name_ + "/" + stem + ".wav";
            plan_.wavs.push_back(wav);
            found = wavs_.emplace(wavKey, stem).first;
        }
        // Banks are balanced on players that take 0.4 of the attenuation generator, as the
        // hardware the format was made for did; the level follows them.
        const int level = int(std::lround(LevelDb(0.4 * Clamp(g[kSf2Attenuation], 0, 1440))));
        const bool fixed = g[kSf2ScaleTuning] == 0;
        // The name spells out everything that sets references to one WAV file apart, such as
        // "012_Piano -4 dB fixed", so finding the name is enough to reuse the reference. A setting
        // added to the reference must also enter the name.
        const std::string refName = found->second +
                                    (level ? " " + std::to_string(level) + " dB" : "") +
                                    (fixed ? " fixed" : "");
        if (CSample* existing = plan_.layers->FindSample(refName)) return existing;
        auto ref = std::make_unique<CSample>();
        ref->path = name_ + "/" + found->second + ".wav";
        ref->level = level;
        ref->keyTracking = !fixed;
        return plan_.layers->AddSample(refName, std::move(ref));
    }

    const Sf2File& sf_;
    Sf2BankPlan& plan_;
    std::string name_;
    std::map<uint16_t, std::vector<Sf2Zone>> instrumentZones_;
    // From the content key built in SampleFor to the file stem.
    std::map<std::string, std::string> wavs_;
    std::set<std::string> stems_;
};

} // namespace

Sf2BankPlan::Sf2BankPlan()
    : patches(std::make_unique<CPatchDoc>()), drums(std::make_unique<CPatchDoc>()),
      layers(std::make_unique<CLayerDoc>()) {}
// Destroying the unique_ptr members needs the complete document types, whose headers are included
// here.
Sf2BankPlan::~Sf2BankPlan() = default;
Sf2BankPlan::Sf2BankPlan(Sf2BankPlan&&) noexcept = default;
Sf2BankPlan& Sf2BankPlan::operator=(Sf2BankPlan&&) noexcept = default;

// The first pass puts the requested bank into patches, the second puts bank 128 into drums. When
// 128 itself is requested it goes into patches and the drums stay empty.
Sf2BankPlan PlanSf2Bank(const Sf2File& sf, int bank, const std::string& name) {
    Sf2BankPlan plan;
    Planner planner(sf, plan, name);
    for (int pass = 0; pass < 2; ++pass) {
        const int wanted = pass == 0 ? bank : 128;
        if (pass == 1 && bank == 128) break;
        std::vector<size_t> order;
        for (size_t i = 0; i < sf.Presets().size(); ++i)
            if (sf.Presets()[i].bank == wanted) order.push_back(i);
        // The stable sort keeps presets with the same program in file order, which decides the one
        // Preset keeps.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return sf.Presets()[a].program < sf.Presets()[b].program;
        });
        // Counted by the reports added, since Preset may skip some of the presets in the list.
        const size_t before = plan.presets.size();
        for (size_t i : order)
            planner.Preset(i, pass == 0 ? *plan.patches : *plan.drums);
        (pass == 0 ? plan.melodicCount : plan.drumCount) = int(plan.presets.size() - before);
    }
    return plan;
}

namespace {

// Writes the planned files in order and stops at the first failure; files already written stay on
// disk. The buffers are reused from one sample to the next.
bool WriteSamples(Sf2File& sf, const Sf2BankPlan& plan, const std::string& dir, std::string* error,
                  const Sf2Progress& progress) {
    std::vector<int16_t> left, right, audio;
    for (size_t i = 0; i < plan.wavs.size(); ++i) {
        const Sf2WavPlan& w = plan.wavs[i];
        const uint32_t frames = w.end - w.start;
        if (!sf.ReadFrames(w.start, frames, left)) {
            if (error) *error = sf.Error().empty() ? "the sample data cannot be read" : sf.Error();
            return false;
        }
        uint16_t channels = 1;
        const std::vector<int16_t>* data = &left;
        if (w.right >= 0) {
            const Sf2SampleHeader& l = sf.Samples()[w.left];
            const Sf2SampleHeader& r = sf.Samples()[size_t(w.right)];
            const uint64_t from = uint64_t(r.start) + (w.start - l.start);
            const uint32_t have =
                from >= r.end ? 0 : uint32_t(std::min<uint64_t>(r.end - from, frames));
            if (!sf.ReadFrames(uint32_t(std::min<uint64_t>(from, r.end)), have, right))
                right.clear();
            // A right sample that is shorter than the left, or cannot be read, is filled up with
            // silence, so both channels have the same number of frames.
            right.resize(frames, 0);
            audio.resize(size_t(frames) * 2);
            for (uint32_t f = 0; f < frames; ++f) {
                // Frames are interleaved with the left channel first.
                audio[2 * f] = left[f];
                audio[2 * f + 1] = right[f];
            }
            channels = 2;
            data = &audio;
        }
        WavMarkers markers;
        // Markers count from the start of the cut audio, so play range and view cover the whole
        // file.
        markers.playStart = 0;
        markers.playLength = frames;
        markers.pitch = w.pitch;
        markers.loopStart = w.loopStart;
        markers.loopLength = w.loopLength;
        markers.viewStart = 0;
        markers.viewLength = frames;
        const std::string path = dir + "/" + w.file;
        if (WriteWavFile(path, channels, w.rate, markers, data->data(), frames) !=
            WavWriteError::none) {
            if (error) *error = "cannot write " + path;
            return false;
        }
        // Called after each finished file with the number done and the total; returning false ends
        // the import.
        if (progress && !progress(i + 1, plan.wavs.size())) {
            if (error) *error = "the import was stopped";
            return false;
        }
    }
    return true;
}

} // namespace

// The WAV files are written before the layer and patch files that lead to them. A failure in
// between removes nothing already written. The summary keeps its old content until all samples are
// written, and is complete only when the result is true.
bool ImportSf2(Sf2File& sf, const std::string& dir, const std::string& name, int bank,
               Sf2ImportSummary& summary, std::string* error, const Sf2Progress& progress) {
    Sf2BankPlan plan = PlanSf2Bank(sf, bank, name);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(dir) / name, ec);
    // A folder that already exists is not an error.
    if (ec) {
        if (error) *error = "cannot create the folder " + dir + "/" + name + ": " + ec.message();
        return false;
    }
    if (!WriteSamples(sf, plan, dir, error, progress)) return false;
    summary = {};
    summary.layerFile = dir + "/" + name + ".lay";
    summary.patchFile = dir + "/" + name + ".pat";
    if (!plan.layers->SaveFile(summary.layerFile, error) ||
        !plan.patches->SaveFile(summary.patchFile, error))
        return false;
    // Without drum presets no drum file is written and its path in the summary stays as reset
    // above.
    if (plan.drumCount > 0) {
        summary.drumFile = dir + "/" + name + "-drums.pat";
        if (!plan.drums->SaveFile(summary.drumFile, error)) return false;
    }
    summary.sampleFolder = dir + "/" + name;
    summary.patches = plan.melodicCount;
    summary.drumPatches = plan.drumCount;
    summary.layers = int(plan.layers->Layers().size());
    summary.samples = int(plan.wavs.size());
    summary.presets = std::move(plan.presets);
    return true;
}

} // namespace hx

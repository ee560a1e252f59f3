// The tempo and time-signature maps of the conductor track, and the conversions between
// ticks, output samples and measure/beat/tick that read them.
#include "engine/midi_song.h"

#include "platform/prompts.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace hx {
namespace {

// Saturating conversion: NaN and negative values give 0, values beyond the range the top.
uint32_t ToU32(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 4294967295.0) return 0xFFFFFFFFu;
    return uint32_t(v);
}

// A zero divisor only occurs with a header division of 0; it yields 0 instead of a fault.
uint32_t Div(uint32_t a, uint32_t b) {
    return b ? a / b : 0;
}
uint32_t Mod(uint32_t a, uint32_t b) {
    return b ? a % b : a;
}

double SamplesPerTick(uint32_t rate, uint16_t division, uint32_t tempo) {
    return (double(rate) / double(division)) * double(tempo) * 0.000001;
}

constexpr size_t kMaxMapRecords = 65535; // the maps' counts are 16-bit

} // namespace

void MidiSong::BuildTimeMaps() {
    timeSigMap_.clear();
    tempoMap_.clear();
    MidiCursor c;
    if (trackCount_ > 0 && tracks_[0].data) // the file image exists only while loading
        c = {tracks_[0].data, tracks_[0].data + tracks_[0].length};

    // Count both kinds of change so that each map is allocated once.
    size_t sigs = 0, tempos = 0;
    ParsedEvent e;
    runningStatus_ = 0;
    for (MidiCursor scan = c; scan.pos < scan.end;) {
        ParseEvent(scan, e);
        if (!scan.ok) break;
        sigs += e.status == 0xFF && e.data1 == 0x58;
        tempos += e.status == 0xFF && e.data1 == 0x51;
    }
    bool sigRoom = true, tempoRoom = true;
    try {
        timeSigMap_.reserve(std::min(sigs, kMaxMapRecords - 1) + 1);
    } catch (const std::bad_alloc&) {
        sigRoom = false;
        UserPrompts().Show("Failed to allocate memory for time signature map", Icon::Exclamation);
    }
    try {
        tempoMap_.reserve(std::min(tempos, kMaxMapRecords - 1) + 1);
    } catch (const std::bad_alloc&) {
        tempoRoom = false;
        UserPrompts().Show("Failed to allocate memory for tempo map", Icon::Exclamation);
    }

    TimeSigRecord sig;
    sig.ticksPerBeat = division_;
    sig.ticksPerMeasure = uint16_t(4 * division_);
    timeSigMap_.push_back(sig);
    TempoRecord tempo;
    tempo.samplesPerTick = SamplesPerTick(outputSampleRate_, division_, 500000);
    tempoMap_.push_back(tempo);

    uint32_t t = 0;
    runningStatus_ = 0;
    while (c.pos < c.end) {
        ParseEvent(c, e);
        if (!c.ok) break;
        t += e.delta;
        if (e.status != 0xFF || e.dataLength < 3) continue;
        if (e.data1 == 0x58 && sigRoom && timeSigMap_.size() < kMaxMapRecords) {
            AddTimeSignature(t, e.data[0], e.data[1], e.data[2]);
        } else if (e.data1 == 0x51 && tempoRoom && tempoMap_.size() < kMaxMapRecords) {
            const TempoRecord& q = tempoMap_.back();
            uint32_t usPerQuarter = (uint32_t(e.data[0]) << 16) | (e.data[1] << 8) | e.data[2];
            TempoRecord next;
            next.tick = t;
            next.sampleTime =
                ToU32(double(q.sampleTime) + std::floor(double(t - q.tick) * q.samplesPerTick));
            next.samplesPerTick = SamplesPerTick(outputSampleRate_, division_, usPerQuarter);
            tempoMap_.push_back(next);
        }
    }
    songLength_ = TicksToSamples(t);
}

// A time signature that would give 0 ticks per beat or per measure is ignored.
void MidiSong::AddTimeSignature(uint32_t t, uint8_t nn, uint8_t dd, uint8_t cc) {
    uint16_t tpb = uint16_t((uint32_t(cc) * division_) / 24);
    uint32_t denominator = dd < 32 ? uint32_t(1) << dd : 0;
    uint16_t tpm = uint16_t(Div(uint32_t(nn) * division_ * 4, denominator));
    if (tpb == 0 || tpm == 0) return;

    const TimeSigRecord& p = timeSigMap_.back();
    uint32_t offset = p.remainder + (t - p.tick) + uint32_t(p.beat) * p.ticksPerBeat;
    TimeSigRecord next;
    next.tick = t;
    next.measure = uint16_t(p.measure + Div(offset, p.ticksPerMeasure));
    next.beat = uint16_t(Div(Mod(offset, p.ticksPerMeasure), p.ticksPerBeat));
    next.remainder = Mod(Mod(offset, p.ticksPerMeasure), p.ticksPerBeat);
    next.ticksPerBeat = tpb;
    next.ticksPerMeasure = tpm;
    timeSigMap_.push_back(next);
}

namespace {

template <class Record> bool TicksNeverFall(const std::vector<Record>& map) {
    return std::is_sorted(map.begin(), map.end(),
                          [](const Record& a, const Record& b) { return a.tick < b.tick; });
}

// The record the linear scan of a sorted map stops at, found from the cursor's last
// place: back to the start when ticks lie before it, then forwards. before(r, t) tells
// whether the scan passes record r for ticks t.
template <class Record, class Before>
size_t Seek(const std::vector<Record>& map, size_t& at, uint32_t ticks, Before before) {
    if (at >= map.size() || (at > 0 && !before(map[at], ticks))) at = 0;
    while (at + 1 < map.size() && before(map[at + 1], ticks))
        ++at;
    return at;
}

bool TempoBefore(const TempoRecord& r, uint32_t ticks) {
    return r.tick <= ticks;
}
bool SigBefore(const TimeSigRecord& r, uint32_t ticks) {
    return r.tick < ticks;
}

template <class Record, class Before>
size_t Scan(const std::vector<Record>& map, uint32_t ticks, Before before) {
    size_t i = 0;
    while (i + 1 < map.size() && before(map[i + 1], ticks))
        ++i;
    return i;
}

uint32_t SamplesAt(const TempoRecord& q, uint32_t ticks) {
    return ToU32(double(q.sampleTime) + std::ceil(double(ticks - q.tick) * q.samplesPerTick));
}

} // namespace

uint32_t MidiSong::TicksToSamples(uint32_t ticks) const {
    if (tempoMap_.empty()) return 0;
    return SamplesAt(tempoMap_[Scan(tempoMap_, ticks, TempoBefore)], ticks);
}

MidiMapCursor MidiSong::MapCursor() const {
    MidiMapCursor c;
    c.tempoSorted = TicksNeverFall(tempoMap_);
    c.sigSorted = TicksNeverFall(timeSigMap_);
    return c;
}

uint32_t MidiSong::TicksToSamples(uint32_t ticks, MidiMapCursor& c) const {
    if (!c.tempoSorted || tempoMap_.empty()) return TicksToSamples(ticks);
    return SamplesAt(tempoMap_[Seek(tempoMap_, c.tempo, ticks, TempoBefore)], ticks);
}

uint32_t MidiSong::SamplesToTicks(uint32_t samples) const {
    if (tempoMap_.empty()) return 0;
    size_t i = 0;
    while (i + 1 < tempoMap_.size() && tempoMap_[i + 1].sampleTime <= samples)
        ++i;
    const TempoRecord& q = tempoMap_[i];
    return q.tick + ToU32(std::floor(double(samples - q.sampleTime) / q.samplesPerTick));
}

namespace {

Mbt MbtAt(const TimeSigRecord& p, uint32_t ticks) {
    uint32_t d = ticks - p.tick + uint32_t(p.beat) * p.ticksPerBeat + p.remainder;
    uint32_t inMeasure = Mod(d, p.ticksPerMeasure);
    Mbt r;
    r.measure = uint16_t(p.measure + Div(d, p.ticksPerMeasure) + 1);
    r.beat = uint16_t(Div(inMeasure, p.ticksPerBeat) + 1);
    r.tick = uint16_t(Mod(inMeasure, p.ticksPerBeat));
    return r;
}

} // namespace

Mbt MidiSong::TicksToMbt(uint32_t ticks) const {
    if (timeSigMap_.empty()) return {};
    return MbtAt(timeSigMap_[Scan(timeSigMap_, ticks, SigBefore)], ticks);
}

Mbt MidiSong::TicksToMbt(uint32_t ticks, MidiMapCursor& c) const {
    if (!c.sigSorted || timeSigMap_.empty()) return TicksToMbt(ticks);
    return MbtAt(timeSigMap_[Seek(timeSigMap_, c.sig, ticks, SigBefore)], ticks);
}

uint32_t MidiSong::MbtToTicks(uint16_t measure, uint16_t beat, uint16_t tick) const {
    if (timeSigMap_.empty()) return 0;
    const uint16_t m = uint16_t(measure - 1), b = uint16_t(beat - 1);
    auto key = [](uint32_t mm, uint32_t bb, uint32_t rr) {
        return (uint64_t(mm) << 48) | (uint64_t(bb) << 32) | rr;
    };
    const uint64_t wanted = key(m, b, tick);
    size_t stop = timeSigMap_.size();
    for (size_t i = 0; i < timeSigMap_.size(); ++i) {
        const TimeSigRecord& r = timeSigMap_[i];
        uint64_t here = key(r.measure, r.beat, r.remainder);
        if (here == wanted) return r.tick;
        if (here > wanted) {
            stop = i;
            break;
        }
    }
    const TimeSigRecord& p = timeSigMap_[stop == 0 ? 0 : stop - 1];
    int64_t result = int64_t(p.tick) + (int64_t(m) - p.measure) * p.ticksPerMeasure +
                     (int64_t(b) - p.beat) * p.ticksPerBeat + int64_t(tick) - p.remainder;
    return uint32_t(uint64_t(result));
}

} // namespace hx

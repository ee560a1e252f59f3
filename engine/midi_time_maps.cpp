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

void MidiSong::StartTimeMaps() {
    timeSigMap_.clear();
    tempoMap_.clear();
    tempoReach_.clear();
    sigReach_.clear();
    sigRoom_ = tempoRoom_ = true;
    TimeSigRecord sig;
    sig.ticksPerBeat = division_;
    sig.ticksPerMeasure = uint16_t(4 * division_);
    timeSigMap_.push_back(sig);
    TempoRecord tempo;
    tempo.samplesPerTick = SamplesPerTick(outputSampleRate_, division_, 500000);
    tempoMap_.push_back(tempo);
    songLength_ = TicksToSamples(0);
}

// A meta event of the conductor track at tick t: a tempo or a time signature (of at least
// three bytes) adds a record while its map has room.
void MidiSong::AddToTimeMaps(uint32_t t, const ParsedEvent& e) {
    if (e.status != 0xFF || e.dataLength < 3) return;
    try {
        if (e.data1 == 0x58 && sigRoom_ && timeSigMap_.size() < kMaxMapRecords) {
            AddTimeSignature(t, e.data[0], e.data[1], e.data[2]);
        } else if (e.data1 == 0x51 && tempoRoom_ && tempoMap_.size() < kMaxMapRecords) {
            const TempoRecord& q = tempoMap_.back();
            uint32_t usPerQuarter = (uint32_t(e.data[0]) << 16) | (e.data[1] << 8) | e.data[2];
            TempoRecord next;
            next.tick = t;
            next.sampleTime =
                ToU32(double(q.sampleTime) + std::floor(double(t - q.tick) * q.samplesPerTick));
            next.samplesPerTick = SamplesPerTick(outputSampleRate_, division_, usPerQuarter);
            tempoMap_.push_back(next);
        }
    } catch (const std::bad_alloc&) {
        const bool sig = e.data1 == 0x58;
        (sig ? sigRoom_ : tempoRoom_) = false;
        UserPrompts().Show(sig ? "Failed to allocate memory for time signature map"
                               : "Failed to allocate memory for tempo map",
                           Icon::Exclamation);
    }
}

namespace {

template <class Record> bool TicksNeverFall(const std::vector<Record>& map) {
    return std::is_sorted(map.begin(), map.end(),
                          [](const Record& a, const Record& b) { return a.tick < b.tick; });
}

template <class Record>
void BuildReach(const std::vector<Record>& map, std::vector<uint32_t>& reach) {
    if (TicksNeverFall(map)) return;
    reach.resize(map.size());
    uint32_t most = 0;
    for (size_t i = 1; i < map.size(); ++i)
        reach[i] = most = std::max(most, map[i].tick);
}

} // namespace

void MidiSong::FinishTimeMaps(uint32_t lastTick) {
    songLength_ = TicksToSamples(lastTick);
    BuildReach(tempoMap_, tempoReach_);
    BuildReach(timeSigMap_, sigReach_);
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

// Whether the linear scan of a map passes a record of the given tick for ticks, and the
// least ticks for which it does.
struct TempoBefore {
    bool operator()(uint32_t tick, uint32_t ticks) const { return tick <= ticks; }
    static uint64_t From(uint32_t tick) { return tick; }
};
struct SigBefore {
    bool operator()(uint32_t tick, uint32_t ticks) const { return tick < ticks; }
    static uint64_t From(uint32_t tick) { return uint64_t(tick) + 1; }
};

// The record before the first (from record 1 on) that the linear scan of a map does not
// pass: the scan's result.
template <class Record, class Before>
size_t Scan(const std::vector<Record>& map, uint32_t ticks, Before before) {
    size_t i = 0;
    while (i + 1 < map.size() && before(map[i + 1].tick, ticks))
        ++i;
    return i;
}

// The same record from the ticks of a sorted map, or from the reach of a map whose ticks
// fall (the first record that the scan does not pass is the first whose reach it does not
// pass): either rises with the record, so the scan passes the records from 1 up to some
// point and no further. tickAt(i) gives the tick or the reach of record i.
template <class TickAt, class Before>
size_t Bisect(size_t size, TickAt tickAt, size_t low, uint32_t ticks, Before before) {
    size_t high = size;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (before(tickAt(middle), ticks))
            low = middle + 1;
        else
            high = middle;
    }
    return low - 1;
}

// Found from the cursor's last place: the same record while ticks stay in [from, until);
// else back to the start when ticks lie before it, then forwards a few records, then by
// bisection. The scan stops at record i for the ticks from those that pass it (any, for
// record 0) up to those that pass the next (if any).
template <class TickAt, class Before>
size_t Seek(size_t size, TickAt tickAt, size_t& at, uint64_t& from, uint64_t& until, uint32_t ticks,
            Before before) {
    if (uint64_t(ticks) - from < until - from) return at;
    if (at >= size || (at > 0 && !before(tickAt(at), ticks))) at = 0;
    for (int step = 0; at + 1 < size && before(tickAt(at + 1), ticks); ++step) {
        if (step == 8) {
            at = Bisect(size, tickAt, at + 1, ticks, before);
            break;
        }
        ++at;
    }
    from = at == 0 ? 0 : Before::From(tickAt(at));
    until = at + 1 == size ? uint64_t(1) << 33 : Before::From(tickAt(at + 1));
    return at;
}

template <class Record, class Before>
size_t Seek(const std::vector<Record>& map, const std::vector<uint32_t>& reach, bool sorted,
            size_t& at, uint64_t& from, uint64_t& until, uint32_t ticks, Before before) {
    if (sorted)
        return Seek(
            map.size(), [&](size_t i) { return map[i].tick; }, at, from, until, ticks, before);
    return Seek(
        map.size(), [&](size_t i) { return reach[i]; }, at, from, until, ticks, before);
}

} // namespace

uint32_t MidiSong::TicksToSamples(uint32_t ticks) const {
    if (tempoMap_.empty()) return 0;
    return MidiSong::SamplesIn(tempoMap_[Scan(tempoMap_, ticks, TempoBefore{})], ticks);
}

MidiMapCursor MidiSong::MapCursor() const {
    MidiMapCursor c;
    c.tempoSorted = TicksNeverFall(tempoMap_);
    c.sigSorted = TicksNeverFall(timeSigMap_);
    return c;
}

uint32_t MidiSong::SeekSamples(uint32_t ticks, MidiMapCursor& c) const {
    if (tempoMap_.empty()) return 0;
    if (!c.tempoSorted && tempoReach_.size() != tempoMap_.size()) return TicksToSamples(ticks);
    const size_t i = Seek(tempoMap_, tempoReach_, c.tempoSorted, c.tempo, c.tempoFrom, c.tempoUntil,
                          ticks, TempoBefore{});
    return MidiSong::SamplesIn(tempoMap_[i], ticks);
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
    return MbtAt(timeSigMap_[Scan(timeSigMap_, ticks, SigBefore{})], ticks);
}

Mbt MidiSong::SeekMbt(uint32_t ticks, MidiMapCursor& c) const {
    if (timeSigMap_.empty()) return {};
    if (!c.sigSorted && sigReach_.size() != timeSigMap_.size()) return TicksToMbt(ticks);
    const size_t i =
        Seek(timeSigMap_, sigReach_, c.sigSorted, c.sig, c.sigFrom, c.sigUntil, ticks, SigBefore{});
    const TimeSigRecord& p = timeSigMap_[i];
    c.perMeasure = p.ticksPerMeasure ? p.ticksPerMeasure : uint64_t(1) << 32;
    c.perBeat = p.ticksPerBeat ? p.ticksPerBeat : uint64_t(1) << 32;
    return MbtIn(p, ticks, c);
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

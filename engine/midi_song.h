// MidiSong: a Standard MIDI File as the renderer plays it. Loaded from the bytes of a file
// (the header, the track chunks, the conductor track walked into a buffer the song keeps
// between loads and its event records filled from it, every other track read and filled in
// one walk, and the split of a single-track file), it holds the tracks with their stored
// events (times and durations in output samples at the rate it was loaded for), the tempo
// and time-signature maps of the conductor track, and the conversions between ticks, output
// samples and measure/beat/tick. A failure is shown through the user prompts.
#pragma once

#include "engine/midi_open_notes.h"
#include "engine/midi_track.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace hx {

// A position inside one chunk of the file image while loading: never read at or past end.
struct MidiCursor {
    const uint8_t* pos = nullptr;
    const uint8_t* end = nullptr;
    bool ok = true; // false once an event ran past end (the track ends there)
    size_t Left() const { return size_t(end - pos); }
};

// The largest song file read: a track chunk's length is a 32-bit count, so no track can
// hold more than 4 GiB; a larger file is refused before it is read.
constexpr uint64_t kMaxMidiFileBytes = 0xFFFFFFFFull;

// Where the last conversion of a walk stopped in the tempo and time-signature maps, and the
// ticks [from, until) that stop there too, so that a walk over rising ticks reads each map
// once. A map whose ticks fall somewhere (tick counts wrap in a hostile file) is walked
// through its reach instead of its ticks.
struct MidiMapCursor {
    size_t tempo = 0;
    size_t sig = 0;
    uint64_t tempoFrom = 0, tempoUntil = 0; // empty: nothing found yet
    uint64_t sigFrom = 0, sigUntil = 0;
    // The ticks per measure and per beat of the time signature at sig, as divisors: 2^32 in
    // place of a count of 0, which divides as the conversion without a cursor does.
    uint64_t perMeasure = 0, perBeat = 0;
    bool tempoSorted = false;
    bool sigSorted = false;
};

class MidiSong {
public:
    // Replaces the song with the one in bytes, its times in samples at rate; false after a
    // shown failure (the song is then empty).
    bool Load(std::span<const uint8_t> bytes, uint32_t rate);
    // Reads the file whole (a regular file of at most kMaxMidiFileBytes), then loads it;
    // false after a shown failure, which names the file when it cannot be read.
    bool LoadFile(const std::string& path, uint32_t rate);
    void Clear(); // empties the song and gives back every buffer
    // Empties the song as Clear does, but keeps the buffers of moderate size for the next
    // load (Load itself starts so).
    void Empty();

    // Reads the event at the cursor; true when it is stored (false for a release, and for an
    // event cut off at the end of the chunk, which leaves cursor.ok false).
    bool ParseEvent(MidiCursor& cursor, ParsedEvent& event);
    // Ticks from the cursor to the end of the note of key on channel; sustain is the
    // channel's pedal value at the note-on. The running status is left as it was.
    uint32_t FindNoteEnd(MidiCursor cursor, int channel, int key, uint8_t sustain);
    uint32_t TicksToSamples(uint32_t ticks) const;
    // A cursor for a walk over the loaded maps, and the conversions that move it: the same
    // results as the plain ones, whatever order the ticks come in.
    MidiMapCursor MapCursor() const;
    // (At once, with one comparison, while the ticks stay inside the records found last: the
    // loader converts every tick it meets.)
    uint32_t TicksToSamples(uint32_t ticks, MidiMapCursor& cursor) const {
        if (uint64_t(ticks) - cursor.tempoFrom < cursor.tempoUntil - cursor.tempoFrom)
            return SamplesIn(tempoMap_[cursor.tempo], ticks);
        return SeekSamples(ticks, cursor);
    }
    Mbt TicksToMbt(uint32_t ticks, MidiMapCursor& cursor) const {
        if (uint64_t(ticks) - cursor.sigFrom < cursor.sigUntil - cursor.sigFrom)
            return MbtIn(timeSigMap_[cursor.sig], ticks, cursor);
        return SeekMbt(ticks, cursor);
    }
    uint32_t SamplesToTicks(uint32_t samples) const;
    Mbt TicksToMbt(uint32_t ticks) const;
    uint32_t MbtToTicks(uint16_t measure, uint16_t beat, uint16_t tick) const;

    bool Loaded() const { return loaded_; }
    uint16_t Format() const { return midiFormat_; }
    uint16_t TrackCount() const { return trackCount_; }
    uint16_t Division() const { return division_; }
    const MidiTrack* Tracks() const { return tracks_.data(); }
    const MidiTrack& Track(int i) const { return tracks_[size_t(i)]; }
    const std::vector<TimeSigRecord>& TimeSigMap() const { return timeSigMap_; }
    const std::vector<TempoRecord>& TempoMap() const { return tempoMap_; }
    uint8_t RunningStatus() const { return runningStatus_; }
    uint32_t SongLength() const { return songLength_; } // output samples
    uint32_t Rate() const { return outputSampleRate_; }
    // What the last load could not read as it stands: a track cut short (naming the track
    // and the byte offset of the file where reading stopped), tracks the header announces
    // but the file lacks, a time-code division. Empty for a whole, plain file.
    const std::vector<std::string>& Warnings() const { return warnings_; }

    // Tracks of at most this many bytes are walked once (the conductor track into the
    // buffer); a longer track is walked twice (counted, then filled), which needs no memory
    // beyond its events, allocated at their exact count. Every way gives the same song.
    static constexpr uint32_t kOnePassTrackBytes = 1u << 20;
    void SetOnePassTrackLimit(uint32_t bytes) { onePassLimit_ = bytes; }

private:
    // The output sample of ticks from the tempo record before them (saturating: a time past
    // the 32-bit range is the top).
    static uint32_t SamplesIn(const TempoRecord& q, uint32_t ticks) {
        const double v =
            double(q.sampleTime) + std::ceil(double(ticks - q.tick) * q.samplesPerTick);
        if (!(v > 0.0)) return 0;
        return v >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(v);
    }
    // The measure/beat/tick of ticks from the time signature before them, with the divisors
    // the cursor keeps for it (a 32-bit count divided by 2^32 gives 0 and leaves the count).
    static Mbt MbtIn(const TimeSigRecord& p, uint32_t ticks, const MidiMapCursor& c) {
        const uint32_t d = ticks - p.tick + uint32_t(p.beat) * p.ticksPerBeat + p.remainder;
        const uint64_t inMeasure = d % c.perMeasure;
        Mbt r;
        r.measure = uint16_t(p.measure + d / c.perMeasure + 1);
        r.beat = uint16_t(inMeasure / c.perBeat + 1);
        r.tick = uint16_t(inMeasure % c.perBeat);
        return r;
    }
    // The conversions through a cursor outside the records it found last.
    uint32_t SeekSamples(uint32_t ticks, MidiMapCursor& cursor) const;
    Mbt SeekMbt(uint32_t ticks, MidiMapCursor& cursor) const;

    // One event as the first walk over a track keeps it for the second.
    struct WalkedEvent {
        uint32_t delta = 0;
        uint16_t data1 = 0;
        uint8_t status = 0;
        uint8_t data2 = 0;
    };

    // ParseEvent without the verdict: false only for an event cut off (cursor.ok false).
    bool ReadEvent(MidiCursor& cursor, ParsedEvent& event);
    bool LoadImage(const uint8_t* begin, const uint8_t* end);
    bool FindTrackChunks(const uint8_t* cursor, const uint8_t* end, int declared);
    // The first walk over a track: its label, the time maps and the count of stored channel
    // events (track 0), a warning where an event is cut off; keeps the events in walked_
    // when keep. Returns the stored events.
    uint32_t ScanTrack(int index, bool keep);
    // The second: the event records of one track and the song length, from walked_, or from
    // the file image again, or from the image in a first walk (that also does what
    // ScanTrack does but for the maps).
    enum class Source { walked, image, firstWalk };
    void FillTrack(int index, Source source);
    void StartLabel(int index); // "NN "
    void WarnCutEvent(int index, const uint8_t* at);
    void AppendTrackName(MidiTrack& track, const ParsedEvent& event);
    void StartTimeMaps();
    void AddToTimeMaps(uint32_t tick, const ParsedEvent& event);
    void FinishTimeMaps(uint32_t lastTick);
    void FinishSplit();
    // A warning of a partly read file: format with %d (track), %zu (offset), %s (detail).
    void Warn(const char* format, int track, size_t offset, const char* detail);
    void AddTimeSignature(uint32_t tick, uint8_t nn, uint8_t dd, uint8_t cc);

    uint16_t midiFormat_ = 0;
    uint16_t trackCount_ = 0;
    uint16_t division_ = 0;
    bool loaded_ = false;
    // The tracks (TrackCount() of them in use), kept with their buffers for the next load.
    std::vector<MidiTrack> tracks_;
    std::vector<TimeSigRecord> timeSigMap_;
    std::vector<TempoRecord> tempoMap_;
    // For maps whose ticks fall somewhere (else empty): the largest tick of records 1..i,
    // which rises, so that the record a linear scan stops at is found by bisection.
    std::vector<uint32_t> tempoReach_;
    std::vector<uint32_t> sigReach_;
    bool tempoRoom_ = true, sigRoom_ = true; // false after a failed map allocation
    uint8_t runningStatus_ = 0;
    uint32_t songLength_ = 0;
    uint32_t outputSampleRate_ = 44100;
    std::vector<std::string> warnings_;
    uint64_t warnedTracks_ = 0;       // tracks with a warning of their own
    const uint8_t* image_ = nullptr;  // the file's first byte, while loading
    const uint8_t* next_ = nullptr;   // where the search for track chunks stopped
    uint32_t firstChannelEvents_ = 0; // the stored channel events of track 0, while loading
    bool splitting_ = false; // while loading: track 0's channel events get a track of their own
    uint32_t onePassLimit_ = kOnePassTrackBytes;
    std::vector<WalkedEvent> walked_; // kept between loads while small
    MidiOpenNotes open_;              // empty between loads
};

} // namespace hx

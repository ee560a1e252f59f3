// Opening a Standard MIDI File: the header, the two passes over the track chunks (count,
// then fill exact-size event arrays) and the split of a single-track file.
#include "engine/midi_song.h"

#include "platform/prompts.h"
#include "platform/whole_file.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <new>

namespace hx {
namespace {

constexpr size_t kMaxLabel = 63;
constexpr size_t kMaxNameText = 60;

uint32_t Be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void Fail(const std::string& text) {
    UserPrompts().Show(text, Icon::Exclamation);
}

} // namespace

// The notes of one track still sounding while pass 2 walks it: per channel and key a list
// of the records of their note-ons. A note ends as FindNoteEnd says: at the first release of
// its key while the channel's pedal is up, or else at the pedal's release after that; every
// note that sounds on a channel sees the same pedal values, so one walk settles them all.
// Every list is empty again after EndAll, so one object serves every track of a load.
class MidiOpenNotes {
public:
    MidiOpenNotes() {
        for (auto& channel : head_)
            std::fill(std::begin(channel), std::end(channel), kNone);
    }
    void Open(int channel, int key, uint32_t record) {
        uint32_t i = free_;
        if (i == kNone) {
            i = uint32_t(pool_.size());
            pool_.push_back({});
        } else {
            free_ = pool_[i].next;
        }
        pool_[i] = {record, head_[channel][key], false};
        head_[channel][key] = i;
        ++open_[channel];
    }
    // A release of key: its notes end with the pedal up, else they wait for the pedal.
    template <class End> void Release(int channel, int key, bool pedalDown, End end) {
        if (!pedalDown) {
            EndWhere(
                channel, key, [](const Note&) { return true; }, end);
            return;
        }
        for (uint32_t i = head_[channel][key]; i != kNone; i = pool_[i].next) {
            if (!pool_[i].pending) ++pending_[channel];
            pool_[i].pending = true;
        }
    }
    // The pedal came up: the released notes of the channel end.
    template <class End> void PedalUp(int channel, End end) {
        for (int key = 0; key < 256 && pending_[channel] > 0; ++key)
            EndWhere(
                channel, key, [](const Note& n) { return n.pending; }, end);
    }
    template <class End> void EndAll(End end) {
        for (int channel = 0; channel < 16; ++channel)
            for (int key = 0; key < 256 && open_[channel] > 0; ++key)
                EndWhere(
                    channel, key, [](const Note&) { return true; }, end);
    }

private:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    struct Note {
        uint32_t record = 0;
        uint32_t next = kNone;
        bool pending = false;
    };
    template <class Which, class End> void EndWhere(int channel, int key, Which which, End end) {
        uint32_t* link = &head_[channel][key];
        while (*link != kNone) {
            const uint32_t i = *link;
            if (!which(pool_[i])) {
                link = &pool_[i].next;
                continue;
            }
            end(pool_[i].record);
            if (pool_[i].pending) --pending_[channel];
            --open_[channel];
            *link = pool_[i].next;
            pool_[i].next = free_;
            free_ = i;
        }
    }

    uint32_t head_[16][256];
    int pending_[16] = {};
    int open_[16] = {};
    std::vector<Note> pool_;
    uint32_t free_ = kNone;
};

void MidiSong::Clear() {
    tracks_.reset();
    timeSigMap_.clear();
    timeSigMap_.shrink_to_fit();
    tempoMap_.clear();
    tempoMap_.shrink_to_fit();
    midiFormat_ = 0;
    trackCount_ = 0;
    division_ = 0;
    std::vector<std::string>().swap(warnings_);
    warnedTracks_ = 0;
}

void MidiSong::Warn(const char* format, int track, size_t offset, const char* detail) {
    char text[200];
    std::snprintf(text, sizeof text, format, track, offset, detail);
    warnings_.emplace_back(text);
    warnedTracks_ |= uint64_t{1} << (track & 63);
}

bool MidiSong::LoadFile(const std::string& path, uint32_t rate) {
    Clear();
    // The whole file in one read; the passes then work on this image in place. Only a
    // regular file is read (a FIFO or a device could block or feed the read without end).
    std::string image;
    FileFault fault = FileFault::none;
    try {
        if (!ReadWholeFile(path, image, kMaxMidiFileBytes, &fault)) {
            const std::string why = FileFaultText(fault, kMaxMidiFileBytes);
            Fail((fault == FileFault::read ? "Error reading MIDI file "
                                           : "Error opening MIDI file ") +
                 path + (why.empty() ? "" : ": " + why));
            return false;
        }
    } catch (const std::bad_alloc&) {
        Fail("Not enough memory to load this MIDI file");
        return false;
    }
    return Load(std::span(reinterpret_cast<const uint8_t*>(image.data()), image.size()), rate);
}

bool MidiSong::Load(std::span<const uint8_t> bytes, uint32_t rate) {
    Clear();
    outputSampleRate_ = rate;
    bool ok = false;
    try {
        ok = LoadImage(bytes.data(), bytes.data() + bytes.size());
    } catch (const std::bad_alloc&) {
        Fail("Not enough memory to load this MIDI file");
    }
    if (!ok) Clear();
    return ok;
}

bool MidiSong::LoadImage(const uint8_t* const begin, const uint8_t* const end) {
    const size_t imageSize = size_t(end - begin);
    if (imageSize < 4 || !std::equal(begin, begin + 4, "MThd")) {
        Fail("Not a standard MIDI file");
        return false;
    }
    // A header cut short reads as zeros beyond the end of the file.
    uint8_t header[10] = {};
    std::copy(begin + 4, begin + std::min<size_t>(imageSize, 14), header);
    uint32_t headerLength = Be32(header);
    midiFormat_ = uint16_t((header[4] << 8) | header[5]);
    const uint16_t announced = uint16_t((header[6] << 8) | header[7]);
    division_ = (header[8] & 0xF0) == 0 ? uint16_t((header[8] << 8) | header[9])
                                        : uint16_t((header[9] << 8) | header[8]);
    if ((header[8] & 0xF0) != 0) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "the division 0x%02x%02x at byte 12 is a time code: read as %u ticks per "
                      "quarter note",
                      header[8], header[9], unsigned(division_));
        warnings_.emplace_back(text);
    }
    const uint16_t declared = std::min<uint16_t>(announced, kMaxTracks);

    try {
        // Room for one more: the channel events of track 0 may move to a track of their own.
        tracks_ = std::make_unique<MidiTrack[]>(std::max<size_t>(declared, 2) + 1);
    } catch (const std::bad_alloc&) {
        Fail("Not enough memory to load the track map");
        return false;
    }
    size_t offset = size_t(8) + headerLength;
    const uint8_t* cursor = offset < imageSize ? begin + offset : end;
    image_ = begin;
    if (!CountTrackEvents(cursor, end, declared)) return false;
    if (announced > trackCount_) {
        char detail[80];
        std::snprintf(detail, sizeof detail, "the header announces %u tracks, %s", announced,
                      announced > kMaxTracks && trackCount_ == kMaxTracks
                          ? "the first 64 are read"
                          : "the file holds no more");
        Warn("track %d: reading stopped at byte %zu: %s", trackCount_, size_t(next_ - begin),
             detail);
    }

    BuildTimeMaps();
    runningStatus_ = 0;
    MidiOpenNotes open;
    for (int i = 0; i < trackCount_; ++i)
        FillTrack(i, open);
    for (int i = 0; i < trackCount_; ++i)
        tracks_[size_t(i)].data = nullptr;
    image_ = nullptr;
    if (midiFormat_ == 0) {
        if (trackCount_ == 1) MoveChannelEvents();
    } else if (trackCount_ > 0 && trackCount_ < kMaxTracks) {
        const std::vector<MidiEvent>& first = tracks_[0].events;
        if (std::any_of(first.begin(), first.end(),
                        [](const MidiEvent& e) { return e.status < 0xF0; }))
            MoveChannelEvents();
    }
    return true;
}

// Pass 1: finds the chunks and counts the stored events of each. A chunk whose length runs
// past the end of the file is read up to the end; a file with fewer chunks than its header
// says loads those that are there (a chunk header cut short counts as missing).
bool MidiSong::CountTrackEvents(const uint8_t* cursor, const uint8_t* end, int declared) {
    runningStatus_ = 0;
    trackCount_ = 0;
    for (int i = 0; i < declared; ++i) {
        if (end - cursor < 8) break;
        if (!std::equal(cursor, cursor + 4, "MTrk")) {
            char text[80];
            std::snprintf(text, sizeof text,
                          "Unexpected chunk tag at track %d (0x%02x%02x%02x%02x)", i + 1, cursor[0],
                          cursor[1], cursor[2], cursor[3]);
            Fail(text);
            return false;
        }
        uint32_t length = Be32(cursor + 4);
        const uint8_t* data = cursor + 8;
        uint32_t available = uint32_t(std::min<size_t>(length, size_t(end - data)));
        MidiTrack& track = tracks_[size_t(i)];
        track.data = data;
        track.length = available;
        if (available < length)
            Warn("track %d: reading stopped at byte %zu: %s", i, size_t(end - image_),
                 "the track's length runs past the end of the file");

        MidiCursor c{data, data + available};
        ParsedEvent e;
        uint32_t count = 0;
        while (c.pos < c.end && c.ok)
            count += ParseEvent(c, e) ? 1 : 0;
        track.eventCount = count;
        track.events.resize(count);
        ++trackCount_;
        cursor = available < length ? end : data + available;
    }
    next_ = cursor;
    return true;
}

// Pass 2: the label and the event records of one track, and the song length. Each note's
// duration is settled when the walk reaches the event that ends it (or the end of the
// track), with the result of FindNoteEnd from the note-on.
void MidiSong::FillTrack(int index, MidiOpenNotes& open) {
    MidiTrack& track = tracks_[size_t(index)];
    char number[16];
    std::snprintf(number, sizeof number, "%02d ", index);
    track.label = number;

    uint8_t pedal[16] = {}; // the last sustain value of each channel so far
    uint32_t ticks = 0;
    uint32_t filled = 0;
    MidiMapCursor maps = MapCursor();
    auto endAt = [&](uint32_t record) {
        MidiEvent& r = track.events[record];
        r.duration = TicksToSamples(ticks, maps) - r.time;
    };
    MidiCursor c{track.data, track.data + track.length};
    ParsedEvent e;
    while (c.pos < c.end) {
        const uint8_t* at = c.pos;
        bool stored = ParseEvent(c, e);
        if (!c.ok) {
            if (!((warnedTracks_ >> (index & 63)) & 1))
                Warn("track %d: reading stopped at byte %zu: %s", index, size_t(at - image_),
                     "an event runs past the end of the track");
            break;
        }
        ticks += e.delta;
        const int kind = e.status >> 4, channel = e.status & 0x0F;
        if ((kind == 0x8 || (kind == 0x9 && e.data2 == 0)) && e.data1 < 256)
            open.Release(channel, e.data1, pedal[channel] != 0, endAt);
        if (e.status == 0xFF && e.data1 == 3) AppendTrackName(track, e);
        if (kind == 0xB && e.data1 == 64) {
            pedal[channel] = uint8_t(e.data2);
            if (pedal[channel] == 0) open.PedalUp(channel, endAt);
        }
        if (!stored || filled == track.eventCount) continue;
        MidiEvent& r = track.events[filled];
        r.status = e.status;
        r.data1 = e.data1;
        r.data2 = e.data2;
        r.time = TicksToSamples(ticks, maps);
        r.duration = 0;
        if (kind == 0x9 && e.data1 < 256) open.Open(channel, e.data1, filled);
        Mbt mbt = TicksToMbt(ticks, maps);
        r.measure = mbt.measure;
        r.beat = mbt.beat;
        r.tick = mbt.tick;
        ++filled;
    }
    open.EndAll(endAt); // notes without an end last to the end of the track
    if (!track.events.empty()) {
        const MidiEvent& last = track.events.back();
        songLength_ = std::max(songLength_, uint32_t(last.time + last.duration));
    }
}

void MidiSong::AppendTrackName(MidiTrack& track, const ParsedEvent& e) {
    size_t length = std::min<size_t>(e.dataLength, kMaxNameText);
    const uint8_t* text = e.data;
    const uint8_t* nul = std::find(text, text + length, uint8_t(0));
    length = size_t(nul - text);
    length = std::min(length, kMaxLabel - std::min(kMaxLabel, track.label.size()));
    track.label.append(reinterpret_cast<const char*>(text), length);
}

// The channel events of track 0 play through a track of their own, appended after the
// last: track 0 keeps its meta and system events, the new track gets the channel events and
// ends with an end-of-track event at the time of track 0's last event (unless that event is
// a channel event). A single-track file of format 0 always splits so, into track 1.
void MidiSong::MoveChannelEvents() {
    MidiTrack& whole = tracks_[0];
    const size_t channelEvents =
        size_t(std::count_if(whole.events.begin(), whole.events.end(),
                             [](const MidiEvent& e) { return e.status < 0xF0; }));
    const bool lastIsChannel = !whole.events.empty() && whole.events.back().status < 0xF0;
    const bool addEnd = !whole.events.empty() && !lastIsChannel;

    std::vector<MidiEvent> meta, channel;
    meta.reserve(whole.events.size() - channelEvents);
    channel.reserve(channelEvents + (addEnd ? 1 : 0));
    for (const MidiEvent& e : whole.events)
        (e.status < 0xF0 ? channel : meta).push_back(e);
    if (addEnd) {
        MidiEvent end = whole.events.back();
        end.status = 0xFF;
        end.data1 = 0x2F;
        end.data2 = 0;
        end.duration = 0;
        channel.push_back(end);
    }
    whole.events = std::move(meta);
    whole.eventCount = uint32_t(whole.events.size());

    const int index = trackCount_;
    MidiTrack& notes = tracks_[size_t(index)];
    notes = MidiTrack{};
    char label[16];
    std::snprintf(label, sizeof label, "%02d ", index);
    notes.label = label;
    notes.events = std::move(channel);
    notes.eventCount = uint32_t(notes.events.size());
    trackCount_ = uint16_t(index + 1);
}

} // namespace hx

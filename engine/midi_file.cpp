// Opening a Standard MIDI File: the header, the track chunks, the walks over each track (the
// conductor track first into a buffer, then its records filled from it; every other track
// read and filled in one walk, or counted and then filled when it is long) and the split of
// a single-track file.
#include "engine/midi_song.h"

#include "platform/prompts.h"
#include "platform/whole_file.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <span>

namespace hx {
namespace {

constexpr size_t kMaxLabel = 63;
constexpr size_t kMaxNameText = 60;
// The buffers a song keeps from one load to the next, in events: a larger one is given
// back (the walked events after the load, a track's records when the next load begins).
constexpr size_t kKeptWalkedEvents = 16384;
constexpr size_t kKeptTrackEvents = 16384;

uint32_t Be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void Fail(const std::string& text) {
    UserPrompts().Show(text, Icon::Exclamation);
}

} // namespace

void MidiSong::Clear() {
    Empty();
    std::vector<MidiTrack>().swap(tracks_);
    timeSigMap_.shrink_to_fit();
    tempoMap_.shrink_to_fit();
    std::vector<uint32_t>().swap(tempoReach_);
    std::vector<uint32_t>().swap(sigReach_);
    std::vector<std::string>().swap(warnings_);
    std::vector<WalkedEvent>().swap(walked_);
}

void MidiSong::Empty() {
    loaded_ = false;
    // Only the tracks of the last load (and the one its first track may have split into)
    // hold anything: the others were emptied before.
    const size_t used = std::min(tracks_.size(), size_t(trackCount_) + 1);
    for (MidiTrack& track : std::span(tracks_.data(), used)) {
        track.data = nullptr;
        track.length = 0;
        track.label.clear();
        track.eventCount = 0;
        if (track.events.capacity() > kKeptTrackEvents)
            std::vector<MidiEvent>().swap(track.events);
        else
            track.events.clear();
    }
    timeSigMap_.clear();
    tempoMap_.clear();
    tempoReach_.clear();
    sigReach_.clear();
    midiFormat_ = 0;
    trackCount_ = 0;
    division_ = 0;
    warnings_.clear();
    warnedTracks_ = 0;
}

void MidiSong::Warn(const char* format, int track, size_t offset, const char* detail) {
    char text[200];
    std::snprintf(text, sizeof text, format, track, offset, detail);
    warnings_.emplace_back(text);
    warnedTracks_ |= uint64_t{1} << (track & 63);
}

bool MidiSong::LoadFile(const std::string& path, uint32_t rate) {
    Empty();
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
    Empty();
    outputSampleRate_ = rate;
    bool ok = false;
    try {
        ok = LoadImage(bytes.data(), bytes.data() + bytes.size());
    } catch (const std::bad_alloc&) {
        Fail("Not enough memory to load this MIDI file");
    }
    if (!ok) {
        open_.Reset(); // a load cut short by a failed allocation may leave notes open
        Empty();
    }
    if (walked_.capacity() > kKeptWalkedEvents) std::vector<WalkedEvent>().swap(walked_);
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
        // The records of an earlier load are reused.
        tracks_.resize(std::max(tracks_.size(), std::max<size_t>(declared, 2) + 1));
    } catch (const std::bad_alloc&) {
        Fail("Not enough memory to load the track map");
        return false;
    }
    loaded_ = true;
    size_t offset = size_t(8) + headerLength;
    const uint8_t* cursor = offset < imageSize ? begin + offset : end;
    image_ = begin;
    if (!FindTrackChunks(cursor, end, declared)) return false;
    if (announced > trackCount_) {
        char detail[80];
        std::snprintf(detail, sizeof detail, "the header announces %u tracks, %s", announced,
                      announced > kMaxTracks && trackCount_ == kMaxTracks
                          ? "the first 64 are read"
                          : "the file holds no more");
        Warn("track %d: reading stopped at byte %zu: %s", trackCount_, size_t(next_ - begin),
             detail);
    }

    // Every walk reads the events of the tracks in order, the running status carried from
    // one track into the next. Track 0 is walked before any track is filled: it holds the
    // time maps.
    StartTimeMaps();
    runningStatus_ = 0;
    splitting_ = false;
    // After track 0, a track within the one-walk limit is read and filled in the same walk.
    for (int i = 0; i < trackCount_; ++i) {
        MidiTrack& track = tracks_[size_t(i)];
        const bool onePass = track.length <= onePassLimit_;
        if (onePass && i > 0) {
            StartLabel(i);
            track.eventCount = 0xFFFFFFFFu; // not known before the walk ends
            FillTrack(i, Source::firstWalk);
            track.eventCount = uint32_t(track.events.size());
            continue;
        }
        const uint8_t statusBefore = runningStatus_;
        walked_.clear();
        track.eventCount = ScanTrack(i, onePass);
        // The channel events of track 0 play through a track of their own, appended after
        // the last, in a single-track file of format 0 always, in other formats when there
        // are any (and room for the track).
        if (i == 0)
            splitting_ = midiFormat_ == 0 ? trackCount_ == 1
                                          : trackCount_ < kMaxTracks && firstChannelEvents_ > 0;
        if (splitting_ && i == 0) {
            tracks_[trackCount_].events.reserve(firstChannelEvents_ + 1);
            track.events.reserve(track.eventCount - firstChannelEvents_);
        } else {
            track.events.reserve(track.eventCount);
        }
        if (!onePass) runningStatus_ = statusBefore;
        FillTrack(i, onePass ? Source::walked : Source::image);
    }
    for (int i = 0; i < trackCount_; ++i)
        tracks_[size_t(i)].data = nullptr;
    image_ = nullptr;
    if (splitting_) FinishSplit();
    return true;
}

// Finds the track chunks. A chunk whose length runs past the end of the file is read up to
// the end; a file with fewer chunks than its header says loads those that are there (a
// chunk header cut short counts as missing).
bool MidiSong::FindTrackChunks(const uint8_t* cursor, const uint8_t* end, int declared) {
    trackCount_ = 0;
    for (int i = 0; i < declared; ++i) {
        if (end - cursor < 8) break;
        if (!std::equal(cursor, cursor + 4, "MTrk")) {
            char text[80];
            std::snprintf(text, sizeof text,
                          "Unexpected chunk tag at track %d (0x%02x%02x%02x%02x)", i + 1, cursor[0],
                          cursor[1], cursor[2], cursor[3]);
            Fail(text);
            // A refused file leaves the running status that its tracks before the bad tag
            // end with.
            runningStatus_ = 0;
            for (int t = 0; t < i; ++t) {
                MidiCursor c{tracks_[size_t(t)].data,
                             tracks_[size_t(t)].data + tracks_[size_t(t)].length};
                ParsedEvent e;
                while (c.pos < c.end && ReadEvent(c, e)) {
                }
            }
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
        ++trackCount_;
        cursor = available < length ? end : data + available;
    }
    next_ = cursor;
    return true;
}

void MidiSong::StartLabel(int index) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d ", index);
    tracks_[size_t(index)].label = number;
}

void MidiSong::WarnCutEvent(int index, const uint8_t* at) {
    if (!((warnedTracks_ >> (index & 63)) & 1))
        Warn("track %d: reading stopped at byte %zu: %s", index, size_t(at - image_),
             "an event runs past the end of the track");
}

uint32_t MidiSong::ScanTrack(int index, bool keep) {
    MidiTrack& track = tracks_[size_t(index)];
    StartLabel(index);

    uint32_t ticks = 0, stored = 0, channelEvents = 0;
    MidiCursor c{track.data, track.data + track.length};
    ParsedEvent e;
    while (c.pos < c.end) {
        const uint8_t* at = c.pos;
        if (!ReadEvent(c, e)) {
            WarnCutEvent(index, at);
            break;
        }
        ticks += e.delta;
        // Every event but a release is stored (as FillTrack does, by a switch).
        switch (e.status >> 4) {
        case 0x9:
            if (e.data2 == 0) break;
            [[fallthrough]];
        default:
            ++stored;
            ++channelEvents;
            break;
        case 0x8:
            break;
        case 0xF:
            ++stored;
            if (e.status == 0xFF) {
                if (e.data1 == 3) AppendTrackName(track, e);
                if (index == 0) AddToTimeMaps(ticks, e);
            }
            break;
        }
        if (keep) walked_.push_back({e.delta, e.data1, e.status, uint8_t(e.data2)});
    }
    if (index == 0) {
        FinishTimeMaps(ticks);
        firstChannelEvents_ = channelEvents;
    }
    return stored;
}

// Each note's duration is settled when the walk reaches the event that ends it (or the end
// of the track), with the result of FindNoteEnd from the note-on. While track 0 splits, its
// channel events go to the track after the last and the others stay, each in its order.
void MidiSong::FillTrack(int index, Source source) {
    MidiTrack& track = tracks_[size_t(index)];
    const bool split = splitting_ && index == 0;
    MidiTrack& voices = split ? tracks_[trackCount_] : track; // where the channel events go
    uint8_t pedal[16] = {}; // the last sustain value of each channel so far
    uint32_t ticks = 0;
    uint32_t filled = 0;
    bool lastIsChannel = false; // whether the last stored event went to voices
    MidiMapCursor maps = MapCursor();
    // The time of the walk's place (the cursor converts ticks within a record of the maps at
    // once).
    auto timeNow = [&] { return TicksToSamples(ticks, maps); };
    auto endAt = [&](uint32_t record) {
        MidiEvent& r = voices.events[record];
        r.duration = timeNow() - r.time;
    };
    MidiCursor c{track.data, track.data + track.length};
    const WalkedEvent* next = walked_.data();
    const WalkedEvent* const stop = next + walked_.size();
    while (true) {
        WalkedEvent e;
        if (source != Source::walked) {
            if (c.pos >= c.end) break;
            const uint8_t* const at = c.pos;
            ParsedEvent parsed;
            if (!ReadEvent(c, parsed)) { // where a first walk warns
                if (source == Source::firstWalk) WarnCutEvent(index, at);
                break;
            }
            if (source == Source::firstWalk && parsed.status == 0xFF && parsed.data1 == 3)
                AppendTrackName(track, parsed);
            e = {parsed.delta, parsed.data1, parsed.status, uint8_t(parsed.data2)};
        } else {
            if (next == stop) break;
            e = *next++;
        }
        ticks += e.delta;
        // Releases end notes and are not stored; the sustain pedal holds them. One switch over
        // the kind of event decides (a fuzzer traces every comparison, but not a switch over
        // small values).
        const int channel = e.status & 0x0F;
        bool noteOn = false, channelEvent = true;
        switch (e.status >> 4) {
        case 0x9:
            if (e.data2 != 0) {
                noteOn = true;
                break;
            }
            [[fallthrough]];
        case 0x8:
            open_.Release(channel, uint8_t(e.data1), pedal[channel] != 0, endAt);
            continue;
        case 0xB:
            if (e.data1 == 64) {
                pedal[channel] = e.data2;
                if (e.data2 == 0) open_.PedalUp(channel, endAt);
            }
            break;
        case 0xF:
            channelEvent = false;
            break;
        default:
            break;
        }
        MidiEvent r;
        r.status = e.status;
        r.data1 = e.data1;
        r.data2 = e.data2;
        r.time = timeNow();
        r.duration = 0;
        lastIsChannel = split && channelEvent;
        MidiTrack& to = lastIsChannel ? voices : track;
        if (noteOn) open_.Open(channel, uint8_t(e.data1), uint32_t(to.events.size()));
        const Mbt mbt = TicksToMbt(ticks, maps);
        r.measure = mbt.measure;
        r.beat = mbt.beat;
        r.tick = mbt.tick;
        to.events.push_back(r);
        ++filled;
    }
    open_.EndAll(endAt); // notes without an end last to the end of the track
    if (filled > 0) {
        const MidiEvent& last = (lastIsChannel ? voices : track).events.back();
        songLength_ = std::max(songLength_, uint32_t(last.time + last.duration));
        // The channel events end with an end-of-track event at the time of the last event,
        // unless that is one of them.
        if (split && !lastIsChannel) {
            MidiEvent end = last;
            end.status = 0xFF;
            end.data1 = 0x2F;
            end.data2 = 0;
            end.duration = 0;
            voices.events.push_back(end);
        }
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

// The track of the channel events of track 0 (filled with track 0) joins the song.
void MidiSong::FinishSplit() {
    const int index = trackCount_;
    MidiTrack& voices = tracks_[size_t(index)];
    StartLabel(index);
    voices.eventCount = uint32_t(voices.events.size());
    trackCount_ = uint16_t(index + 1);
    tracks_[0].eventCount = uint32_t(tracks_[0].events.size());
    splitting_ = false;
}

} // namespace hx

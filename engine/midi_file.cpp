// Opening a Standard MIDI File: the header, the two passes over the track chunks (count,
// then fill exact-size event arrays) and the split of a single-track file.
#include "engine/midi_song.h"

#include "platform/prompts.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

void MidiSong::Clear() {
    tracks_.reset();
    timeSigMap_.clear();
    timeSigMap_.shrink_to_fit();
    tempoMap_.clear();
    tempoMap_.shrink_to_fit();
    midiFormat_ = 0;
    trackCount_ = 0;
    division_ = 0;
}

bool MidiSong::LoadFile(const std::string& path, uint32_t rate) {
    Clear();
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    if (!in || std::filesystem::is_directory(path, ec)) {
        Fail("Error opening MIDI file " + path);
        return false;
    }
    // The whole file in one read; the passes then work on this image in place.
    std::vector<uint8_t> image;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    try {
        image.resize(size > 0 ? size_t(size) : 0);
    } catch (const std::bad_alloc&) {
        Fail("Not enough memory to load this MIDI file");
        return false;
    }
    in.read(reinterpret_cast<char*>(image.data()), std::streamsize(image.size()));
    image.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
    return Load(image, rate);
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
    uint16_t declared = uint16_t((header[6] << 8) | header[7]);
    division_ = (header[8] & 0xF0) == 0 ? uint16_t((header[8] << 8) | header[9])
                                        : uint16_t((header[9] << 8) | header[8]);
    declared = std::min<uint16_t>(declared, kMaxTracks);

    try {
        tracks_ = std::make_unique<MidiTrack[]>(std::max<size_t>(declared, 2));
    } catch (const std::bad_alloc&) {
        Fail("Not enough memory to load the track map");
        return false;
    }
    size_t offset = size_t(8) + headerLength;
    const uint8_t* cursor = offset < imageSize ? begin + offset : end;
    if (!CountTrackEvents(cursor, end, declared)) return false;

    BuildTimeMaps();
    runningStatus_ = 0;
    for (int i = 0; i < trackCount_; ++i)
        FillTrack(i);
    for (int i = 0; i < trackCount_; ++i)
        tracks_[size_t(i)].data = nullptr;
    if (midiFormat_ == 0 && trackCount_ == 1) SplitSingleTrack();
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
    return true;
}

// Pass 2: the label and the event records of one track, and the song length.
void MidiSong::FillTrack(int index) {
    MidiTrack& track = tracks_[size_t(index)];
    char number[16];
    std::snprintf(number, sizeof number, "%02d ", index);
    track.label = number;

    uint8_t pedal[16] = {}; // the last sustain value of each channel so far
    uint32_t ticks = 0;
    uint32_t filled = 0;
    MidiCursor c{track.data, track.data + track.length};
    ParsedEvent e;
    while (c.pos < c.end) {
        bool stored = ParseEvent(c, e);
        if (!c.ok) break;
        ticks += e.delta;
        if (e.status == 0xFF && e.data1 == 3) AppendTrackName(track, e);
        if ((e.status & 0xF0) == 0xB0 && e.data1 == 64) pedal[e.status & 0x0F] = uint8_t(e.data2);
        if (!stored || filled == track.eventCount) continue;
        MidiEvent& r = track.events[filled++];
        r.status = e.status;
        r.data1 = e.data1;
        r.data2 = e.data2;
        r.time = TicksToSamples(ticks);
        r.duration = 0;
        if ((e.status & 0xF0) == 0x90) {
            int channel = e.status & 0x0F;
            uint32_t length = FindNoteEnd(c, channel, e.data1, pedal[channel]);
            r.duration = TicksToSamples(ticks + length) - r.time;
        }
        Mbt mbt = TicksToMbt(ticks);
        r.measure = mbt.measure;
        r.beat = mbt.beat;
        r.tick = mbt.tick;
    }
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

// A single-track file plays through track 1: its meta and system events stay in track 0,
// its channel events move to track 1, which ends with an end-of-track event at the time of
// the track's last event (unless that event is a channel event).
void MidiSong::SplitSingleTrack() {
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

    MidiTrack& notes = tracks_[1];
    notes = MidiTrack{};
    notes.label = "01 ";
    notes.events = std::move(channel);
    notes.eventCount = uint32_t(notes.events.size());
    trackCount_ = 2;
}

} // namespace hx

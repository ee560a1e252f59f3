/*
 * Formats stored MIDI events as column text. EventLines walks a track and hands each event to
 * EventLine, which builds the position prefix, picks a layout from the status byte and calls the
 * name and duration helpers for the values. No state is kept between calls, so a result depends on
 * the arguments and the constant name tables alone.
 */
#include "engine/event_list.h"

#include <cstdio>

namespace hx {
namespace {

// ControllerName can reach all 128 entries, so none may be missing. The names are padded to seven
// characters to keep the columns after them aligned.
const char* const kControllerNames[128] = {
    "0      ", "ModWhl ", "Breath ", "DX7Atch", "FootCtl", "PortTim", "DataSld", "Volume ",
    "Balance", "9      ", "Pan    ", "Express", "12     ", "13     ", "14     ", "15     ",
    "Genrl#1", "Genrl#2", "Genrl#3", "Genrl#4", "20     ", "21     ", "22     ", "23     ",
    "24     ", "25     ", "26     ", "27     ", "28     ", "29     ", "30     ", "31     ",
    "0 LSB  ", "Mod LSB", "BrthLSB", "DX7ALSB", "FootLSB", "PortLSB", "DataLSB", "Vol LSB",
    "Bal LSB", "9 LSB  ", "Pan LSB", "ExprLSB", "12 LSB ", "13 LSB ", "14 LSB ", "15 LSB ",
    "Gen1LSB", "Gen2LSB", "Gen3LSB", "Gen4LSB", "20 LSB ", "21 LSB ", "22 LSB ", "23 LSB ",
    "24 LSB ", "25 LSB ", "26 LSB ", "27 LSB ", "28 LSB ", "29 LSB ", "30 LSB ", "31 LSB ",
    "Sustain", "Port On", "Sustnto", "SoftPed", "68     ", "Hold 2 ", "70     ", "71     ",
    "72     ", "73     ", "74     ", "75     ", "76     ", "77     ", "78     ", "79     ",
    "Genrl#5", "Genrl#6", "Genrl#7", "Genrl#8", "84     ", "85     ", "86     ", "87     ",
    "88     ", "89     ", "90     ", "91     ", "TrmDpth", "ChoDpth", "CelDpth", "PhsDpth",
    "DataInc", "DataDec", "UnrgMSB", "UnrgLSB", "RgstMSB", "RgstLSB", "102    ", "103    ",
    "104    ", "105    ", "106    ", "107    ", "108    ", "109    ", "110    ", "111    ",
    "112    ", "113    ", "114    ", "115    ", "116    ", "117    ", "118    ", "119    ",
    "120    ", "121    ", "LocalOn", "AllNOff", "OmniOff", "OmniOn ", "MonoOn ", "PolyOn",
};

// Two characters per pitch class, naturals padded with a space, so a name starts at twice the
// pitch class.
const char kNoteNames[] = "C C#D D#E F F#G G#A A#B ";

// Text beyond 255 characters is cut off. The arguments go through C varargs, so strings must be
// passed as c_str() pointers.
template <class... Args> std::string Format(const char* format, Args... args) {
    char line[256];
    std::snprintf(line, sizeof line, format, args...);
    return line;
}

std::string MetaLine(const std::string& p, int type) {
    switch (type) {
    case 1:
        return p + "  *Text";
    case 3:
        return p + "  *Track name";
    case 4:
        return p + "  *Inst name";
    case 47:
        return p + "  *End of track";
    case 81:
        return p + "  *Tempo";
    case 88:
        return p + "  *Time sig";
    default:
        return Format("%s  *Meta %02x (hex)", p.c_str(), type);
    }
}

} // namespace

std::string PositionText(uint16_t measure, uint16_t beat, uint16_t tick) {
    return Format("%3.3d:%2.2d:%3.3d", int(measure), int(beat), int(tick));
}

std::string ControllerName(int controller) {
    // The mask keeps the index inside the table: 128 wraps to entry 0.
    return kControllerNames[controller & 0x7F];
}

std::string NoteName(int key) {
    if (key < 0 || key > 127) return "***";
    std::string name(kNoteNames + (key % 12) * 2, 2);
    // Key 69 takes the pair at offset 18, "A ", and 47 + 5 = 52, the digit 4, giving "A 4". Key
    // 127 gives "G 9".
    name += char(47 + key / 12);
    return name;
}

std::string DurationText(uint32_t samples, uint32_t rate) {
    if (rate == 0) return "0.000";
    // The remainder is widened to 64 bits so that the product with 1000 cannot overflow.
    // Milliseconds are truncated: 66150 samples at 44100 leave 22050, which gives 1.500.
    return Format("%d.%03d", int(samples / rate), int(uint64_t(samples % rate) * 1000 / rate));
}

std::string EventLine(const MidiEvent& e, uint32_t rate) {
    const std::string p = PositionText(e.measure, e.beat, e.tick);
    const char* pos = p.c_str();
    // Below 0xF0 the high four bits give the kind and the low four the channel, so 0x93 is kind 9
    // on channel 4. From 0xF0 up the whole byte is the kind, since its low bits are no channel.
    const int kind = e.status >= 0xF0 ? e.status : e.status >> 4;
    const int n = (e.status & 0x0F) + 1;
    switch (kind) {
    case 0x8:
        return {};
    case 0x9:
        return Format("%s  Note On  %2d  %3s  %3d  %s", pos, n, NoteName(e.data1).c_str(),
                      int(e.data2), DurationText(e.duration, rate).c_str());
    case 0xA:
        return Format("%s  Poly Prs %2d  %3d  %3d", pos, n, int(e.data1), int(e.data2));
    case 0xB:
        return Format("%s  _%s %2d  %3d", pos, ControllerName(e.data1).c_str(), n, int(e.data2));
    case 0xC:
        return Format("%s  Program  %2d  %3d", pos, n, int(e.data1));
    case 0xD:
        return Format("%s  Aftertch %2d  %3d", pos, n, int(e.data1));
    case 0xE:
        // Here data1 carries the whole wheel value, so the centre, 8192, prints as 0 and the
        // lowest, 0, as -8192.
        return Format("%s  Pitch Wh %2d  %3d", pos, n, int(e.data1) - 8192);
    case 0xF0:
        return p + "  System exclusive";
    case 0xF7:
        return p + "  Data escape";
    case 0xFF:
        return MetaLine(p, e.data1);
    default:
        return Format("%s  *Unknown type %02x (hex)", pos, int(e.status));
    }
}

std::vector<std::string> EventLines(const MidiTrack& track, uint32_t rate) {
    std::vector<std::string> lines;
    lines.reserve(track.events.size());
    for (const MidiEvent& e : track.events) {
        std::string line = EventLine(e, rate);
        // Skipping the empty lines of note-offs means that a line's index need not match its
        // event's index in the track.
        if (!line.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace hx

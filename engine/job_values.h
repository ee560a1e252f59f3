// The job values of a render in one place: the bank and output paths, the tracks, the
// range, the EOT padding and the constants. The settings sheet edits a copy of them and the
// command line fills one from its flags; both hand it to the document with ApplyJobValues.
// Reading them from the profile is separate, so a document can be made without it.
#pragma once

#include <cstdint>
#include <string>

namespace hx {

class CTovoDoc;
class Profile;

struct JobValues {
    // Files
    std::string outputPath, patchPath, layerPath;
    // Empty: channel 10 plays from the patch file; else its patches come from this one.
    std::string percussionPath;
    // Tracks
    uint64_t trackMask = 0;
    int trackMode = 0;
    // Range: taken from measure/beat/tick unless rangeFromMbt is false, when the sample
    // positions are taken as they are.
    int startMeasure = 1, startBeat = 1, startTick = 0;
    int endMeasure = 1, endBeat = 1, endTick = 0;
    uint32_t startSample = 0, endSample = 0;
    bool rangeFromMbt = true;
    uint32_t eotPadding = 1000;
    // Constants
    uint32_t cacheLimit = 8000000, sampleRate = 44100, bufferSize = 44100;
    int granularity = 44, attenuationDb = 12, bendRange = 4;
    int stereo = 1, strictLocking = 0, resampleMethod = 0;
    uint32_t maxVoices = 1024;
};

// The built-in values of the settings table (bank paths in the program folder).
JobValues DefaultJobValues();
// The values stored in the profile ("Constants", "Defaults" and "Files"), each missing or
// out-of-range one replaced by its default.
JobValues ReadJobValues(const Profile& profile);
// The document's current values.
JobValues JobValuesOf(const CTovoDoc& doc);
// Takes the values over in a fixed order: the paths (a changed bank file is loaded at
// once, a blank-trimmed output path), sound on for a job without an output file, the
// constants, the MIDI file read again when the rate changed, then the range and the
// tracks; the progress display starts afresh. Nothing is written to the profile.
void ApplyJobValues(CTovoDoc& doc, const JobValues& values);
// The text without leading and trailing blanks (as a typed path is taken).
std::string TrimBlanks(const std::string& text);

} // namespace hx

// The values the settings sheet edits: copies of the document's job values, taken over
// by the document only when the sheet is closed with OK.
#pragma once

#include <cstdint>
#include <string>

namespace hx {
class CTovoDoc;
}

namespace hx::ui {

struct SheetValues {
    // Files
    std::string outputPath, patchPath, layerPath;
    // Tracks
    uint64_t trackMask = 0;
    int trackMode = 0;
    // Range
    int startMeasure = 1, startBeat = 1, startTick = 0;
    int endMeasure = 1, endBeat = 1, endTick = 0;
    uint32_t startSample = 0, endSample = 0;
    uint32_t eotPadding = 1000;
    // Constants
    uint32_t cacheLimit = 0, sampleRate = 0, bufferSize = 0;
    int granularity = 0, attenuationDb = 0, bendRange = 0;
    int stereo = 0, strictLocking = 0, resampleMethod = 0;

    static SheetValues From(const CTovoDoc& doc);
};

// Takes the values over in the fixed order (paths and bank files, sound for a job without
// an output file, the nine constants, the MIDI file again when the rate changed, then the
// range and the tracks), writes the profile and redraws the views.
void ApplySheet(CTovoDoc& doc, const SheetValues& values);

} // namespace hx::ui

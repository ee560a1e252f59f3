#include "hx/sheet_values.h"

#include "engine/job_settings.h"
#include "engine/tovo_doc.h"
#include "platform/profile.h"

namespace hx::ui {
namespace {

std::string TrimBlanks(const std::string& s) {
    const char* blanks = " \t\r\n\f\v";
    size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

uint32_t SampleOf(const CTovoDoc& doc, int measure, int beat, int tick) {
    return doc.TicksToSamples(doc.MbtToTicks(uint16_t(measure), uint16_t(beat), uint16_t(tick)));
}

void WriteDefault(JobKey id, const std::string& value) {
    Profile profile(kProfileName);
    profile.WriteString(kDefaults, GetJobSetting(id).key, value);
}

} // namespace

SheetValues SheetValues::From(const CTovoDoc& doc) {
    SheetValues v;
    v.outputPath = doc.OutputPath();
    v.patchPath = doc.PatchPath();
    v.layerPath = doc.LayerPath();
    v.trackMask = doc.TrackMask();
    v.trackMode = doc.TrackMode();
    Mbt start = doc.StartMbt(), end = doc.EndMbt();
    v.startMeasure = start.measure;
    v.startBeat = start.beat;
    v.startTick = start.tick;
    v.endMeasure = end.measure;
    v.endBeat = end.beat;
    v.endTick = end.tick;
    v.startSample = doc.StartSample();
    v.endSample = doc.EndSample();
    v.eotPadding = doc.EotPadding();
    v.cacheLimit = CTovoDoc::MaximumSampleCache();
    v.sampleRate = doc.OutputSampleRate();
    v.bufferSize = doc.OutputBufferSize();
    v.granularity = doc.Granularity();
    v.attenuationDb = doc.AttenuatorDB();
    v.bendRange = doc.DefaultBendRange();
    v.stereo = doc.StereoOut() ? 1 : 0;
    v.strictLocking = doc.StrictBufferLocking() ? 1 : 0;
    v.resampleMethod = doc.ResampleMethod();
    return v;
}

void ApplySheet(CTovoDoc& doc, const SheetValues& v) {
    // 1. A new rate changes every time in samples.
    bool rateChanged = v.sampleRate != doc.OutputSampleRate();

    // 2-4. The paths; a new bank file is loaded at once.
    std::string output = TrimBlanks(v.outputPath);
    if (output != doc.OutputPath()) {
        doc.SetOutputPath(output);
        WriteDefault(JobKey::OutPath, output);
    }
    if (v.layerPath != doc.LayerPath()) {
        doc.SetLayerPath(v.layerPath);
        WriteDefault(JobKey::LayerPath, v.layerPath);
        doc.LoadLayerFile();
    }
    if (v.patchPath != doc.PatchPath()) {
        doc.SetPatchPath(v.patchPath);
        WriteDefault(JobKey::PatchPath, v.patchPath);
        doc.LoadPatchFile();
    }

    // 5. A job without an output file plays in real time.
    if (doc.OutputPath().empty()) doc.SetSoundOn(true);

    // 6. The nine constants, stored in the profile.
    CTovoDoc::SetMaximumSampleCache(v.cacheLimit);
    doc.SetOutputBufferSize(v.bufferSize);
    doc.SetOutputSampleRate(v.sampleRate);
    doc.SetGranularity(v.granularity);
    doc.SetAttenuatorDB(v.attenuationDb);
    doc.SetDefaultBendRange(v.bendRange);
    doc.SetStereoOut(v.stereo != 0);
    doc.SetStrictBufferLocking(v.strictLocking != 0);
    doc.SetResampleMethod(v.resampleMethod);
    doc.WriteConstants();

    // 7. All times of the MIDI file are in samples at the rate: read it again. This
    //    resets the range and the tracks, so they are taken over after it.
    if (rateChanged && !doc.GetPathName().empty()) doc.OnOpenDocument(doc.GetPathName());

    // 8. The range, from the measure/beat/tick values as entered.
    doc.SetStartMbt(uint32_t(v.startMeasure), uint32_t(v.startBeat), uint32_t(v.startTick));
    doc.SetEndMbt(uint32_t(v.endMeasure), uint32_t(v.endBeat), uint32_t(v.endTick));
    doc.SetStartSample(SampleOf(doc, v.startMeasure, v.startBeat, v.startTick));
    doc.SetEndSample(SampleOf(doc, v.endMeasure, v.endBeat, v.endTick));
    doc.SetEotPadding(v.eotPadding);

    // 9. The tracks.
    doc.SetTrackMask(v.trackMask);
    doc.SetTrackMode(v.trackMode);

    // 10. A fresh progress display.
    doc.ClearProgress();
    doc.UpdateAllViews(nullptr, kHintAll);
}

} // namespace hx::ui

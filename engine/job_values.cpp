/*
 * Moves a render's settings between three holders: the settings table or profile, a plain
 * JobValues struct, and the document. One template fills the struct from either the defaults or
 * the profile, so both give the same set of fields. Another function copies the document's state
 * out, and ApplyJobValues puts a struct back, loading files as it goes. That last step depends on
 * its order, because sample positions are computed from the document's own time conversion, which
 * must already reflect the new rate.
 */
#include "engine/job_values.h"

#include "engine/job_settings.h"
#include "engine/tovo_doc.h"
#include "platform/profile.h"

namespace hx {
namespace {

// The result depends on the document's time maps and rate at the moment of the call, so call it
// only after any re-read. The casts keep 16 bits, so each part has to lie in 0 to 65535.
uint32_t SampleOf(const CTovoDoc& doc, int measure, int beat, int tick) {
    return doc.TicksToSamples(doc.MbtToTicks(uint16_t(measure), uint16_t(beat), uint16_t(tick)));
}

// The constants and paths from a reader of one setting at a time.
template <class Number, class Text> JobValues Collect(Number number, Text text) {
    // The tracks and the range have no reader here and keep the struct's initial values: an empty
    // track mask and a range from 1/1/0 to 1/1/0. A caller that wants more must set them
    // afterwards.
    JobValues v;
    v.outputPath = text(JobKey::OutPath);
    v.patchPath = text(JobKey::PatchPath);
    v.layerPath = text(JobKey::LayerPath);
    v.percussionPath = text(JobKey::PercussionPath);
    v.cacheLimit = uint32_t(number(JobKey::MaximumSampleCache));
    v.bufferSize = uint32_t(number(JobKey::OutputBufferSize));
    v.sampleRate = uint32_t(number(JobKey::OutputSampleRate));
    v.granularity = int(number(JobKey::Granularity));
    v.attenuationDb = int(number(JobKey::AttenuatorDB));
    v.bendRange = int(number(JobKey::DefaultBendRange));
    v.stereo = int(number(JobKey::StereoOut));
    v.strictLocking = int(number(JobKey::StrictBufferLocking));
    v.resampleMethod = int(number(JobKey::ResampleMethod));
    v.maxVoices = uint32_t(number(JobKey::MaxVoices));
    v.eotPadding = uint32_t(number(JobKey::EotPadding));
    return v;
}

} // namespace

std::string TrimBlanks(const std::string& s) {
    const char* blanks = " \t\r\n\f\v";
    size_t b = s.find_first_not_of(blanks);
    // Text of blanks alone, or none, ends here; otherwise npos would go into substr as a start
    // position and throw.
    if (b == std::string::npos) return {};
    // For two blanks, "a b" and one blank, b is 2 and the last non-blank is at 4, so 3 characters
    // are kept, the inner blank included.
    return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

JobValues DefaultJobValues() {
    return Collect([](JobKey id) { return GetJobSetting(id).def; },
                   [](JobKey id) { return DefaultText(GetJobSetting(id)); });
}

JobValues ReadJobValues(const Profile& profile) {
    return Collect([&](JobKey id) { return ReadSetting(profile, id); },
                   [&](JobKey id) { return ReadSettingText(profile, id); });
}

JobValues JobValuesOf(const CTovoDoc& doc) {
    // rangeFromMbt stays true, so handing this copy back recomputes the sample positions from
    // measure, beat and tick; the copied ones count only if the caller clears the flag.
    JobValues v;
    v.outputPath = doc.OutputPath();
    v.patchPath = doc.PatchPath();
    v.layerPath = doc.LayerPath();
    v.percussionPath = doc.PercussionPath();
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
    v.cacheLimit = doc.MaximumSampleCache();
    v.sampleRate = doc.OutputSampleRate();
    v.bufferSize = doc.OutputBufferSize();
    v.granularity = doc.Granularity();
    v.attenuationDb = doc.AttenuatorDB();
    v.bendRange = doc.DefaultBendRange();
    v.stereo = doc.StereoOut() ? 1 : 0;
    v.strictLocking = doc.StrictBufferLocking() ? 1 : 0;
    v.resampleMethod = doc.ResampleMethod();
    v.maxVoices = doc.MaxVoices();
    return v;
}

void ApplyJobValues(CTovoDoc& doc, const JobValues& v) {
    // 1. A new rate changes every time in samples.
    const bool rateChanged = v.sampleRate != doc.OutputSampleRate();

    // 2-4. The paths; a new bank file is loaded at once.
    doc.SetOutputPath(TrimBlanks(v.outputPath));
    // Compared untrimmed, unlike the output path. An equal path skips the load, so a file changed
    // on disk under the same name is not picked up here.
    if (v.layerPath != doc.LayerPath()) {
        doc.SetLayerPath(v.layerPath);
        doc.LoadLayerFile();
    }
    if (v.patchPath != doc.PatchPath()) {
        doc.SetPatchPath(v.patchPath);
        doc.LoadPatchFile();
    }
    if (v.percussionPath != doc.PercussionPath()) {
        doc.SetPercussionPath(v.percussionPath);
        doc.LoadPercussionFile();
    }

    // 5. A job without an output file plays in real time.
    if (doc.OutputPath().empty()) doc.SetSoundOn(true);

    // 6. The constants.
    doc.SetMaximumSampleCache(v.cacheLimit);
    doc.SetOutputBufferSize(v.bufferSize);
    // From here the document's rate equals the new one, which is why the comparison was made at
    // the top.
    doc.SetOutputSampleRate(v.sampleRate);
    doc.SetGranularity(v.granularity);
    doc.SetAttenuatorDB(v.attenuationDb);
    doc.SetDefaultBendRange(v.bendRange);
    doc.SetStereoOut(v.stereo != 0);
    doc.SetStrictBufferLocking(v.strictLocking != 0);
    doc.SetResampleMethod(v.resampleMethod);
    doc.SetMaxVoices(v.maxVoices);

    // 7. All times of the MIDI file are in samples at the rate: read it again. This
    //    resets the range and the tracks, so they are taken over after it.
    if (rateChanged && !doc.GetPathName().empty()) doc.OnOpenDocument(doc.GetPathName());

    // 8. The range, from the measure/beat/tick values as entered.
    doc.SetStartMbt(uint32_t(v.startMeasure), uint32_t(v.startBeat), uint32_t(v.startTick));
    doc.SetEndMbt(uint32_t(v.endMeasure), uint32_t(v.endBeat), uint32_t(v.endTick));
    // Positions given in samples are not rescaled: 44100 is one second at a rate of 44100 but two
    // seconds at 22050.
    if (v.rangeFromMbt) {
        doc.SetStartSample(SampleOf(doc, v.startMeasure, v.startBeat, v.startTick));
        doc.SetEndSample(SampleOf(doc, v.endMeasure, v.endBeat, v.endTick));
    } else {
        doc.SetStartSample(v.startSample);
        doc.SetEndSample(v.endSample);
    }
    doc.SetEotPadding(v.eotPadding);

    // 9. The tracks.
    doc.SetTrackMask(v.trackMask);
    doc.SetTrackMode(v.trackMode);

    // 10. A fresh progress display.
    doc.ClearProgress();
    doc.UpdateAllViews(nullptr, kHintAll);
}

} // namespace hx

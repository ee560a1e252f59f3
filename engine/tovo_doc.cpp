#include "engine/tovo_doc.h"

#include "engine/active_voice.h"
#include "engine/bank_loader.h"
#include "engine/job_settings.h"
#include "objects/layer_doc.h"
#include "objects/patch_doc.h"
#include "platform/profile.h"
#include "platform/tokens.h"

#include <cmath>

namespace hx {
namespace {

float AttenuationOf(int db) {
    return float(std::pow(0.5, double(db) / 6.0));
}

} // namespace

void TovoOwned::operator()(CPatchDoc* p) const noexcept {
    delete p;
}

void TovoOwned::operator()(CLayerDoc* p) const noexcept {
    delete p;
}

void TovoOwned::operator()(CActiveVoice* p) const noexcept {
    delete p;
}

CTovoDoc::CTovoDoc(Bank bank) {
    // Threads and tokens always exist here; the tokens are private to this process.
    realtimePossible_ = 1;
    tokens_[0] = CreateToken("TovoBuf0", 1, 1);
    tokens_[1] = CreateToken("TovoBuf1", 1, 1);

    Profile profile(kProfileName);
    outputPath_ = ReadSettingText(profile, JobKey::OutPath);
    patchPath_ = ReadSettingText(profile, JobKey::PatchPath);
    layerPath_ = ReadSettingText(profile, JobKey::LayerPath);

    SetMaximumSampleCache(uint32_t(ReadSetting(profile, JobKey::MaximumSampleCache)));
    outputBufferSize_ = uint32_t(ReadSetting(profile, JobKey::OutputBufferSize));
    outputSampleRate_ = uint32_t(ReadSetting(profile, JobKey::OutputSampleRate));
    granularity_ = int(ReadSetting(profile, JobKey::Granularity));
    SetAttenuatorDB(int(ReadSetting(profile, JobKey::AttenuatorDB)));
    bendRange_ = int(ReadSetting(profile, JobKey::DefaultBendRange));
    stereoOut_ = int(ReadSetting(profile, JobKey::StereoOut));
    strictLocking_ = int(ReadSetting(profile, JobKey::StrictBufferLocking));
    resampleMethod_ = int(ReadSetting(profile, JobKey::ResampleMethod));

    if (bank == Bank::Skip) return;
    if (!layerPath_.empty()) LoadLayerFile();
    if (!patchPath_.empty()) LoadPatchFile();
}

CTovoDoc::~CTovoDoc() {
    // Voices borrow samples of the layer document: they go first.
    activeVoices_.clear();
    patchDoc_.reset();
    layerDoc_.reset();
}

uint32_t CTovoDoc::MaximumSampleCache() {
    return CLayerDoc::GetCacheLimit();
}

void CTovoDoc::SetMaximumSampleCache(uint32_t bytes) {
    CLayerDoc::SetCacheLimit(bytes);
}

void CTovoDoc::SetAttenuatorDB(int db) {
    attenuationDB_ = db;
    attenuationFactor_ = AttenuationOf(db);
}

void CTovoDoc::SetTrackMask(uint64_t mask) {
    if (trackCount_ < 64) mask &= (uint64_t(1) << trackCount_) - 1;
    trackMask_ = mask;
}

Mbt CTovoDoc::StartMbt() const {
    return {uint16_t(startMeasure_), uint16_t(startBeat_), uint16_t(startTick_)};
}

Mbt CTovoDoc::EndMbt() const {
    return {uint16_t(endMeasure_), uint16_t(endBeat_), uint16_t(endTick_)};
}

void CTovoDoc::SetStartMbt(uint32_t measure, uint32_t beat, uint32_t tick) {
    startMeasure_ = measure;
    startBeat_ = beat;
    startTick_ = tick;
}

void CTovoDoc::SetEndMbt(uint32_t measure, uint32_t beat, uint32_t tick) {
    endMeasure_ = measure;
    endBeat_ = beat;
    endTick_ = tick;
}

void CTovoDoc::WriteConstants() const {
    Profile profile(kProfileName);
    auto put = [&](JobKey id, int64_t v) {
        profile.WriteInt(kConstants, GetJobSetting(id).key, v);
    };
    put(JobKey::MaximumSampleCache, MaximumSampleCache());
    put(JobKey::OutputBufferSize, outputBufferSize_);
    put(JobKey::OutputSampleRate, outputSampleRate_);
    put(JobKey::Granularity, granularity_);
    put(JobKey::AttenuatorDB, attenuationDB_);
    put(JobKey::DefaultBendRange, bendRange_);
    put(JobKey::StereoOut, stereoOut_);
    put(JobKey::StrictBufferLocking, strictLocking_);
    put(JobKey::ResampleMethod, resampleMethod_);
}

// Replacing a bank document deletes the old one first (the layer document's cache with it).
void CTovoDoc::LoadLayerFile() {
    layerDoc_.reset();
    layerDoc_.reset(::hx::LoadLayerFile(layerPath_).release());
}

void CTovoDoc::LoadPatchFile() {
    patchDoc_.reset();
    patchDoc_.reset(::hx::LoadPatchFile(patchPath_).release());
}

} // namespace hx

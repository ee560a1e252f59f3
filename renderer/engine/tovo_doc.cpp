/*
 * Holds the state of a render job: its settings, the bank documents, the track mask, the time
 * range and the two buffer tokens. The constructor fills the settings from the profile and then
 * tries the bank files; WriteConstants stores the numeric ones back under the same keys. The
 * sample cache limit is the exception to per-document state, being shared by the whole process.
 */
#include "renderer/engine/tovo_doc.h"

#include "platform/profile.h"
#include "platform/prompts.h"
#include "platform/tokens.h"
#include "renderer/engine/job_settings.h"

// The bank documents and the voice come from other modules; until their headers are in
// the tree no such object can have been made, so there is nothing to delete.
#if __has_include("objects/patch_doc.h")
#include "objects/patch_doc.h"
#define HX_HAVE_PATCH_DOC 1
#endif
#if __has_include("objects/layer_doc.h")
#include "objects/layer_doc.h"
#define HX_HAVE_LAYER_DOC 1
#endif
#if __has_include("renderer/engine/active_voice.h")
#include "renderer/engine/active_voice.h"
#define HX_HAVE_ACTIVE_VOICE 1
#endif

#include <cmath>
#include <cstdio>

namespace hx {
namespace {

// One limit for all documents: constructing another one overwrites it with the profile's value.
uint32_t g_cacheLimit = 8000000;

// Each 6 dB halves the level: 0 gives 1, 6 gives 0.5 and 12 gives 0.25. A positive figure
// therefore means quieter.
float AttenuationOf(int db) {
    return float(std::pow(0.5, double(db) / 6.0));
}

} // namespace

// The three deleters are defined here, where the full types may be included. Deleting through a
// merely declared type would not run its destructor, so the delete is compiled only with the
// header present.
void TovoOwned::operator()(CPatchDoc* p) const noexcept {
#ifdef HX_HAVE_PATCH_DOC
    delete p;
#else
    (void)p;
#endif
}

void TovoOwned::operator()(CLayerDoc* p) const noexcept {
#ifdef HX_HAVE_LAYER_DOC
    delete p;
#else
    (void)p;
#endif
}

void TovoOwned::operator()(CActiveVoice* p) const noexcept {
#ifdef HX_HAVE_ACTIVE_VOICE
    delete p;
#else
    (void)p;
#endif
}

CTovoDoc::CTovoDoc(Bank bank) {
    // Threads and tokens always exist here; the tokens are private to this process.
    realtimePossible_ = 1;
    // Starts with its single count free, so one holder at a time can have the buffer. CreateToken
    // returns a live token of the same name, so a second document in this process shares these
    // two.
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
    // Goes through the setter so that the factor is computed along with the decibel figure.
    SetAttenuatorDB(int(ReadSetting(profile, JobKey::AttenuatorDB)));
    bendRange_ = int(ReadSetting(profile, JobKey::DefaultBendRange));
    stereoOut_ = int(ReadSetting(profile, JobKey::StereoOut));
    strictLocking_ = int(ReadSetting(profile, JobKey::StrictBufferLocking));
    resampleMethod_ = int(ReadSetting(profile, JobKey::ResampleMethod));

    // The paths have been read by now, but Skip leaves both bank documents unloaded.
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
    return g_cacheLimit;
}

void CTovoDoc::SetMaximumSampleCache(uint32_t bytes) {
    g_cacheLimit = bytes;
}

// The decibel figure and the factor derived from it must change together.
void CTovoDoc::SetAttenuatorDB(int db) {
    attenuationDB_ = db;
    attenuationFactor_ = AttenuationOf(db);
}

void CTovoDoc::SetTrackMask(uint64_t mask) {
    // Clears bits of tracks that do not exist: with 3 tracks the mask is cut to its low 3 bits.
    // From 64 tracks on every bit is kept, since shifting a 64-bit value by 64 is undefined.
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

// Saves the numeric settings that the constructor reads; the three paths are not written. Keys
// come from the same settings table by JobKey. The cache limit written is the process-wide one.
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

// The bank loaders of the object library are not in the tree yet: until they land, a file
// that opens is not read, and the document stays without that bank document.
void CTovoDoc::LoadLayerFile() {
    // Dropped before the open, so a failure leaves no document rather than the one from an earlier
    // path.
    layerDoc_.reset();
    std::FILE* f = std::fopen(layerPath_.c_str(), "rb");
    if (!f) {
        UserPrompts().Show("Error opening layer file " + layerPath_, Icon::Exclamation);
        return;
    }
    std::fclose(f);
}

// Works as LoadLayerFile does: the old document goes first, and a file that cannot be opened is
// reported to the user without failing the caller.
void CTovoDoc::LoadPatchFile() {
    patchDoc_.reset();
    std::FILE* f = std::fopen(patchPath_.c_str(), "rb");
    if (!f) {
        UserPrompts().Show("Error opening patch file" + patchPath_, Icon::Exclamation);
        return;
    }
    std::fclose(f);
}

} // namespace hx

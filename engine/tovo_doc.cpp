/*
 * Sets up the job document and keeps its bank, song and settings in step. Construction copies the
 * job values into the members, then loads the bank files from the paths just stored. Opening a
 * song resets the controllers, loads it at the current output rate and, on success, derives the
 * end position and the track mask before the views are told. The voices borrow from the bank, so
 * destruction releases them ahead of it.
 */
#include "engine/tovo_doc.h"

#include "engine/bank_loader.h"
#include "engine/job_settings.h"
#include "engine/job_values.h"
#include "objects/layer_doc.h"
#include "objects/patch_doc.h"
#include "platform/profile.h"
#include "platform/tokens.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace hx {
namespace {

// Every 6 dB halves the gain: 12 dB gives 0.5 squared = 0.25, 0 dB gives 1, and a negative value
// amplifies.
float AttenuationOf(int db) {
    return float(std::pow(0.5, double(db) / 6.0));
}

} // namespace

// Defined here because delete needs the complete type, which the header only forward-declares.
void TovoOwned::operator()(CPatchDoc* p) const noexcept {
    delete p;
}

void TovoOwned::operator()(CLayerDoc* p) const noexcept {
    delete p;
}

CTovoDoc::CTovoDoc(Bank bank) : CTovoDoc(ReadJobValues(Profile(kProfileName)), bank) {}

CTovoDoc::CTovoDoc(const JobValues& v, Bank bank) {
    // Threads and tokens (the player's) always exist here; the tokens are private to this
    // process.
    realtimePossible_ = 1;

    outputPath_ = v.outputPath;
    patchPath_ = v.patchPath;
    layerPath_ = v.layerPath;
    percussionPath_ = v.percussionPath;
    // Must be stored before the bank loads below, as LoadLayerFile hands this limit to the new
    // layer document.
    maximumSampleCache_ = v.cacheLimit;
    outputBufferSize_ = v.bufferSize;
    outputSampleRate_ = v.sampleRate;
    granularity_ = v.granularity;
    SetAttenuatorDB(v.attenuationDb);
    bendRange_ = v.bendRange;
    stereoOut_ = v.stereo;
    strictLocking_ = v.strictLocking;
    resampleMethod_ = v.resampleMethod;
    maxVoices_ = v.maxVoices;
    eotPadding_ = v.eotPadding;

    // The paths stay stored after a skip, so a later LoadLayerFile or LoadPatchFile can still use
    // them.
    if (bank == Bank::Skip) return;
    if (!layerPath_.empty()) LoadLayerFile();
    if (!patchPath_.empty()) LoadPatchFile();
    if (!percussionPath_.empty()) LoadPercussionFile();
}

CTovoDoc::~CTovoDoc() {
    // Voices borrow samples of the layer document: they go first.
    renderer_.Voices().Free();
    patchDoc_.reset();
    percussionDoc_.reset();
    layerDoc_.reset();
}

void CTovoDoc::SetMaximumSampleCache(uint32_t bytes) {
    maximumSampleCache_ = bytes;
    if (layerDoc_) layerDoc_->SetCacheLimit(bytes);
}

void CTovoDoc::SetAttenuatorDB(int db) {
    attenuationDB_ = db;
    attenuationFactor_ = AttenuationOf(db);
}

void CTovoDoc::SetTrackMask(uint64_t mask) {
    // With 3 tracks the mask is cut to (1 << 3) - 1 = 7. From 64 tracks on every bit is kept,
    // since shifting a 64-bit value by 64 is undefined.
    if (TrackCount() < 64) mask &= (uint64_t(1) << TrackCount()) - 1;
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
    put(JobKey::MaxVoices, maxVoices_);
}

// Replacing a bank document deletes the old one first (the layer document's cache with it).
void CTovoDoc::LoadLayerFile() {
    layerDoc_.reset();
    // The member has its own deleter type, so ownership moves through the raw pointer. A load that
    // returns null leaves no layer document, hence the check before the limit is set.
    layerDoc_.reset(::hx::LoadLayerFile(layerPath_).release());
    if (layerDoc_) layerDoc_->SetCacheLimit(maximumSampleCache_);
}

void CTovoDoc::ResetControllers() {
    for (auto& row : controllers_) {
        std::fill(std::begin(row), std::end(row), uint8_t(0));
        // In MIDI, controller 7 is the channel volume, here at full, and controller 10 the pan,
        // here at centre.
        row[7] = 127;
        row[10] = 64;
    }
}

bool CTovoDoc::OnOpenDocument(const std::string& path) {
    ResetControllers();
    return TakeSong(song_.LoadFile(path, outputSampleRate_), path);
}

bool CTovoDoc::OpenSong(std::span<const uint8_t> bytes, const std::string& path) {
    ResetControllers();
    return TakeSong(song_.Load(bytes, outputSampleRate_), path);
}

// After a load: the whole song is the range and every track but the conductor plays.
bool CTovoDoc::TakeSong(bool loaded, const std::string& path) {
    // A failed load leaves the range, mask and path name as they were, but the caller has already
    // reset the controllers.
    if (!loaded) return false;
    endSample_ = song_.SongLength();
    Mbt endMbt = TicksToMbt(SamplesToTicks(endSample_));
    SetEndMbt(endMbt.measure, endMbt.beat, endMbt.tick);
    trackMask_ = 0;
    // Bit 0 stays clear for the conductor: 4 tracks give binary 1110, which is 14.
    for (int i = 1; i < TrackCount(); ++i)
        trackMask_ |= uint64_t(1) << i;
    SetPathName(path);
    UpdateAllViews(nullptr, kHintAll);
    return true;
}

// The percussion document is not replaced, so channel 10 goes on using it when one is loaded.
void CTovoDoc::SetBank(std::unique_ptr<CLayerDoc> layers, std::unique_ptr<CPatchDoc> patches) {
    layerDoc_.reset();
    layerDoc_.reset(layers.release());
    if (layerDoc_) layerDoc_->SetCacheLimit(maximumSampleCache_);
    patchDoc_.reset();
    patchDoc_.reset(patches.release());
}

void CTovoDoc::LoadPatchFile() {
    patchDoc_.reset();
    patchDoc_.reset(::hx::LoadPatchFile(patchPath_).release());
}

void CTovoDoc::LoadPercussionFile() {
    percussionDoc_.reset();
    if (!percussionPath_.empty())
        percussionDoc_.reset(::hx::LoadPatchFile(percussionPath_).release());
}

} // namespace hx

// CTovoDoc: the renderer's one document. It holds a loaded MIDI song (midi_song.h),
// the instrument bank it is played through (a patch and a layer document), the render
// settings read from the "Hx" profile, and owns the renderer that renders the file
// (renderer.h: voices, buffers, pass, chunk, track and mix; Go in go.cpp) and the player
// that plays it in real time (player.h, realtime_thread.cpp); the GUI and the command line
// talk to the document only.
// Everything runs on the caller's thread except RealtimeThread; the two meet only through
// the tokens "TovoBuf0" and "TovoBuf1" and the thread-exit flag.
#pragma once

#include "audio/resampler.h"
#include "engine/job_values.h"
#include "engine/midi_song.h"
#include "engine/player.h"
#include "engine/renderer.h"
#include "platform/document.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace hx {

class CPatchDoc;
class CPatch;
class CLayerDoc;
class Token;
struct RenderJob; // how a Go runs and what became of it (render_job.h)

// Deletes the objects the document owns but only declares here.
struct TovoOwned {
    void operator()(CPatchDoc* p) const noexcept;
    void operator()(CLayerDoc* p) const noexcept;
};
template <class T> using TovoPtr = std::unique_ptr<T, TovoOwned>;

// The six job commands.
enum TovoCommand : int {
    kCmdSettings = 40772,
    kCmdGo = 40773,
    kCmdStop = 40774,
    kCmdClearCache = 40775,
    kCmdProgress = 40776,
    kCmdSound = 40777,
};

struct CommandState {
    bool enabled = false;
    bool checked = false;
};

// View hints.
constexpr long kHintAll = 0;
constexpr long kHintCache = 99999; // 1..63: that track's progress

class CTovoDoc : public Document {
public:
    enum class Bank { Load, Skip };
    // Sets the initial values, reads the settings of the "Hx" profile, creates the tokens
    // and (unless told to skip it, as tools that only read MIDI files do) loads the layer
    // file, then the patch file.
    explicit CTovoDoc(Bank bank = Bank::Load);
    // The same with the given job values instead of the profile's (nothing is read from or
    // written to the profile).
    explicit CTovoDoc(const JobValues& values, Bank bank = Bank::Load);
    ~CTovoDoc() override;

    // ---- MIDI file (engine/midi_song.h) ----
    bool OnNewDocument() { return true; }
    bool OnOpenDocument(const std::string& path); // false after a shown failure
    // Opens a song from its bytes (path names the document); false after a shown failure.
    bool OpenSong(std::span<const uint8_t> bytes, const std::string& path);
    void DeleteContents() { song_.Clear(); }
    bool ParseEvent(MidiCursor& cursor, ParsedEvent& event) {
        return song_.ParseEvent(cursor, event);
    }
    uint32_t FindNoteEnd(MidiCursor cursor, int channel, int key, uint8_t sustain) {
        return song_.FindNoteEnd(cursor, channel, key, sustain);
    }
    uint32_t TicksToSamples(uint32_t ticks) const { return song_.TicksToSamples(ticks); }
    uint32_t SamplesToTicks(uint32_t samples) const { return song_.SamplesToTicks(samples); }
    Mbt TicksToMbt(uint32_t ticks) const { return song_.TicksToMbt(ticks); }
    uint32_t MbtToTicks(uint16_t measure, uint16_t beat, uint16_t tick) const {
        return song_.MbtToTicks(measure, beat, tick);
    }
    void ResetControllers();

    const MidiSong& Song() const { return song_; }
    bool HasMidiFile() const { return song_.Loaded(); }
    uint16_t MidiFormat() const { return song_.Format(); }
    uint16_t TrackCount() const { return song_.TrackCount(); }
    uint16_t Division() const { return song_.Division(); }
    const MidiTrack* Tracks() const { return song_.Tracks(); }
    const MidiTrack& Track(int i) const { return song_.Track(i); }
    const std::vector<TimeSigRecord>& TimeSigMap() const { return song_.TimeSigMap(); }
    const std::vector<TempoRecord>& TempoMap() const { return song_.TempoMap(); }
    uint16_t TimeSigCount() const { return uint16_t(song_.TimeSigMap().size()); }
    uint16_t TempoCount() const { return uint16_t(song_.TempoMap().size()); }
    uint8_t RunningStatus() const { return song_.RunningStatus(); }
    uint32_t SongLength() const { return song_.SongLength(); }
    const uint8_t (&Controllers() const)[16][128] { return controllers_; }

    // ---- instrument bank (tovo_doc.cpp) ----
    void LoadLayerFile();
    void LoadPatchFile();
    // Takes over a bank built in memory in place of the bank files (the paths stay).
    void SetBank(std::unique_ptr<CLayerDoc> layers, std::unique_ptr<CPatchDoc> patches);
    void LoadPercussionFile(); // none while the path is empty
    // The patch document that serves a channel (0-based; 9 is channel 10).
    CPatchDoc* PatchDocFor(int channel) const {
        return channel == 9 && percussionDoc_ ? percussionDoc_.get() : patchDoc_.get();
    }
    CPatchDoc* PatchDoc() const { return patchDoc_.get(); }
    CPatchDoc* PercussionDoc() const { return percussionDoc_.get(); } // null when none
    CLayerDoc* LayerDoc() const { return layerDoc_.get(); }

    // ---- job commands (go.cpp) ----
    void Go();
    void Stop();
    void ClearCache();
    void Progress();
    void Sound();
    CommandState GetCommandState(int command) const;

    // ---- render (the renderer, renderer.h) ----
    void RenderPass(uint64_t trackMask, uint32_t firstSample, uint32_t endSample,
                    const std::string& outputPath, bool askBeforeOverlay) {
        renderer_.RenderPass(trackMask, firstSample, endSample, outputPath, askBeforeOverlay);
    }
    void RenderChunk(float* mix, uint32_t chunkStart, uint32_t frames, uint64_t trackMask) {
        renderer_.RenderChunk(mix, chunkStart, frames, trackMask);
    }
    void RenderTrack(float* mix, uint32_t chunkStart, uint32_t frames, int track) {
        renderer_.RenderTrack(mix, chunkStart, frames, track);
    }
    void StartVoices(int track, uint16_t key, uint16_t velocity, uint16_t channel,
                     uint32_t duration, CPatch* patch) {
        renderer_.StartVoices(track, key, velocity, channel, duration, patch);
    }
    void MixVoices(int track, float* mixPosition, uint32_t frames) noexcept {
        renderer_.MixVoices(track, mixPosition, frames);
    }
    void UpdateCacheStatus();
    std::string CacheListing() const; // the cache lines of the layer document
    // Called after every track of every chunk: the GUI processes its events there, the
    // command line checks for an interrupt.
    void SetPumpHook(std::function<void()> pump) { pump_ = std::move(pump); }
    // The state of the current or last Go: options, results, the running pass.
    RenderJob& Job();

    // ---- real-time output (realtime_thread.cpp) ----
    void RealtimeThread(); // the player thread's body
    void StartRealtimeThread(bool suspended);
    void SuspendRealtimeThread();
    void ResumeRealtimeThread();
    void EndRealtimeThread(); // thread exit := 1, resume it, forget it
    bool HasRealtimeThread() const { return player_.Running(); }
    // After each chunk: the fill buffer becomes the other buffer and, when real-time output
    // is possible, the tokens are exchanged in the strict-locking order, telling the player
    // which buffer is ready (see realtime_thread.h).
    void SwitchBuffers();

    // ---- state shown by the views ----
    uint32_t ProgressOf(int track) const { return progress_[track & 63]; }
    void ClearProgress() {
        for (uint32_t& p : progress_)
            p = 0;
    }
    const std::string& StatusText() const { return statusText_; }
    bool Busy() const { return busy_ != 0; }
    bool ShowCache() const { return showCache_ != 0; }
    bool SoundOn() const { return soundOn_ != 0; }
    bool RealtimePossible() const { return realtimePossible_ != 0; }
    bool StopRequested() const { return stopRequest_ != 0; }
    bool ClearCacheRequested() const { return clearCacheRequest_ != 0; }
    uint32_t NotesCounter() const { return notesCounter_; }
    void SetNotesCounter(uint32_t notes) { notesCounter_ = notes; }
    uint32_t SoundingVoices() const { return renderer_.Voices().Live(); } // during a Go
    // The statistics' "Mem": the most bytes of sample audio held in the cache at once during
    // the last Go (0 before the first).
    uint32_t MemoryCounter() const { return memoryCounter_; }
    Token* BufferToken(int i) const { return player_.BufferToken(i); }

    // ---- job values and settings ----
    const std::string& OutputPath() const { return outputPath_; }
    const std::string& LayerPath() const { return layerPath_; }
    const std::string& PatchPath() const { return patchPath_; }
    void SetOutputPath(std::string p) { outputPath_ = std::move(p); }
    void SetLayerPath(std::string p) { layerPath_ = std::move(p); }
    void SetPatchPath(std::string p) { patchPath_ = std::move(p); }
    // The percussion patch file: when set, notes on channel 10 take their patch from it by
    // the channel's program number, and the patch file no longer serves that channel.
    const std::string& PercussionPath() const { return percussionPath_; }
    void SetPercussionPath(std::string p) { percussionPath_ = std::move(p); }
    void SetSoundOn(bool on) { soundOn_ = on ? 1 : 0; }

    int TrackMode() const { return trackMode_; }
    void SetTrackMode(int mode) { trackMode_ = mode ? 1 : 0; }
    uint64_t TrackMask() const { return trackMask_; }
    // Bits at or above the track count are dropped.
    void SetTrackMask(uint64_t mask);
    bool TrackSelected(int track) const { return (trackMask_ >> (track & 63)) & 1; }

    uint32_t StartSample() const { return startSample_; }
    uint32_t EndSample() const { return endSample_; }
    void SetStartSample(uint32_t s) { startSample_ = s; }
    void SetEndSample(uint32_t s) { endSample_ = s; }
    Mbt StartMbt() const;
    Mbt EndMbt() const;
    void SetStartMbt(uint32_t measure, uint32_t beat, uint32_t tick);
    void SetEndMbt(uint32_t measure, uint32_t beat, uint32_t tick);
    uint32_t EotPadding() const { return eotPadding_; }
    void SetEotPadding(uint32_t ms) { eotPadding_ = ms; }

    uint32_t OutputSampleRate() const { return outputSampleRate_; }
    uint32_t OutputBufferSize() const { return outputBufferSize_; }
    bool StereoOut() const { return stereoOut_ != 0; }
    bool StrictBufferLocking() const { return strictLocking_ != 0; }
    int Granularity() const { return granularity_; }
    float AttenuationFactor() const { return attenuationFactor_; }
    int AttenuatorDB() const { return attenuationDB_; }
    int ResampleMethod() const { return resampleMethod_; }
    int DefaultBendRange() const { return bendRange_; }
    void SetOutputSampleRate(uint32_t rate) { outputSampleRate_ = rate; }
    void SetOutputBufferSize(uint32_t size) { outputBufferSize_ = size; }
    void SetStereoOut(bool on) { stereoOut_ = on ? 1 : 0; }
    void SetStrictBufferLocking(bool on) { strictLocking_ = on ? 1 : 0; }
    void SetGranularity(int g) { granularity_ = g; }
    void SetAttenuatorDB(int db); // also sets the factor
    // A gain on top of the attenuation for this document's renders (1: none), as a
    // normalized render sets it; never stored.
    float OutputGain() const { return outputGain_; }
    void SetOutputGain(float gain) { outputGain_ = gain; }
    void SetResampleMethod(int method) { resampleMethod_ = method; }
    void SetDefaultBendRange(int range) { bendRange_ = range; }
    // The most voices that sound at once; a note beyond it takes the voice that has sounded
    // longest.
    uint32_t MaxVoices() const { return maxVoices_; }
    void SetMaxVoices(uint32_t voices) { maxVoices_ = voices; }
    // The sample cache limit (bytes) of this document's layer document.
    uint32_t MaximumSampleCache() const { return maximumSampleCache_; }
    void SetMaximumSampleCache(uint32_t bytes);
    // Writes the constants to the profile's "Constants" section.
    void WriteConstants() const;

private:
    void SyncPlayerFormat(); // the player opens the device with the current settings
    bool TakeSong(bool loaded, const std::string& path);

    // Members in the order of the job document's data model.
    TovoPtr<CPatchDoc> patchDoc_;
    TovoPtr<CLayerDoc> layerDoc_;
    MidiSong song_;
    uint8_t controllers_[16][128] = {};
    Player player_;              // the 16-bit buffers, their tokens and the player thread
    uint32_t eotPadding_ = 1000; // ms
    uint32_t notesCounter_ = 0;
    uint32_t memoryCounter_ = 0;
    uint32_t progress_[64] = {};
    std::string statusText_;
    int busy_ = 0;
    int stopRequest_ = 0;
    int clearCacheRequest_ = 0;
    int realtimePossible_ = 1;
    int showCache_ = 0;
    int soundOn_ = 0;
    std::string outputPath_;
    std::string layerPath_;
    std::string patchPath_;
    std::string percussionPath_;
    TovoPtr<CPatchDoc> percussionDoc_; // loaded from percussionPath_ when it is set
    int trackMode_ = 0;
    uint64_t trackMask_ = 0; // bit n is track n
    uint32_t startSample_ = 0;
    uint32_t endSample_ = 0;
    uint32_t startMeasure_ = 1;
    uint32_t startBeat_ = 1;
    uint32_t startTick_ = 0;
    uint32_t endMeasure_ = 1;
    uint32_t endBeat_ = 1;
    uint32_t endTick_ = 0;
    uint32_t outputSampleRate_ = 44100;
    uint32_t outputBufferSize_ = 44100;
    int stereoOut_ = 1;
    int strictLocking_ = 0;
    int granularity_ = 44;
    float attenuationFactor_ = 0.25f;
    int attenuationDB_ = 12;
    int resampleMethod_ = 0;
    int bendRange_ = 4;
    uint32_t maximumSampleCache_ = 8000000;
    uint32_t maxVoices_ = 1024;
    float outputGain_ = 1.0f;

    std::function<void()> pump_;
    std::shared_ptr<RenderJob> job_;
    CRenderer renderer_{*this}; // voices and buffers of the render

    friend class CRenderer;
};

} // namespace hx

// CSampleDoc: the audio of one sample (16-bit PCM, mono or stereo, interleaved) with its
// rate, pitch, play range, sustain loop and view range; reads and writes WAV files (with
// the "vQrk" marker chunk) and native sample files; the marker rules and range operations.
// Failures are shown through UserPrompts() and reported by a false result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "objects/archive.h"
#include "platform/document.h"

namespace hx {

class CSampleDoc : public Document {
public:
    // View update hint: the pitch changed.
    static constexpr long kPitchChangedHint = 99999;

    CSampleDoc() = default;

    // Fields. audio holds frames × Channels() values (left, right interleaved when stereo).
    uint32_t frames = 0;
    std::vector<int16_t> audio;
    uint32_t sampleRate = 0; // Hz
    uint32_t playStart = 0;  // first frame played
    uint32_t playLength = 0; // stop marker = playStart + playLength
    uint32_t loopStart = 0;  //
    uint32_t loopLength = 0; // 0: no loop; loop end = loopStart + loopLength
    uint32_t viewStart = 0;  // range shown by the waveform views
    uint32_t viewLength = 0; //
    bool stereo = false;     //
    double pitch = 0.0;      // Hz, 0 = none (voices then do not follow the key)
    double loopPitch = 0.0;  // Hz, 0 = none; only native files carry it
    int compensate = 0;      // the Set Pitch dialog's "Compensate" box
    int useCount = 0;        // voices playing the audio now

    int Channels() const { return stereo ? 2 : 1; }
    uint32_t PlayStop() const { return playStart + playLength; }
    uint32_t LoopEnd() const { return loopStart + loopLength; }
    bool HasLoop() const { return loopLength != 0; }
    // Bytes of audio: frames × 2 × channels.
    uint64_t ByteSize() const { return uint64_t(frames) * 2u * uint64_t(Channels()); }

    // The editor's New: 1000 frames of silence, mono, 44100 Hz, pitch 440, play 0 + 1000,
    // no loop, view 0 + 1000.
    void InitNew();

    // Files. A path whose last four characters are ".WAV" (any case) is a WAV file,
    // anything else a native sample file.
    static bool IsWavPath(const std::string& path);
    bool Load(const std::string& path); // for the sample cache, with its messages
    bool ReadWav(const std::string& path);
    bool WriteWav(const std::string& path);     // clears the modified flag on success
    bool ReadNative(const std::string& path);   // editor open: "Unexpected file format."
    bool WriteNative(const std::string& path);  // clears the modified flag on success
    bool OpenDocument(const std::string& path); // by extension; sets the path name
    bool SaveDocument(const std::string& path); // by extension; sets the path name
    bool Reopen();                              // reads its own path again
    // The same readers over a file image in memory (Load's and ReadWav's messages).
    bool LoadNativeImage(std::string_view image);
    bool ReadWavImage(std::string_view image);
    // The native sample file's fields (loading or storing by ar.IsLoading()).
    void Serialize(CObjectArchive& ar);

    // Markers read from a file are brought within the audio (see the implementation).
    void ClampMarkersToAudio();

    // Audio and markers; each change marks the document modified unless noted.
    void SetAudio(std::vector<int16_t> data, uint32_t frameCount, uint32_t rate);
    void FreeAudio(); // not marked modified
    // The marker rules: a frame at or past the end beeps; a broken rule shows its message.
    // True when the marker changed.
    bool SetPlayStart(uint32_t f);
    bool SetPlayStop(uint32_t f);
    bool SetLoopStart(uint32_t f);
    bool SetLoopEnd(uint32_t f);
    void SetPlayRange(uint32_t start, uint32_t length);
    void SetLoop(uint32_t start, uint32_t length);
    void SetView(uint32_t start, uint32_t length);    // not marked modified
    void ScrollView(int64_t dStart, int64_t dLength); // not marked modified
    void MoveLoop(int64_t dStart, int64_t dLength);
    // Cents between the loop's own pitch (rate / loop length) and the pitch; false (and
    // loop pitch 0) when there is no loop or the offset is beyond 200 cents.
    bool LoopPitchOffset(int& cents);

private:
    void WidenPlayRange();
};

// The message that the sample cache's loader shows for an archive failure of a native
// sample file ("" for the causes it passes over in silence).
std::string_view SampleLoadFailureText(CArchiveException::Cause cause);

} // namespace hx

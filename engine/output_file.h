// The render's output WAV file: 16-bit PCM, created new or overlaid on an existing file
// chunk by chunk. Every change goes to a temporary copy beside the target, which replaces
// the target only when the file is finished, so a failed render never leaves a half file.
// An overlay that runs past the existing audio extends the data chunk when it is the last
// chunk of the file, and otherwise stops at the old end, so later chunks are kept.
// A target that is not a regular file (a device, a FIFO, "-" for the standard output) is
// never overlaid: the render goes to an unnamed scratch file and is copied to the target,
// whole, when finished.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace hx {

class AtomicFile;

class COutputFile {
public:
    enum class OpenResult { kOpened, kDeclined, kFailed };

    COutputFile();
    ~COutputFile(); // an unfinished file is discarded: the target stays as it was
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Overlays an existing file (asking first when ask is set) or creates a new one; with
    // replace an existing file is not read and the new one takes its place when finished.
    // The existing file's channel count wins: stereo is changed to match it. An existing
    // file at another sample rate than rate is refused.
    OpenResult Open(const std::string& path, bool ask, bool replace, int& stereo, uint32_t rate);

    // Whether frames frames of audio from the start of the data keep the file within the
    // size a RIFF file can state; when not, says so with both sizes and discards the file.
    // Checked before rendering, so a render never runs to a file cut short.
    bool Holds(uint64_t frames);

    // Reads up to bytes bytes of existing audio at the current chunk position; returns the
    // bytes read (an even number).
    uint32_t ReadChunk(int16_t* buffer, uint32_t bytes);
    // Writes the chunk back when voices sounded in it or it reaches past the existing
    // audio; the position then stands after the chunk. False after a write failure.
    bool WriteChunk(const int16_t* buffer, uint32_t bytes, bool voiceFlag);
    // Fixes the chunk sizes and puts the file in place. False (with a message) on failure.
    bool Finish();

    bool IsOpen() const { return file_ != nullptr; }
    int FrameSize() const { return frameSize_; }
    uint64_t BytesWritten() const { return bytesWritten_; }

private:
    bool OpenExisting(std::FILE* in, int& stereo, uint32_t rate);
    bool CreateNew(int stereo, uint32_t rate);
    bool CopyIntoTemp(std::FILE* in);
    bool CopyScratchToTarget();
    void Fail();
    void ReportWriteError();

    std::string path_;
    std::unique_ptr<AtomicFile> temp_;
    std::FILE* file_ = nullptr;    // the temporary copy being written
    std::FILE* scratch_ = nullptr; // for a direct target: the file rendered into
    bool created_ = false;         // the file was created by this pass
    bool extendable_ = false;      // the data chunk is the last chunk of the file
    bool dirty_ = false;           // something was written
    bool writeFailed_ = false;
    int frameSize_ = 0;
    uint64_t riffStart_ = 0;    // offset of the "RIFF" id
    uint64_t dataStart_ = 0;    // offset of the first audio byte
    uint64_t existingEnd_ = 0;  // end of the existing audio
    uint64_t declaredData_ = 0; // data size in the existing header
    uint64_t fileLength_ = 0;   // length of the file as it stands
    uint64_t dataEnd_ = 0;      // end of the audio as written so far
    uint64_t chunkPos_ = 0;     // offset of the current chunk
    uint64_t bytesWritten_ = 0;
};

} // namespace hx

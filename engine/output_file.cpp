/*
 * Carries one render's samples into a WAV file, from checking or writing the header to patching
 * the sizes at the end. Open settles the layout as byte offsets, which the later calls share. For
 * each chunk the caller reads first and writes second: ReadChunk leaves chunkPos_ where it is and
 * WriteChunk moves it on. Finish then corrects the headers and commits. A null file_ means closed,
 * and Holds, ReadChunk, WriteChunk and Finish all give up on it at once.
 */
#include "engine/output_file.h"

#include "objects/wav_file.h"
#include "platform/atomic_file.h"
#include "platform/byte_order.h"
#include "platform/prompts.h"
#include "platform/riff.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace hx {
namespace {

// The largest value a 32-bit RIFF size field can state.
constexpr uint64_t kMaxRiff = 0xFFFFFFFFull;

void Warn(const std::string& text) {
    UserPrompts().Show(text, Icon::Exclamation);
}

bool Seek(std::FILE* f, uint64_t pos) {
    return fseeko(f, static_cast<off_t>(pos), SEEK_SET) == 0;
}

// A failure gives 0, the same as an empty file. The stream is left at its end, so readers must
// seek first, as ReadAt does.
uint64_t Length(std::FILE* f) {
    if (fseeko(f, 0, SEEK_END) != 0) return 0;
    off_t n = ftello(f);
    return n < 0 ? 0 : static_cast<uint64_t>(n);
}

bool ReadAt(std::FILE* f, uint64_t pos, unsigned char* out, size_t n) {
    return Seek(f, pos) && std::fread(out, 1, n, f) == n;
}

bool WriteLe32At(std::FILE* f, uint64_t pos, uint32_t v) {
    unsigned char b[4];
    PutLe32(b, v);
    return Seek(f, pos) && std::fwrite(b, 1, 4, f) == 4;
}

// The reader keeps the bare pointer, so it may be used only while f is open.
RiffReader ReaderOf(std::FILE* f) {
    return [f](uint64_t offset, unsigned char* out, size_t n) { return ReadAt(f, offset, out, n); };
}

} // namespace

COutputFile::COutputFile() = default;
// file_ is borrowed from temp_ or is scratch_ itself, so it must not be closed separately.
COutputFile::~COutputFile() {
    if (scratch_) std::fclose(scratch_);
}

COutputFile::OpenResult COutputFile::Open(const std::string& path, bool ask, bool replace,
                                          int& stereo, uint32_t rate) {
    path_ = path;
    struct stat st;
    // A directory does not count as special: without replace it goes on to fopen, whose error is
    // then reported.
    const bool special = path == "-" || (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
                                         !S_ISDIR(st.st_mode));
    if (special && !replace) {
        Warn("Cannot overlay " + path + ": not a regular file");
        return OpenResult::kFailed;
    }
    if (!replace) {
        // Update mode neither creates nor truncates, and it makes a file without write permission
        // fail here, although this handle is only read from.
        std::FILE* in = std::fopen(path.c_str(), "r+b");
        if (in) {
            if (ask && UserPrompts().Ask("File exists: new tracks will be overlaid",
                                         Buttons::OkCancel, Icon::Exclamation) != Answer::Ok) {
                std::fclose(in);
                return OpenResult::kDeclined;
            }
            bool ok = OpenExisting(in, stereo, rate);
            std::fclose(in);
            if (!ok) {
                Fail();
                return OpenResult::kFailed;
            }
            return OpenResult::kOpened;
        }
        // Only a missing file leads on to creating one. After another error, such as denied
        // access, going on could replace a file that could not be opened.
        if (errno != ENOENT) {
            Warn("Error opening output file " + path);
            return OpenResult::kFailed;
        }
    }
    if (!CreateNew(stereo, rate)) {
        Warn("Error opening output file " + path);
        Fail();
        return OpenResult::kFailed;
    }
    return OpenResult::kOpened;
}

// Checks the format before copying, so a refused file costs no temporary copy. The caller keeps
// ownership of in and closes it either way.
bool COutputFile::OpenExisting(std::FILE* in, int& stereo, uint32_t rate) {
    uint64_t length = Length(in);
    const RiffReader read = ReaderOf(in);
    RiffChunk riff;
    uint64_t riffEnd = 0;
    if (!FindWaveForm(read, length, riff, riffEnd)) {
        Warn("Not a valid RIFF file");
        return false;
    }
    RiffChunk fmt;
    // The four bytes skipped are the form type, which stands before the first chunk.
    if (!FindRiffChunk(read, riff.Body() + 4, riffEnd, "fmt ", fmt)) {
        Warn(std::string(WavReadErrorText(WavReadError::noFormat)));
        return false;
    }
    unsigned char body[kWaveFormatMaxSize];
    WaveFormatFields format;
    // This check must come before the read, because body has a fixed size and fmt.size comes from
    // the file.
    if (fmt.size > kWaveFormatMaxSize) {
        Warn(std::string(WavReadErrorText(WavReadError::formatSize)));
        return false;
    }
    if (!read(fmt.Body(), body, fmt.size)) {
        Warn(std::string(WavReadErrorText(WavReadError::noFormat)));
        return false;
    }
    if (!ParseWaveFormat(body, fmt.size, format)) {
        Warn(std::string(WavReadErrorText(WavReadError::formatSize)));
        return false;
    }
    if (format.tag != kWavePcmTag) {
        Warn(std::string(WavReadErrorText(WavReadError::notPcm)));
        return false;
    }
    int channels = format.channels;
    if (channels < 1 || channels > 2) {
        Warn("Existing file has " + std::to_string(channels) +
             " channels: only mono and stereo files can be overlaid");
        return false;
    }
    if (format.bits != 16) {
        Warn(std::string(WavReadErrorText(WavReadError::bits)));
        return false;
    }
    if (format.rate != rate) {
        Warn("Existing file has a sample rate of " + std::to_string(format.rate) +
             " Hz: only a file at the output rate, " + std::to_string(rate) +
             " Hz, can be overlaid");
        return false;
    }
    if (channels == 1 && stereo) {
        UserPrompts().Show("Existing file is monophonic, overlaying in mono", Icon::Information);
        stereo = 0;
    } else if (channels == 2 && !stereo) {
        UserPrompts().Show("Existing file is stereo, overlaying in stereo", Icon::Information);
        stereo = 1;
    }
    RiffChunk data;
    // The search starts after the format chunk, so a data chunk placed before it is not found.
    if (!FindRiffChunk(read, fmt.End(), riffEnd, "data", data)) {
        Warn(std::string(WavReadErrorText(WavReadError::noData)));
        return false;
    }
    frameSize_ = channels * 2;
    riffStart_ = riff.pos;
    dataStart_ = data.Body();
    declaredData_ = data.size;
    uint64_t available = length > dataStart_ ? length - dataStart_ : 0;
    // The header may claim more audio than the file holds. With data at 44, a length of 1045 and a
    // stated size of 2000, 1001 bytes are available, rounded down to 1000 for whole samples, and
    // the audio ends at 1044.
    existingEnd_ = dataStart_ + (std::min<uint64_t>(data.size, available) & ~uint64_t{1});
    extendable_ = data.End() >= length;
    fileLength_ = length;
    dataEnd_ = existingEnd_;
    chunkPos_ = dataStart_;
    if (!CopyIntoTemp(in)) {
        Warn("Error opening output file " + path_);
        return false;
    }
    return true;
}

// Copies the whole file, other chunks included, so that later writes need to touch only the audio
// and the sizes. The final flush makes bytes that cannot be stored fail the opening instead of the
// render.
bool COutputFile::CopyIntoTemp(std::FILE* in) {
    temp_ = std::make_unique<AtomicFile>(path_);
    if (!temp_->Open() || !Seek(in, 0)) return false;
    std::vector<unsigned char> buf(1 << 16);
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0)
        if (!temp_->Write(buf.data(), n)) return false;
    if (std::ferror(in)) return false;
    file_ = temp_->Stream();
    return std::fflush(file_) == 0;
}

bool COutputFile::CreateNew(int stereo, uint32_t rate) {
    temp_ = std::make_unique<AtomicFile>(path_);
    if (!temp_->Open()) return false;
    // A direct target gets a scratch file because Finish has to seek back and patch the header.
    if (temp_->Direct() && !(scratch_ = std::tmpfile())) return false;
    created_ = true;
    extendable_ = true;
    frameSize_ = stereo ? 4 : 2;
    const std::string h = PcmWavHeader(static_cast<uint16_t>(stereo ? 2 : 1), rate, 0);
    file_ = scratch_ ? scratch_ : temp_->Stream();
    if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) return false;
    riffStart_ = 0;
    // With the existing end right behind the header, ReadChunk returns 0 and WriteChunk stores
    // silent chunks too.
    dataStart_ = existingEnd_ = dataEnd_ = chunkPos_ = fileLength_ = 44;
    // Set before any audio arrives, so that a render without chunks still commits its header.
    dirty_ = true;
    return true;
}

bool COutputFile::Holds(uint64_t frames) {
    if (!file_) return false;
    // An overlay that cannot extend the data chunk stops at the old end: it never grows.
    if (!extendable_) return true;
    // In stereo with the header at 0, 1073741814 frames end at 4294967300, within the limit of
    // 4294967303; one frame more ends at 4294967304 and is refused.
    const uint64_t end = std::max(fileLength_, dataStart_ + frames * uint64_t(frameSize_));
    const uint64_t largest = riffStart_ + 8 + kMaxRiff;
    if (end <= largest) return true;
    Warn("Output file " + path_ + " would be " + std::to_string(end) +
         " bytes, larger than a WAV file can be (" + std::to_string(largest) +
         " bytes): render a shorter range, in mono or at a lower rate");
    Fail();
    return false;
}

// Samples past the returned byte count are left as they were, so the caller must fill the rest of
// the buffer.
uint32_t COutputFile::ReadChunk(int16_t* buffer, uint32_t bytes) {
    if (!file_ || chunkPos_ >= existingEnd_) return 0;
    uint64_t want = std::min<uint64_t>(bytes, existingEnd_ - chunkPos_) & ~uint64_t{1};
    if (!Seek(file_, chunkPos_)) return 0;
    // Little-endian bytes to samples, one at a time, whatever the host's byte order.
    unsigned char raw[4096];
    uint64_t done = 0;
    while (done < want) {
        size_t n = std::fread(raw, 1, std::min<uint64_t>(sizeof raw, want - done), file_);
        // A read that stops inside a sample drops the odd byte.
        n &= ~size_t{1};
        if (n == 0) break;
        for (size_t i = 0; i < n; i += 2)
            buffer[(done + i) / 2] = static_cast<int16_t>(raw[i] | (raw[i + 1] << 8));
        done += n;
    }
    return static_cast<uint32_t>(done);
}

bool COutputFile::WriteChunk(const int16_t* buffer, uint32_t bytes, bool voiceFlag) {
    if (!file_) return false;
    uint64_t pos = chunkPos_;
    // The position moves even when the chunk is skipped or fails, which keeps the next ReadChunk
    // in step with the render.
    chunkPos_ += bytes;
    if (writeFailed_) return false;
    // A chunk without voices that lies inside the old audio would be written back unchanged, so it
    // is skipped.
    if (!voiceFlag && pos + bytes <= existingEnd_) return true;
    uint64_t limit = bytes;
    if (!extendable_)
        limit = pos < existingEnd_ ? std::min<uint64_t>(bytes, existingEnd_ - pos) : 0;
    if (pos + limit > kMaxRiff) limit = pos < kMaxRiff ? (kMaxRiff - pos) & ~uint64_t{3} : 0;
    if (limit == 0) return true;
    // Besides placing the chunk, the seek is required by C between a read and a write on one
    // stream.
    if (!Seek(file_, pos)) {
        ReportWriteError();
        return false;
    }
    if constexpr (std::endian::native == std::endian::little) {
        // The buffer already holds the file's byte order: one write for the whole chunk.
        if (std::fwrite(buffer, 1, size_t(limit), file_) != limit) {
            ReportWriteError();
            return false;
        }
    }
    unsigned char raw[4096];
    // On a little-endian host the loop starts finished, since the write above stored everything.
    uint64_t done = std::endian::native == std::endian::little ? limit : 0;
    while (done < limit) {
        size_t n = std::min<uint64_t>(sizeof raw, limit - done);
        for (size_t i = 0; i < n; i += 2) {
            uint16_t v = static_cast<uint16_t>(buffer[(done + i) / 2]);
            raw[i] = static_cast<unsigned char>(v);
            raw[i + 1] = static_cast<unsigned char>(v >> 8);
        }
        if (std::fwrite(raw, 1, n, file_) != n) {
            ReportWriteError();
            return false;
        }
        done += n;
    }
    bytesWritten_ += limit;
    dirty_ = true;
    // An overlay inside the old audio must not pull the end back, hence the maximum.
    dataEnd_ = std::max(dataEnd_, pos + limit);
    fileLength_ = std::max(fileLength_, pos + limit);
    return true;
}

bool COutputFile::Finish() {
    if (!file_) return false;
    bool ok = !writeFailed_;
    if (ok && created_) {
        uint64_t data = dataEnd_ - dataStart_;
        // Each size field sits just before what it measures. For 1000 new stereo frames, the data
        // size is 4000 and the RIFF size 4036, the file's 4044 bytes less the id and the size
        // field.
        ok = WriteLe32At(file_, dataStart_ - 4, static_cast<uint32_t>(data)) &&
             WriteLe32At(file_, riffStart_ + 4, static_cast<uint32_t>(fileLength_ - 8));
    } else if (ok && dataEnd_ > dataStart_ + declaredData_) {
        // The overlay ran past the old end of the last chunk: the sizes grow with it.
        ok =
            WriteLe32At(file_, dataStart_ - 4, static_cast<uint32_t>(dataEnd_ - dataStart_)) &&
            WriteLe32At(file_, riffStart_ + 4, static_cast<uint32_t>(fileLength_ - riffStart_ - 8));
    }
    // Cleared before the commit, so later calls find the file closed.
    file_ = nullptr;
    if (ok && scratch_) ok = CopyScratchToTarget();
    if (!ok) {
        // A failed WriteChunk has already shown its message, so a second one is held back.
        if (!writeFailed_) ReportWriteError();
        temp_->Discard();
        return false;
    }
    if (!dirty_) {
        temp_->Discard(); // nothing changed: the target keeps its bytes and its date
        return true;
    }
    if (!temp_->Commit()) {
        Warn("Error writing output file " + path_ + ": " + temp_->Error());
        return false;
    }
    return true;
}

bool COutputFile::CopyScratchToTarget() {
    // The flush and rewind are needed before reading back what was just written to the same
    // stream.
    if (std::fflush(scratch_) != 0 || std::fseek(scratch_, 0, SEEK_SET) != 0) return false;
    std::vector<unsigned char> buf(1 << 16);
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), scratch_)) > 0)
        if (!temp_->Write(buf.data(), n)) return false;
    return !std::ferror(scratch_);
}

// Drops the borrowed stream before discarding its owner. temp_ is still null when the existing
// file was refused before copying.
void COutputFile::Fail() {
    file_ = nullptr;
    if (temp_) temp_->Discard();
}

// The flag makes later WriteChunk calls return early, so one failure shows one message.
void COutputFile::ReportWriteError() {
    writeFailed_ = true;
    Warn("Error writing output file " + path_ + ": " + std::strerror(errno));
}

} // namespace hx

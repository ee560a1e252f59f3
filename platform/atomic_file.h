// Writes a file so that a crash or a failed write never leaves a half file and never
// destroys what the path stood for:
// - a new or regular target: the bytes go to a temporary file beside the target, which
//   replaces it only when complete and keeps a replaced file's mode (and its owner and
//   group, where we may set them);
// - a symbolic link: the file it leads to is the target, replaced in its own folder (the
//   link stays a link);
// - a target that exists and is not a regular file (a device, a FIFO, a socket): written
//   directly, with no temporary file and no rename;
// - "-": the standard output, written directly;
// - a regular file we may write in a folder where we may not create files: the bytes go to
//   a temporary file in the system's temporary folder and are copied over the target when
//   complete, after a warning (through UserPrompts()) that the write is not atomic.
// Nothing but our own temporary file is ever unlinked, renamed or changed in mode.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace hx {

class AtomicFile {
public:
    explicit AtomicFile(std::string target);
    ~AtomicFile(); // discards the temporary file unless Commit() succeeded
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool Open();                               // creates the temporary file
    bool Write(const void* data, size_t size); // false once any write failed
    // For writers that need seek/tell. A direct target may not seek (see Direct()).
    std::FILE* Stream() { return file_; }
    bool Commit(); // flush, sync, rename over the target (or finish the direct write)
    void Discard();
    const std::string& Error() const { return error_; } // strerror text of the failure
    const std::string& Target() const { return target_; }
    // After Open: true when the bytes go straight to the target (not a regular file, or
    // the standard output); what was written then stays written even when discarded.
    bool Direct() const { return mode_ == Mode::direct; }

private:
    enum class Mode { replace, direct, inPlace };
    bool OpenDirect(const std::string& path);
    bool OpenTemporary(const std::string& folderPattern);
    bool CopyOverTarget();

    std::string target_;
    std::string resolved_; // the file the target stands for, links followed
    std::string temp_;
    std::FILE* file_ = nullptr;
    Mode mode_ = Mode::replace;
    bool failed_ = false;
    std::string error_;
};

// Writes the whole of data to path through an AtomicFile. On failure returns false and
// puts the system's reason in *error when given.
bool WriteFileAtomically(const std::string& path, std::string_view data,
                         std::string* error = nullptr);

// True when both paths name one existing file (the same device and inode), whatever
// links or spellings lead to it.
bool SameFile(const std::string& a, const std::string& b);

} // namespace hx

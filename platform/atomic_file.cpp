#include "platform/atomic_file.h"

#include "platform/prompts.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace hx {
namespace {

constexpr int kMaxLinks = 40; // as the kernel allows in one path

// The file that path stands for: symbolic links followed, each relative one from its own
// folder. A path that does not exist (or a link that leads nowhere) is the path itself.
std::string ResolveLinks(std::string path) {
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string link(size_t(st.st_size > 0 ? st.st_size : 0) + 256, '\0');
        ssize_t n = readlink(path.c_str(), link.data(), link.size());
        if (n < 0) return path;
        link.resize(size_t(n));
        if (link.empty() || link[0] == '/')
            path = link;
        else
            path = (std::filesystem::path(path).parent_path() / link).string();
    }
    return path;
}

bool CannotCreateHere(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

} // namespace

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {}

AtomicFile::~AtomicFile() {
    Discard();
}

bool AtomicFile::OpenDirect(const std::string& path) {
    mode_ = Mode::direct;
    int fd = path == "-" ? dup(STDOUT_FILENO) : open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) file_ = fdopen(fd, "wb");
    if (!file_) {
        error_ = std::strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    failed_ = false;
    return true;
}

// Creates our temporary file from a mkstemp pattern; the file keeps the mode, owner and
// group of the file it will replace, or gets 0644 for a new one.
bool AtomicFile::OpenTemporary(const std::string& pattern) {
    std::string name = pattern;
    int fd = mkstemp(name.data());
    if (fd < 0) {
        error_ = std::strerror(errno);
        return false;
    }
    struct stat st;
    if (stat(resolved_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        // The owner first: a change of owner may clear the set-id bits that the mode sets.
        if (fchown(fd, st.st_uid, st.st_gid) != 0 && fchown(fd, uid_t(-1), st.st_gid) != 0) {
            // Not ours to give away: the new file stays ours.
        }
        fchmod(fd, st.st_mode & 07777);
    } else {
        fchmod(fd, 0644);
    }
    file_ = fdopen(fd, "w+b");
    if (!file_) {
        error_ = std::strerror(errno);
        close(fd);
        unlink(name.c_str());
        return false;
    }
    temp_ = name;
    failed_ = false;
    return true;
}

bool AtomicFile::Open() {
    Discard();
    mode_ = Mode::replace;
    if (target_ == "-") return OpenDirect(target_);
    struct stat st;
    const bool exists = stat(target_.c_str(), &st) == 0;
    // The kernel follows every link on open, the special ones of /proc and /dev/fd too. A
    // folder in the way is not written into: the rename at the end refuses it.
    if (exists && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return OpenDirect(target_);
    resolved_ = ResolveLinks(target_);
    if (exists && S_ISREG(st.st_mode)) {
        if (char* real = realpath(target_.c_str(), nullptr)) {
            resolved_ = real;
            std::free(real);
        }
    }
    if (OpenTemporary(resolved_ + ".tmp-XXXXXX")) return true;
    const int why = errno;
    if (!exists || !CannotCreateHere(why) || access(resolved_.c_str(), W_OK) != 0) return false;
    // The folder is closed to us but the file is not: prepare the bytes elsewhere.
    std::error_code ec;
    const std::filesystem::path scratch = std::filesystem::temp_directory_path(ec);
    if (ec || !OpenTemporary((scratch / "harmolith-XXXXXX").string())) return false;
    mode_ = Mode::inPlace;
    return true;
}

bool AtomicFile::Write(const void* data, size_t size) {
    if (!file_ || failed_) return false;
    if (size && std::fwrite(data, 1, size, file_) != size) {
        failed_ = true;
        error_ = std::strerror(errno);
    }
    return !failed_;
}

// Copies our finished temporary file over the target's bytes, in place.
bool AtomicFile::CopyOverTarget() {
    UserPrompts().Show("Cannot create a file in the folder of " + resolved_ +
                           ": writing it in place, which is not atomic",
                       Icon::Exclamation);
    int out = open(resolved_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
        error_ = std::strerror(errno);
        if (out >= 0) close(out);
        return false;
    }
    char buffer[64 * 1024];
    size_t n;
    bool ok = true;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) {
        for (size_t done = 0; ok && done < n;) {
            ssize_t put = write(out, buffer + done, n - done);
            if (put < 0 && errno == EINTR) continue;
            ok = put > 0;
            if (ok) done += size_t(put);
        }
    }
    ok = ok && !std::ferror(file_) && fsync(out) == 0;
    if (!ok) error_ = std::strerror(errno);
    if (close(out) != 0 && ok) {
        ok = false;
        error_ = std::strerror(errno);
    }
    return ok;
}

bool AtomicFile::Commit() {
    if (!file_ || failed_) {
        Discard();
        return false;
    }
    bool ok = std::fflush(file_) == 0;
    // A device or a pipe may not sync: only files are synced.
    if (ok && mode_ != Mode::direct) ok = fsync(fileno(file_)) == 0;
    if (!ok) error_ = std::strerror(errno);
    if (ok && mode_ == Mode::inPlace) ok = CopyOverTarget();
    if (std::fclose(file_) != 0 && ok) {
        ok = false;
        error_ = std::strerror(errno);
    }
    file_ = nullptr;
    if (ok && mode_ == Mode::replace && std::rename(temp_.c_str(), resolved_.c_str()) != 0) {
        ok = false;
        error_ = std::strerror(errno);
    }
    if (!temp_.empty() && (!ok || mode_ == Mode::inPlace)) unlink(temp_.c_str());
    temp_.clear();
    return ok;
}

void AtomicFile::Discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        unlink(temp_.c_str());
        temp_.clear();
    }
}

bool WriteFileAtomically(const std::string& path, std::string_view data, std::string* error) {
    AtomicFile file(path);
    bool ok = file.Open() && file.Write(data.data(), data.size()) && file.Commit();
    if (!ok && error) *error = file.Error();
    return ok;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace hx

/*
 * Opens files only after checking the type and size of what was really opened, and reads them
 * whole on top of that. ReadWholeFile goes through OpenRegularFile, then checks the size again as
 * it reads. The fault pointer may be null in both; a caller that passes one gets the reason for a
 * failure.
 */
#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hx {
namespace {

std::string SizeText(uint64_t bytes) {
    constexpr uint64_t kGiB = uint64_t(1) << 30;
    // Limits lie just under a round size, so 4294967295 reads as "4 GiB"; up to 8 bytes past the
    // round figure are accepted too.
    if (bytes + 1 >= kGiB && (bytes + 1) % kGiB <= 8)
        return std::to_string((bytes + 1) / kGiB) + " GiB";
    return std::to_string(bytes) + " bytes";
}

} // namespace

std::string FileFaultText(FileFault fault, uint64_t maxBytes) {
    switch (fault) {
    case FileFault::notRegular:
        return "not a regular file";
    case FileFault::tooLarge:
        return "larger than " + SizeText(maxBytes) + ", more than this kind of file can hold";
    default:
        return "";
    }
}

std::FILE* OpenRegularFile(const std::string& path, uint64_t maxBytes, FileFault* fault) {
    FileFault dummy;
    FileFault& why = fault ? *fault : dummy;
    why = FileFault::none;
    // Non-blocking, so that a FIFO without a writer cannot hold the open.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        why = FileFault::open;
        return nullptr;
    }
    struct stat st;
    // Asks about the descriptor, not the path, so the answer holds even if the path is replaced
    // meanwhile.
    const bool known = fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        // A folder says no more than a file that cannot be opened.
        why = known && !S_ISDIR(st.st_mode) ? FileFault::notRegular : FileFault::open;
        close(fd);
        return nullptr;
    }
    if (uint64_t(st.st_size) > maxBytes) {
        why = FileFault::tooLarge;
        close(fd);
        return nullptr;
    }
    // The flag was needed only for the open; later reads are ordinary blocking ones.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = fdopen(fd, "rb");
    // On success the stream owns the descriptor; on failure it must still be closed here.
    if (!f) {
        why = FileFault::open;
        close(fd);
    }
    return f;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, uint64_t maxBytes,
                   FileFault* fault) {
    std::FILE* f = OpenRegularFile(path, maxBytes, fault);
    if (!f) return false;
    bytes.clear();
    char chunk[64 * 1024];
    size_t got;
    // The file may grow while it is read: no more than the limit is taken.
    while (bytes.size() <= maxBytes && (got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.append(chunk, got);
    bool ok = !std::ferror(f);
    if (fault && !ok) *fault = FileFault::read;
    // The loop may run past the limit by up to one chunk, which is how growth is noticed. On this
    // failure bytes keeps what was read.
    if (ok && bytes.size() > maxBytes) {
        if (fault) *fault = FileFault::tooLarge;
        ok = false;
    }
    std::fclose(f);
    return ok;
}

} // namespace hx

/*
 * Finds the folders the program works from and reads the machine's memory figures from /proc.
 * ProgramFolder starts from ExecutableFolder's result unless the environment names a folder, then
 * tests for shared data beside it. Failure is not reported as such: a folder falls back to "." and
 * the memory figures to zero.
 */
#include "platform/system.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hx {
namespace {

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Parent(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string ExecutableFolder() {
    char buf[4096];
    // readlink writes no terminator, so one byte of the buffer is kept back for it.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = '\0';
    return Parent(buf);
}

std::string ProgramFolder() {
    if (const char* dir = std::getenv("HARMOLITH_PROGRAM_DIR"); dir && *dir) return dir;
    std::string exe = ExecutableFolder();
    size_t slash = exe.find_last_of('/');
    std::string last = slash == std::string::npos ? exe : exe.substr(slash + 1);
    // With the executable in /usr/bin, the folder tested is /usr/share/harmolith.
    if (last == "bin") {
        std::string shared = JoinPath(Parent(exe), "share/harmolith");
        if (IsFolder(shared)) return shared;
    }
    return exe;
}

MemoryStatus QueryMemoryStatus() {
    // A fixed buffer and plain reads: the render asks for this between tracks, where it
    // allocates nothing.
    MemoryStatus status;
    char text[4096];
    ssize_t n = -1;
    const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
    }
    // A failed open or read leaves n at -1 and the text empty, so no key is found and the figures
    // stay zero.
    text[n > 0 ? n : 0] = 0;
    auto kilobytes = [&](const char* key) -> uint64_t {
        const char* at = std::strstr(text, key);
        return at ? std::strtoull(at + std::strlen(key), nullptr, 10) : 0;
    };
    status.totalBytes = kilobytes("MemTotal:") * 1024;
    status.availableBytes = kilobytes("MemAvailable:") * 1024;
    // Guards the division against zero and the unsigned subtraction against wrapping; a total of
    // 8000 with 2000 available gives 75.
    if (status.totalBytes > 0 && status.availableBytes <= status.totalBytes)
        status.loadPercent =
            int(100 * (status.totalBytes - status.availableBytes) / status.totalBytes);
    return status;
}

} // namespace hx

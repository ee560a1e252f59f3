#include "platform/system.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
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
    if (last == "bin") {
        std::string shared = JoinPath(Parent(exe), "share/harmolith");
        if (IsFolder(shared)) return shared;
    }
    return exe;
}

MemoryStatus QueryMemoryStatus() {
    MemoryStatus status;
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        uint64_t kb = 0;
        fields >> key >> kb;
        if (key == "MemTotal:") status.totalBytes = kb * 1024;
        if (key == "MemAvailable:") status.availableBytes = kb * 1024;
    }
    if (status.totalBytes > 0 && status.availableBytes <= status.totalBytes)
        status.loadPercent =
            int(100 * (status.totalBytes - status.availableBytes) / status.totalBytes);
    return status;
}

} // namespace hx

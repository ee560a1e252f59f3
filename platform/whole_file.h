// Opening and reading the files the program's readers take: only regular files (a device
// or a FIFO could feed a reader without end, or block it), and none larger than its format
// can address.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace hx {

// The most that a format of 32-bit positions and sizes can address: the patch, layer and
// native sample files (the archive's positions are 32-bit) and the Kurzweil file (32-bit
// offsets).
constexpr uint64_t kMaxFile32 = 0xFFFFFFFFull;

enum class FileFault {
    none,
    open,       // cannot be opened (it does not exist, no permission, a folder, ...)
    notRegular, // a device, FIFO or socket
    tooLarge,   // larger than the format can address
    read,       // a read failed
};

// The reason to add to a reader's own message ("not a regular file", "larger than 4 GiB,
// more than this kind of file can hold" for a limit of maxBytes); "" for the faults whose
// message stands alone.
std::string FileFaultText(FileFault fault, uint64_t maxBytes = kMaxFile32);

// Opens a regular file of at most maxBytes for reading, without blocking on a FIFO. Null
// on failure, with the fault in *fault when given.
std::FILE* OpenRegularFile(const std::string& path, uint64_t maxBytes, FileFault* fault = nullptr);

// Reads such a file whole into bytes; false on failure, with the fault in *fault.
bool ReadWholeFile(const std::string& path, std::string& bytes, uint64_t maxBytes = kMaxFile32,
                   FileFault* fault = nullptr);

} // namespace hx

// Writes a file so that a crash or a failed write never leaves a half file: the bytes go
// to a temporary file beside the target, which replaces the target only when complete.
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
    std::FILE* Stream() { return file_; }      // for writers that need seek/tell
    bool Commit();                             // flush, sync, rename over the target
    void Discard();
    const std::string& Error() const { return error_; } // strerror text of the failure
    const std::string& Target() const { return target_; }

private:
    std::string target_;
    std::string temp_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    std::string error_;
};

// Writes the whole of data to path through an AtomicFile. On failure returns false and
// puts the system's reason in *error when given.
bool WriteFileAtomically(const std::string& path, std::string_view data,
                         std::string* error = nullptr);

} // namespace hx

// A fresh folder under the system's temporary folder, removed with its contents.
#pragma once

#include <string>

namespace hx::test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Whole-file helpers for tests.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// The folder of public MIDI test files beside the project (../shared/corpus/midi), or ""
// when it is absent (as in a user's clone): tests then skip, saying so.
std::string MidiCorpusFolder();

} // namespace hx::test

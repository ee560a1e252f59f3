#include "objects/sample_doc.h"

#include "objects/archive.h"

namespace hx {

// Being filled in: the file readers and marker rules land in the next change.
void CSampleDoc::InitNew() {}
bool CSampleDoc::IsWavPath(const std::string& path) {
    return path.size() >= 4 &&
           (path.substr(path.size() - 4) == ".wav" || path.substr(path.size() - 4) == ".WAV");
}
bool CSampleDoc::Load(const std::string&) {
    return false;
}
bool CSampleDoc::ReadWav(const std::string&) {
    return false;
}
bool CSampleDoc::WriteWav(const std::string&) {
    return false;
}
bool CSampleDoc::ReadNative(const std::string&) {
    return false;
}
bool CSampleDoc::WriteNative(const std::string&) {
    return false;
}
bool CSampleDoc::OpenDocument(const std::string&) {
    return false;
}
bool CSampleDoc::SaveDocument(const std::string&) {
    return false;
}
bool CSampleDoc::Reopen() {
    return false;
}
void CSampleDoc::Serialize(CObjectArchive&) {}
void CSampleDoc::ClampMarkersToAudio() {}
void CSampleDoc::SetAudio(std::vector<int16_t>, uint32_t, uint32_t) {}
void CSampleDoc::FreeAudio() {}
bool CSampleDoc::SetPlayStart(uint32_t) {
    return false;
}
bool CSampleDoc::SetPlayStop(uint32_t) {
    return false;
}
bool CSampleDoc::SetLoopStart(uint32_t) {
    return false;
}
bool CSampleDoc::SetLoopEnd(uint32_t) {
    return false;
}
void CSampleDoc::SetPlayRange(uint32_t, uint32_t) {}
void CSampleDoc::SetLoop(uint32_t, uint32_t) {}
void CSampleDoc::SetView(uint32_t, uint32_t) {}
void CSampleDoc::ScrollView(int64_t, int64_t) {}
void CSampleDoc::MoveLoop(int64_t, int64_t) {}
bool CSampleDoc::LoopPitchOffset(int&) {
    return false;
}
void CSampleDoc::WidenPlayRange() {}

} // namespace hx

/*
 * Keeps a bank's patches in one ordered map that the editing calls and the patch file both work
 * on. Saving writes that map out directly, while loading gathers every object the archive yields,
 * settles who owns each one and only then moves the finished set in. Opening and saving by path go
 * through the shared archive document functions, which call back into Serialize for the contents.
 */
#include "objects/patch_doc.h"
#include "objects/archive_document.h"

#include "objects/archive.h"
#include "objects/patch.h"
#include "platform/prompts.h"

#include <unordered_map>
#include <vector>

namespace hx {

// Defined here, where CPatch is complete, because destroying the owned patches needs the full type
// and the header only declares it.
CPatchDoc::CPatchDoc() = default;
CPatchDoc::~CPatchDoc() = default;

CPatch* CPatchDoc::GetPatch(int number, bool wantDefault) {
    if (number >= 0 && number <= 0xFFFF) {
        auto it = patches_.find(uint16_t(number));
        if (it != patches_.end()) return it->second.get();
    }
    if (!wantDefault) return nullptr;
    // Created on the first request and then shared by every number without a patch, so a change
    // made through one such pointer shows for all of them.
    if (!defaultPatch_) defaultPatch_ = std::make_unique<CPatch>();
    return defaultPatch_.get();
}

std::unique_ptr<CPatch> CPatchDoc::SetPatch(int number, std::unique_ptr<CPatch> patch) {
    // A refused patch goes back to the caller, who keeps ownership.
    if (!patch || number < 0 || number > 0xFFFF) return patch;
    std::unique_ptr<CPatch> previous;
    auto it = patches_.find(uint16_t(number));
    // Taken out first, since the assignment below would otherwise delete the old patch.
    if (it != patches_.end()) previous = std::move(it->second);
    patch->number = uint16_t(number);
    patches_[uint16_t(number)] = std::move(patch);
    SetModifiedFlag();
    return previous;
}

void CPatchDoc::RemovePatch(int number) {
    if (number < 0 || number > 0xFFFF) return;
    if (patches_.erase(uint16_t(number))) SetModifiedFlag();
}

void CPatchDoc::Serialize(CObjectArchive& ar) {
    if (ar.IsLoading())
        Load(ar);
    else
        ar.WriteWordMap(patches_);
}

void CPatchDoc::Load(CObjectArchive& ar) {
    patches_.clear();
    // Every patch the file creates stays alive until the whole file is read, since later
    // references may point back to it; a patch listed under a second number is copied.
    std::unordered_map<CPatch*, std::unique_ptr<CPatch>> created;
    std::map<uint16_t, CPatch*> latest;
    ar.ReadWordMap(CPatch::classInfo, [&](uint16_t key, CObject* obj, bool isNew) {
        auto* patch = static_cast<CPatch*>(obj);
        // Only a new object is taken over here; a repeated reference points to one already owned,
        // and a second owner would delete it twice.
        if (isNew) created.emplace(patch, std::unique_ptr<CPatch>(patch));
        // The last entry for a key wins, and a null reference removes an earlier one.
        if (patch)
            latest[key] = patch;
        else
            latest.erase(key);
    });
    std::map<uint16_t, std::unique_ptr<CPatch>> placed; // the document's only when complete
    for (auto& [key, patch] : latest) {
        auto it = created.find(patch);
        // The lowest key gets the object itself and later keys get copies: a patch listed under 3
        // and 9 is moved to 3, then copied for 9.
        if (it != created.end()) {
            placed[key] = std::move(it->second);
            created.erase(it);
        } else {
            ar.ChargeCopy(CopySize(*patch));
            auto copy = std::make_unique<CPatch>();
            copy->Assign(*patch);
            placed[key] = std::move(copy);
        }
        if (key <= 127) placed[key]->number = key;
    }
    patches_ = std::move(placed);
}

bool CPatchDoc::SaveFile(const std::string& path, std::string* error) {
    return SaveArchiveDocument(
        *this, path, [this](CObjectArchive& ar) { Serialize(ar); }, error);
}

bool CPatchDoc::OpenDocument(const std::string& path) {
    if (!OpenArchiveDocument(*this, path, [this](CObjectArchive& ar) { Serialize(ar); }))
        return false;
    return true;
}

bool CPatchDoc::SaveDocument(const std::string& path) {
    return SaveArchiveDocumentOrSay(*this, path, [this](CObjectArchive& ar) { Serialize(ar); });
}

} // namespace hx

// CPatchDoc: the patches of an instrument bank by program number (0 to 127) and the patch
// file that holds them: a word map of CPatch references. A number without a patch can
// yield a shared default patch ("New Patch", no layers) so that it plays nothing.
#pragma once

#include "platform/document.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace hx {

class CObjectArchive;
class CPatch;

class CPatchDoc : public Document {
public:
    CPatchDoc();
    ~CPatchDoc() override;

    // The patch with that number; when there is none, the default patch if wantDefault.
    CPatch* GetPatch(int number, bool wantDefault);
    // Stores patch under number, sets its number and marks modified; returns the patch
    // it replaced, if any.
    std::unique_ptr<CPatch> SetPatch(int number, std::unique_ptr<CPatch> patch);
    void RemovePatch(int number); // nothing happens when there is none
    // Every stored patch, numbers above 127 included, in ascending order.
    const std::map<uint16_t, std::unique_ptr<CPatch>>& Patches() const { return patches_; }

    // The patch file. Loading replaces the contents; it throws CArchiveException on a
    // malformed file. Patches under keys 0 to 127 get their number from the key.
    void Serialize(CObjectArchive& ar);
    // Writes the patch file through a temporary file that replaces path only when it is
    // complete. On success sets the path name and clears the modified flag; on failure
    // leaves any old file as it was and returns false with the reason in *error.
    bool SaveFile(const std::string& path, std::string* error = nullptr);

    // The editor's open and save: the file is read whole; a file that cannot be read shows
    // "Failed to open document.", a malformed one "Unexpected file format." (the document
    // is then left empty); a failed save shows "Failed to save document.".
    bool OpenDocument(const std::string& path);
    bool SaveDocument(const std::string& path);

private:
    void Load(CObjectArchive& ar);

    std::map<uint16_t, std::unique_ptr<CPatch>> patches_;
    std::unique_ptr<CPatch> defaultPatch_;
};

} // namespace hx

/*
 * Copies and serializes a sample reference and owns its loaded audio, which takes no part in
 * either.
 */
#include "objects/sample.h"

#include "objects/sample_doc.h"

namespace hx {

const CRuntimeClass CSample::classInfo{"CSample", 1, &CreateObject<CSample>};

CSample::CSample() = default;
CSample::~CSample() = default;

void CSample::AssignFields(const CSample& other) {
    path = other.path;
    keyTracking = other.keyTracking;
    ignoreKeyUp = other.ignoreKeyUp;
    level = other.level;
}

void CSample::SetDocument(std::unique_ptr<CSampleDoc> doc) {
    document_ = std::move(doc);
}

void CSample::Serialize(CObjectArchive& ar) {
    // Both branches must keep the same field order, as the values carry no labels.
    if (ar.IsLoading()) {
        path = ar.ReadString();
        uint16_t flags = ar.ReadWord();
        keyTracking = (flags & 1u) != 0;
        ignoreKeyUp = (flags & 2u) != 0;
        level = ar.ReadShort();
    } else {
        ar.WriteString(path);
        ar.WriteWord(uint16_t((keyTracking ? 1u : 0u) | (ignoreKeyUp ? 2u : 0u)));
        // A negative level is stored as its 16-bit pattern, -6 as 0xFFFA, and ReadShort brings the
        // sign back.
        ar.WriteWord(uint16_t(level));
    }
}

} // namespace hx

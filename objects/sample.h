// CSample: a layer document's reference to one sample file, with the playing flags and
// level that go with it, and the sample's audio while the document's cache holds it.
//
// File fields (class "CSample", schema 1): path (string); flags (word: bit 0 key tracking,
// bit 1 ignore key-up; other bits ignored on reading); level (word, signed). The name is
// the key under which the layer document holds the sample and is not stored here.
#pragma once

#include "objects/archive.h"

#include <memory>
#include <string>

namespace hx {

class CSampleDoc;

class CSample : public CObject {
public:
    static const CRuntimeClass classInfo;
    const CRuntimeClass& GetRuntimeClass() const override { return classInfo; }

    CSample();
    ~CSample() override;
    void Serialize(CObjectArchive& ar) override;

    // Copies path, flags and level (not the name or the loaded audio).
    void AssignFields(const CSample& other);

    std::string name;         // set by the layer document
    std::string path;         // as stored; see CLayerDoc for how it is opened
    bool keyTracking = true;  // pitch follows the played key
    bool ignoreKeyUp = false; // sounds to the end of its play range whatever the note length
    int level = 0;            // dB

    CSampleDoc* GetDocument() const { return document_.get(); }
    // Deletes the current audio, if any, and takes doc (may be null).
    void SetDocument(std::unique_ptr<CSampleDoc> doc);

private:
    std::unique_ptr<CSampleDoc> document_;
};

} // namespace hx

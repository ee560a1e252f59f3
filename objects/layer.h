// CLayer: a map from MIDI key numbers to samples, with a level, a transposition, a key-up
// flag and a comment. The samples belong to the layer document, not to the layer.
//
// File fields (class "CLayer", schema 1): level, transpose (words, signed); ignore key-up
// (word, 0 or 1); comment (string); key map (word map of CSample references). Samples
// that a file creates inside a key map (rather than referring back to the document's
// samples) are kept by the layer until the document takes them over.
#pragma once

#include "objects/archive.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hx {

class CSample;

class CLayer : public CObject {
public:
    static const CRuntimeClass classInfo;
    const CRuntimeClass& GetRuntimeClass() const override { return classInfo; }

    CLayer();
    ~CLayer() override;
    void Serialize(CObjectArchive& ar) override;

    // True and the sample when the key is mapped, else false and null.
    bool Lookup(int key, CSample*& sample) const;
    void Map(int key, CSample* sample); // sample null unmaps
    void Unmap(int key);
    // Copies level, transpose, key-up flag, comment and every key-map entry (the samples
    // are shared).
    void Assign(const CLayer& other);
    void Clear(); // level 0, transpose 0, no key-up, empty map and comment

    int level = 0;     // dB
    int transpose = 0; // semitones added to the key for key-tracking samples
    bool ignoreKeyUp = false;
    std::string comment;
    std::map<uint16_t, CSample*> keyMap;

    // Samples created by a file inside this layer's key map; the document takes them.
    std::vector<std::unique_ptr<CSample>> TakeLoadedSamples();

private:
    std::vector<std::unique_ptr<CSample>> loadedSamples_;
};

} // namespace hx

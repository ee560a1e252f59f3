/*
 * Keeps a table from 16-bit key numbers to sample pointers it does not own, plus a few settings,
 * and streams both. Lookup, Map and Unmap accept keys 0 to 65535 and ignore or refuse others. When
 * loading, Serialize splits ownership from mapping: samples the archive has just created go to
 * loadedSamples_, while keyMap holds bare pointers. A loader must therefore call TakeLoadedSamples
 * before the layer is destroyed if other layers may share those samples.
 */
#include "objects/layer.h"

#include "objects/sample.h"

namespace hx {

const CRuntimeClass CLayer::classInfo{"CLayer", 1, &CreateObject<CLayer>};

CLayer::CLayer() = default;
CLayer::~CLayer() = default;

bool CLayer::Lookup(int key, CSample*& sample) const {
    sample = nullptr;
    // The range test must precede the cast, or key 65536 would wrap to key 0.
    if (key < 0 || key > 0xFFFF) return false;
    auto it = keyMap.find(uint16_t(key));
    if (it == keyMap.end()) return false;
    sample = it->second;
    return true;
}

void CLayer::Map(int key, CSample* sample) {
    if (key < 0 || key > 0xFFFF) return;
    if (sample)
        keyMap[uint16_t(key)] = sample;
    else
        keyMap.erase(uint16_t(key));
}

void CLayer::Unmap(int key) {
    Map(key, nullptr);
}

void CLayer::Assign(const CLayer& other) {
    if (this == &other) return;
    level = other.level;
    transpose = other.transpose;
    ignoreKeyUp = other.ignoreKeyUp;
    comment = other.comment;
    keyMap = other.keyMap;
}

void CLayer::Clear() {
    level = 0;
    transpose = 0;
    ignoreKeyUp = false;
    comment.clear();
    keyMap.clear();
}

std::vector<std::unique_ptr<CSample>> CLayer::TakeLoadedSamples() {
    return std::move(loadedSamples_);
}

void CLayer::Serialize(CObjectArchive& ar) {
    if (ar.IsLoading()) {
        level = ar.ReadShort();
        transpose = ar.ReadShort();
        ignoreKeyUp = ar.ReadWord() != 0;
        comment = ar.ReadString();
        keyMap.clear();
        ar.ReadWordMap(CSample::classInfo, [this](uint16_t key, CObject* obj, bool isNew) {
            auto* sample = static_cast<CSample*>(obj);
            // Ownership is recorded before mapping, so a new sample stays alive even if a later
            // entry remaps its key.
            if (isNew) loadedSamples_.emplace_back(sample);
            if (sample)
                keyMap[key] = sample;
            else
                keyMap.erase(key);
        });
    } else {
        ar.WriteWord(uint16_t(level));
        ar.WriteWord(uint16_t(transpose));
        ar.WriteWord(ignoreKeyUp ? 1 : 0);
        ar.WriteString(comment);
        ar.WriteWordMap(keyMap);
    }
}

} // namespace hx

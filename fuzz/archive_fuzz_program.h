// A small program in the archive encoding, shared by the archive fuzz target and its seed
// writer: a count of steps, each a word op code followed by what that op reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "objects/archive.h"

namespace hx::fuzz {

// A node: a word, a string, a dword array and a child node (owned when it was new).
class CFuzzNode : public CObject {
public:
    static const CRuntimeClass classInfo;
    ~CFuzzNode() override {
        if (ownsChild) delete child;
    }
    const CRuntimeClass& GetRuntimeClass() const override { return classInfo; }
    void Serialize(CObjectArchive& ar) override {
        if (ar.IsStoring()) {
            ar.WriteWord(value);
            ar.WriteString(name);
            ar.WriteDwordArray(dwords);
            ar.WriteObject(child);
            return;
        }
        value = ar.ReadWord();
        name = ar.ReadString();
        dwords = ar.ReadDwordArray();
        bool isNew = false;
        child = ar.ReadObject<CFuzzNode>(&isNew);
        ownsChild = isNew;
    }

    uint16_t value = 0;
    std::string name;
    std::vector<uint32_t> dwords;
    CFuzzNode* child = nullptr;
    bool ownsChild = false;
};
inline const CRuntimeClass CFuzzNode::classInfo{"CFuzzNode", 1, &CreateObject<CFuzzNode>};

// A leaf of another class and schema.
class CFuzzLeaf : public CObject {
public:
    static const CRuntimeClass classInfo;
    const CRuntimeClass& GetRuntimeClass() const override { return classInfo; }
    void Serialize(CObjectArchive& ar) override {
        if (ar.IsStoring())
            ar.WriteDword(value);
        else
            value = ar.ReadDword();
    }
    uint32_t value = 0;
};
inline const CRuntimeClass CFuzzLeaf::classInfo{"CFuzzLeaf", 2, &CreateObject<CFuzzLeaf>};

enum FuzzOp : uint16_t {
    opWord,
    opDword,
    opDouble,
    opString,
    opCount,
    opNode, // object reference to a CFuzzNode
    opLeaf, // object reference to a CFuzzLeaf
    opDwordArray,
    opSequence,  // object sequence of nodes
    opWordMap,   // word map of leaves
    opStringMap, // string map of nodes
    opCountOfOps,
};

} // namespace hx::fuzz

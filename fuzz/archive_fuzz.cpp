// Fuzzes the object archive reader with a program of every kind of value, reference and
// collection (see archive_fuzz_program.h). Every object read is owned exactly once and
// deleted; what was read is written again and must read back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive_fuzz_program.h"

namespace {

using namespace hx;
using namespace hx::fuzz;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// Runs the program; objects that were new in the stream go to owned, every object reference
// (new or not) to refs, in stream order.
void Run(CObjectArchive& ar, std::vector<std::unique_ptr<CObject>>& owned,
         std::vector<const CObject*>& refs) {
    const auto keep = [&](CObject* obj, bool isNew) {
        if (isNew) owned.emplace_back(obj);
        refs.push_back(obj);
    };
    const uint32_t steps = ar.ReadCount();
    for (uint32_t i = 0; i < steps; ++i) {
        bool isNew = false;
        switch (ar.ReadWord() % opCountOfOps) {
        case opWord:
            ar.ReadWord();
            break;
        case opDword:
            ar.ReadDword();
            break;
        case opDouble:
            ar.ReadDouble();
            break;
        case opString:
            ar.ReadString();
            break;
        case opCount:
            ar.ReadCount();
            break;
        case opNode: {
            CObject* obj = ar.ReadObject(CFuzzNode::classInfo, &isNew);
            keep(obj, isNew);
            break;
        }
        case opLeaf: {
            CObject* obj = ar.ReadObject(CFuzzLeaf::classInfo, &isNew);
            keep(obj, isNew);
            break;
        }
        case opDwordArray:
            ar.ReadDwordArray();
            break;
        case opSequence:
            ar.ReadObjectSequence(CFuzzNode::classInfo, keep);
            break;
        case opWordMap:
            ar.ReadWordMap(CFuzzLeaf::classInfo,
                           [&](uint16_t, CObject* obj, bool n) { keep(obj, n); });
            break;
        case opStringMap:
            ar.ReadStringMap(CFuzzNode::classInfo,
                             [&](std::string, CObject* obj, bool n) { keep(obj, n); });
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view image(reinterpret_cast<const char*>(data), size);
    std::vector<std::unique_ptr<CObject>> owned;
    std::vector<const CObject*> refs;
    try {
        CObjectArchive ar(image);
        Run(ar, owned, refs);
    } catch (const CArchiveException&) {
        return 0;
    }
    // Write every reference again as one node-or-leaf program and read it back.
    std::string written;
    {
        CObjectArchive ar(&written);
        ar.WriteCount(static_cast<uint32_t>(refs.size()));
        for (const CObject* obj : refs) {
            const bool leaf = obj && &obj->GetRuntimeClass() == &CFuzzLeaf::classInfo;
            ar.WriteWord(leaf ? opLeaf : opNode);
            ar.WriteObject(obj);
        }
        ar.Close();
    }
    std::vector<std::unique_ptr<CObject>> owned2;
    std::vector<const CObject*> refs2;
    try {
        CObjectArchive ar(written);
        Run(ar, owned2, refs2);
        Check(ar.Remaining() == 0);
    } catch (const CArchiveException&) {
        Check(false);
    }
    Check(refs2.size() == refs.size());
    for (size_t i = 0; i < refs.size(); ++i)
        Check((refs[i] == nullptr) == (refs2[i] == nullptr));
    return 0;
}

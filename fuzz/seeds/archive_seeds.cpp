// Seeds for the object archive fuzz target: programs of every op, written with the archive
// writer (see ../archive_fuzz_program.h).
#include <map>
#include <string>
#include <vector>

#include "../archive_fuzz_program.h"
#include "seeds.h"

namespace {

using namespace hx;
using namespace hx::fuzz;

void WriteArchiveSeeds(const std::string& folder) {
    CFuzzNode leafless;
    leafless.value = 3;
    leafless.name = std::string(300, 'n'); // a word string prefix
    leafless.dwords = {1, 2, 3};
    CFuzzNode parent;
    parent.value = 1;
    parent.name = "parent";
    // This points at a stack object, so ownsChild must stay false, or the destructor would delete
    // it.
    parent.child = &leafless;
    CFuzzLeaf leaf;
    leaf.value = 77;
    CFuzzLeaf other;
    other.value = 78;

    std::string all;
    {
        CObjectArchive ar(&all);
        // One step for each of the 11 ops plus a second opNode at the end for the null reference,
        // 12 in all. A step added below must be counted here too.
        ar.WriteCount(opCountOfOps + 1);
        ar.WriteWord(opWord);
        ar.WriteWord(0xBEEF);
        ar.WriteWord(opDword);
        ar.WriteDword(0xDEADBEEF);
        ar.WriteWord(opDouble);
        ar.WriteDouble(440.0);
        ar.WriteWord(opString);
        ar.WriteString("Pno");
        ar.WriteWord(opCount);
        // 70000 does not fit in 16 bits, so this count needs more than a word.
        ar.WriteCount(70000);
        ar.WriteWord(opNode);
        // Serialize follows child, so this writes leafless as well; the sequence and the string
        // map below then name nodes the archive has already met.
        ar.WriteObject(&parent);
        ar.WriteWord(opLeaf);
        ar.WriteObject(&leaf);
        ar.WriteWord(opDwordArray);
        ar.WriteDwordArray(std::vector<uint32_t>{5, 6});
        ar.WriteWord(opSequence);
        ar.WriteObjectSequence(std::vector<CFuzzNode*>{&leafless, nullptr, &parent});
        ar.WriteWord(opWordMap);
        ar.WriteWordMap(std::map<uint16_t, CFuzzLeaf*>{{60, &leaf}, {61, &other}});
        ar.WriteWord(opStringMap);
        ar.WriteStringMap(std::map<std::string, CFuzzNode*>{{"Main", &parent}});
        ar.WriteWord(opNode);
        ar.WriteObject(nullptr);
        ar.Close();
    }
    WriteSeed(folder, "every_op.arc", all);

    // The 16-bit string form, which the writer never produces.
    std::string wide;
    {
        CObjectArchive ar(&wide);
        ar.WriteCount(1);
        ar.WriteWord(opString);
        // Only the count and the op code go through the archive. The operand is appended by hand
        // after Close, so that it lands right behind the op code.
        ar.Close();
    }
    // The length 8 is given because the literal holds zero bytes, where the constructor without it
    // would stop: three marker bytes, the count 2, then two bytes for each letter.
    wide += std::string("\xFF\xFE\xFF\x02H\0i\0", 8);
    WriteSeed(folder, "wide_string.arc", wide);

    // A longer program (above 4 KB): a long array, a long string and a long sequence of the
    // same objects.
    std::string longer;
    {
        std::vector<uint32_t> dwords(900);
        // The cast keeps the low 32 bits, so the values jump about: index 1 gives 2654435761 and
        // index 2 gives 1013904226.
        for (size_t i = 0; i < dwords.size(); ++i)
            dwords[i] = uint32_t(i * 2654435761u);
        std::vector<CFuzzNode*> nodes;
        for (int i = 0; i < 200; ++i)
            nodes.push_back(i % 3 ? &parent : &leafless);
        CObjectArchive ar(&longer);
        ar.WriteCount(4);
        ar.WriteWord(opDwordArray);
        ar.WriteDwordArray(dwords);
        ar.WriteWord(opString);
        ar.WriteString(std::string(600, 's'));
        ar.WriteWord(opSequence);
        ar.WriteObjectSequence(nodes);
        ar.WriteWord(opLeaf);
        ar.WriteObject(&leaf);
        ar.Close();
    }
    WriteSeed(folder, "long_program.arc", longer);
}

hx::fuzz::SeedRegistrar reg("archive", &WriteArchiveSeeds);

} // namespace

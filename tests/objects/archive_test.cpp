/*
 * Checks the archive format in both directions: values, strings, counts, object references and
 * collections are stored into a string, compared with bytes written out by hand, and loaded again.
 * Two small classes serve as the objects, and one of them counts its live instances so that leaks
 * and double deletes show. Classes and objects draw their indexes from one sequence that starts at
 * 1 and follows the order in the stream, so the expected bytes depend on the order of the writes.
 * When loading, whoever receives an object with isNew set owns it, while a back-reference gives a
 * pointer that belongs to someone else. The last tests use real files in a temporary folder.
 */
#include "objects/archive.h"
#include "platform/whole_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "temp_folder.h"

namespace hx {
namespace {

// A tiny serializable class: a word and an optional child of its own class, which it owns
// when the child was new in the stream.
class CTestNode : public CObject {
public:
    static const CRuntimeClass classInfo;
    // Constructed minus destroyed nodes. Tests compare it with a value taken beforehand, not with
    // 0, because nodes on the stack count as well.
    static int live;
    CTestNode() { ++live; }
    explicit CTestNode(uint16_t v) : value(v) { ++live; }
    ~CTestNode() override {
        --live;
        // A child that came as a back-reference was handed out earlier and has its owner there;
        // deleting it here too would free it twice.
        if (ownsChild) delete child;
    }
    const CRuntimeClass& GetRuntimeClass() const override { return classInfo; }
    void Serialize(CObjectArchive& ar) override {
        if (ar.IsStoring()) {
            // The load branch must read in this same order. A node without a child takes four
            // bytes after its tag: the value and a zero word for null.
            ar.WriteWord(value);
            ar.WriteObject(child);
        } else {
            value = ar.ReadWord();
            bool isNew = false;
            // This recurses: the child's own Serialize reads its child in turn, until a null or a
            // back-reference ends the chain. If the call throws, child is still null and ownsChild
            // false, so the destructor has nothing to delete here.
            child = ar.ReadObject<CTestNode>(&isNew);
            ownsChild = isNew;
        }
    }
    uint16_t value = 0;
    CTestNode* child = nullptr;
    bool ownsChild = false;
};
// The name and the schema both appear in the stream, so changing either one means changing
// kNodeClass. The function pointer is what creates an empty node when a tag calls for a new one.
const CRuntimeClass CTestNode::classInfo{"CTestNode", 1, &CreateObject<CTestNode>};
int CTestNode::live = 0;

// A second class, with one dword and schema 2.
class CTestLeaf : public CObject {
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
const CRuntimeClass CTestLeaf::classInfo{"CTestLeaf", 2, &CreateObject<CTestLeaf>};

// Takes int so that values such as 0xFF and character literals can be mixed in one list. Each is
// cut to one byte and appended singly, which keeps zero bytes.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// A plain literal among the parts ends at its first zero byte when it becomes a std::string, so
// parts with zeros go through Bytes.
std::string Cat(std::initializer_list<std::string> parts) {
    std::string s;
    for (const auto& p : parts)
        s += p;
    return s;
}

// The class description of CTestNode: new-class tag, schema 1, name.
const std::string kNodeClass = Cat({Bytes({0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00}), "CTestNode"});
// Same layout with schema 2. The word 0x0009 is the length of the name, which is nine characters
// for both classes.
const std::string kLeafClass = Cat({Bytes({0xFF, 0xFF, 0x02, 0x00, 0x09, 0x00}), "CTestLeaf"});

// Runs write on an archive that stores into a local string, and returns that string after Close()
// has reported success.
template <class F> std::string Store(F&& write) {
    std::string out;
    CObjectArchive ar(&out);
    write(ar);
    EXPECT_TRUE(ar.Close());
    return out;
}

// The cause of the failure of read over image, or -1 when it does not fail.
template <class F> int FailureOf(const std::string& image, F&& read) {
    // Other exception types are not caught, so a std::bad_alloc, for instance, would escape and
    // fail the test instead of passing as a cause.
    CObjectArchive ar(image);
    try {
        read(ar);
    } catch (const CArchiveException& e) {
        return e.GetCause();
    }
    return -1;
}

TEST(Archive, PrimitivesAreLittleEndianWithoutPadding) {
    const std::string bytes = Store([](CObjectArchive& ar) {
        ar.WriteWord(0xFFFD); // -3 read back signed
        ar.WriteDword(0x12345678);
        ar.WriteDouble(440.0);
    });
    // 2 + 4 + 8 bytes with nothing between them. 440.0 is 0x407B800000000000, so its bytes are
    // five zeros and then 80 7B 40.
    EXPECT_EQ(bytes, Bytes({0xFD, 0xFF, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0, 0, 0x80, 0x7B, 0x40}));
    CObjectArchive ar(bytes);
    EXPECT_TRUE(ar.IsLoading());
    EXPECT_EQ(ar.ReadShort(), -3);
    EXPECT_EQ(ar.ReadDword(), 0x12345678u);
    EXPECT_EQ(ar.ReadDouble(), 440.0);
    EXPECT_EQ(ar.Remaining(), 0u);
}

// One byte holds lengths up to 254, because 0xFF announces a word. That word stops at 0xFFFD:
// 0xFFFE marks 16-bit text and 0xFFFF announces a dword. So 65534 would fit a word but takes the
// dword form, and 70000 is stored as 0x00011170.
TEST(Archive, StringPrefixesAreTheShortestForm) {
    struct Case {
        size_t length;
        std::string prefix;
    } cases[] = {
        {0, Bytes({0x00})},
        {3, Bytes({0x03})},
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF, 0xFF, 0x00})},
        {65533, Bytes({0xFF, 0xFD, 0xFF})},
        {65534, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {70000, Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'x');
        // The last character differs, so that a text shifted against its prefix shows. Length 0 is
        // left out because the index would wrap around.
        if (c.length) text[c.length - 1] = 'z';
        const std::string bytes = Store([&](CObjectArchive& ar) { ar.WriteString(text); });
        EXPECT_EQ(bytes, c.prefix + text);
        CObjectArchive ar(bytes);
        EXPECT_EQ(ar.ReadString(), text);
        EXPECT_EQ(ar.Remaining(), 0u);
    }
}

// FF FE FF marks 16-bit text, and an ordinary length prefix follows it. That length counts 16-bit
// units, not bytes: 04 stands for eight bytes. In the second row four units give three characters,
// since the surrogate pair D83D DE00 becomes a single question mark.
TEST(Archive, ReadsSixteenBitStringsAsEightBitText) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"short prefix, Latin-1 and the euro sign",
         Bytes({0xFF, 0xFE, 0xFF, 0x04, 'H', 0, 0xE9, 0, 0xAC, 0x20, '!', 0}), "H\xE9\x80!"},
        {"no 8-bit form and a surrogate pair",
         Bytes({0xFF, 0xFE, 0xFF, 0x04, 0x2E, 0x6F, 0x3D, 0xD8, 0x00, 0xDE, 'a', 0}), "??a"},
        {"word second prefix", Cat({Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0x00, 0x01})}), ""},
        {"empty", Bytes({0xFF, 0xFE, 0xFF, 0x00}), ""},
    };
    // 256 wide characters 'w' behind the word prefix.
    for (int i = 0; i < 256; ++i)
        cases[2].bytes += Bytes({'w', 0});
    // Index 2 is the row with the word prefix, whose 0x0100 announces 256 units. A row inserted
    // above it would make this code extend the wrong one.
    cases[2].text = std::string(256, 'w');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CObjectArchive ar(c.bytes);
        EXPECT_EQ(ar.ReadString(), c.text);
        EXPECT_EQ(ar.Remaining(), 0u);
    }
}

// 65535 is itself the mark for a following dword, so it cannot be stored as a plain word and takes
// six bytes. 65534 is the largest count in two bytes.
TEST(Archive, CountsBelowFFFFAreWords) {
    struct Case {
        uint32_t count;
        std::string bytes;
    } cases[] = {
        {0, Bytes({0x00, 0x00})},
        {65534, Bytes({0xFE, 0xFF})},
        {65535, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {0x12345678, Bytes({0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(Store([&](CObjectArchive& ar) { ar.WriteCount(c.count); }), c.bytes);
        CObjectArchive ar(c.bytes);
        EXPECT_EQ(ar.ReadCount(), c.count);
    }
}

TEST(Archive, ObjectReferencesNameTheClassOnceAndShareObjects) {
    CTestNode shared(7);
    CTestNode parent(5);
    parent.child = &shared;
    CTestNode other(9);
    const std::string bytes = Store([&](CObjectArchive& ar) {
        ar.WriteObject(nullptr);
        ar.WriteObject(&parent); // class 1, parent 2, shared 3 inside it
        ar.WriteObject(&shared); // back-reference
        ar.WriteObject(&other);  // second class occurrence: 0x8001
    });
    // Piece by piece: null; the class description and value 5; 0x8001 for class 1 again, value 7
    // and no child; 3 for the shared node; 0x8001, value 9 and no child. Null takes no index, so
    // the parent is still object 2.
    EXPECT_EQ(bytes, Cat({Bytes({0x00, 0x00}), kNodeClass, Bytes({0x05, 0x00}),
                          Bytes({0x01, 0x80, 0x07, 0x00, 0x00, 0x00}), Bytes({0x03, 0x00}),
                          Bytes({0x01, 0x80, 0x09, 0x00, 0x00, 0x00})}));

    // Three nodes on the stack are already counted. The inner block ends before the second look at
    // live, so that the loaded nodes are gone by then.
    const int before = CTestNode::live;
    {
        CObjectArchive ar(bytes);
        bool isNew = true;
        EXPECT_EQ(ar.ReadObject<CTestNode>(&isNew), nullptr);
        EXPECT_FALSE(isNew);
        std::unique_ptr<CTestNode> p(ar.ReadObject<CTestNode>(&isNew));
        EXPECT_TRUE(isNew);
        ASSERT_NE(p->child, nullptr);
        EXPECT_EQ(p->value, 5);
        EXPECT_EQ(p->child->value, 7);
        // This pointer must not go into a unique_ptr: p owns the node through its ownsChild flag
        // and deletes it.
        CTestNode* again = ar.ReadObject<CTestNode>(&isNew);
        EXPECT_FALSE(isNew);
        EXPECT_EQ(again, p->child); // one shared instance, not a copy
        std::unique_ptr<CTestNode> o(ar.ReadObject<CTestNode>(&isNew));
        EXPECT_TRUE(isNew);
        EXPECT_EQ(o->value, 9);
        EXPECT_EQ(ar.Remaining(), 0u);
    }
    EXPECT_EQ(CTestNode::live, before);
}

// count distinct nodes with values 1..count, written as one object sequence.
std::vector<std::unique_ptr<CTestNode>> Nodes(int count) {
    std::vector<std::unique_ptr<CTestNode>> nodes;
    for (int i = 1; i <= count; ++i)
        nodes.push_back(std::make_unique<CTestNode>(uint16_t(i)));
    return nodes;
}

// Reads a sequence of new nodes, then runs more on the same archive.
template <class F>
void ReadNodes(CObjectArchive& ar, std::vector<std::unique_ptr<CObject>>& kept, F&& more) {
    // Takes each node over as it arrives. A failed ASSERT leaves just this lambda, not the test,
    // so the caller checks the size of kept again. The indexes given out here belong to ar, which
    // is why more has to go on with the same archive.
    ar.ReadObjectSequence(CTestNode::classInfo, [&](CObject* obj, bool isNew) {
        ASSERT_TRUE(isNew);
        kept.emplace_back(obj);
    });
    more();
}

// A word tag has 15 bits for the index and its top bit for a class. 0x7FFF is the escape: a dword
// follows, again with the top bit for a class. Index 32766 fits as 0x7FFE for an object and 0xFFFE
// for a class, while class 32767 as a word would be 0xFFFF, the new-class tag. With 32765 nodes,
// the last one is object 32766.
TEST(Archive, IndexesFromFFFFUpUseTheEscape) {
    // Class CTestNode is index 1, so node n is index n + 1.
    struct Case {
        const char* what;
        int nodes; // CTestNode objects before the reference
        bool leaf; // reference a second CTestLeaf (class indexed after the nodes)
        std::string tag;
    } cases[] = {
        {"object 32766 fits a word", 32765, false, Bytes({0xFE, 0x7F})},
        {"object 32767 takes the escape", 32766, false,
         Bytes({0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x00})},
        {"class 32766 fits a word", 32764, true, Bytes({0xFE, 0xFF})},
        {"class 32767 takes the escape", 32765, true, Bytes({0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x80})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto nodes = Nodes(c.nodes);
        CTestLeaf first, second;
        second.value = 0xABCD;
        const std::string bytes = Store([&](CObjectArchive& ar) {
            ar.WriteObjectSequence(nodes);
            if (c.leaf) {
                ar.WriteObject(&first); // the class gets index nodes + 2
                ar.WriteObject(&second);
            } else {
                ar.WriteObject(nodes.back().get());
            }
        });
        // The tested tag is the last thing written for a node. For a leaf its value, 0xABCD as a
        // dword, comes after the tag, so four more bytes belong to the tail.
        const std::string tail = c.leaf ? c.tag + Bytes({0xCD, 0xAB, 0, 0}) : c.tag;
        ASSERT_GE(bytes.size(), tail.size());
        EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);

        CObjectArchive ar(bytes);
        std::vector<std::unique_ptr<CObject>> kept;
        ReadNodes(ar, kept, [&] {
            ASSERT_EQ(kept.size(), size_t(c.nodes));
            if (c.leaf) {
                bool isNew = false;
                std::unique_ptr<CTestLeaf> a(ar.ReadObject<CTestLeaf>(&isNew));
                std::unique_ptr<CTestLeaf> b(ar.ReadObject<CTestLeaf>(&isNew));
                EXPECT_TRUE(isNew);
                EXPECT_EQ(b->value, 0xABCDu);
            } else {
                // A back-reference has to give the very object from the sequence. kept owns it
                // already, so the result is not wrapped.
                EXPECT_EQ(ar.ReadObject<CTestNode>(), kept.back().get());
            }
            EXPECT_EQ(ar.Remaining(), 0u);
        });
    }
}

TEST(Archive, NestedObjectsTakeIndexesAfterTheirOwner) {
    // Node 2 holds node 3, which holds node 4; a back-reference to 4 reaches the deepest.
    const std::string bytes = Cat({kNodeClass, Bytes({0x01, 0x00, 0x01, 0x80, 0x02, 0x00, 0x01,
                                                      0x80, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00})});
    // An object needs its index before its fields are read. If it got one afterwards, the deepest
    // node would be 2 and the top node 4, and the final reference would reach the wrong end of the
    // chain.
    CObjectArchive ar(bytes);
    std::unique_ptr<CTestNode> top(ar.ReadObject<CTestNode>());
    ASSERT_TRUE(top && top->child && top->child->child);
    EXPECT_EQ(top->child->child->value, 3);
    EXPECT_EQ(ar.ReadObject<CTestNode>(), top->child->child);
}

// Input that ends early gives endOfFile, except inside a class name, where it gives badClass.
// Index 0 is valid just as the null object, so the class tag 0x8000 is refused. Classes and
// objects share their numbers but may not stand in for each other: after one node, 1 is a class
// and 2 an object.
TEST(Archive, MalformedReferencesFailWithTheirCause) {
    using E = CArchiveException;
    const std::string node = Cat({kNodeClass, Bytes({0x01, 0x00, 0x00, 0x00})}); // object 2
    const std::string long64 = Cat({Bytes({0xFF, 0xFF, 1, 0, 64, 0}), std::string(64, 'C')});
    const std::string unknown = Cat({Bytes({0xFF, 0xFF, 1, 0, 8, 0}), "CUnknown"});
    const std::string lower = Cat({Bytes({0xFF, 0xFF, 1, 0, 9, 0}), "ctestnode"});
    const std::string schema0 = Cat({Bytes({0xFF, 0xFF, 0, 0, 9, 0}), "CTestNode"});
    struct Case {
        const char* what;
        std::string bytes;
        int cause;
    } cases[] = {
        {"empty input", "", E::endOfFile},
        {"tag cut short", Bytes({0x01}), E::endOfFile},
        {"escape dword cut short", Bytes({0xFF, 0x7F, 0x01, 0x00}), E::endOfFile},
        {"schema cut short", Bytes({0xFF, 0xFF, 0x01}), E::endOfFile},
        {"fields cut short", Cat({kNodeClass, Bytes({0x01})}), E::endOfFile},
        {"object index never assigned", Bytes({0x05, 0x00}), E::badIndex},
        {"escaped object index never assigned", Bytes({0xFF, 0x7F, 0x05, 0, 0, 0}), E::badIndex},
        {"class index 0", Bytes({0x00, 0x80}), E::badIndex},
        {"escaped class index 0", Bytes({0xFF, 0x7F, 0, 0, 0, 0x80}), E::badIndex},
        {"class index never assigned", Bytes({0x05, 0x80}), E::badIndex},
        {"back-reference to a class", Cat({node, Bytes({0x01, 0x00})}), E::badIndex},
        {"class tag naming an object", Cat({node, Bytes({0x02, 0x80})}), E::badIndex},
        {"class name of 64 characters", long64, E::badClass},
        {"class name cut short", Cat({Bytes({0xFF, 0xFF, 1, 0, 9, 0}), "CTest"}), E::badClass},
        {"unregistered class", unknown, E::badClass},
        {"class name in other case", lower, E::badClass},
        {"another class than required", Cat({kLeafClass, Bytes({1, 0, 0, 0})}), E::badClass},
        {"schema 0", schema0, E::badSchema},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = CTestNode::live;
        EXPECT_EQ(FailureOf(c.bytes,
                            [](CObjectArchive& ar) {
                                // The first object (if any) is kept by the archive's caller.
                                std::vector<std::unique_ptr<CObject>> kept;
                                // Only an exception ends this loop. Valid objects at the front are
                                // read first, then the bad one. If a bad reference were accepted,
                                // reading would go on to the end of the input and report endOfFile
                                // instead of the expected cause.
                                for (;;) {
                                    bool isNew = false;
                                    CObject* o = ar.ReadObject(CTestNode::classInfo, &isNew);
                                    // Null and back-references come with isNew false, so kept
                                    // never holds an object twice. It is emptied while the
                                    // exception passes through, before live is compared.
                                    if (isNew) kept.emplace_back(o);
                                }
                            }),
                  c.cause);
        EXPECT_EQ(CTestNode::live, before); // nothing leaked, nothing deleted twice
    }
}

TEST(Archive, BackReferenceToAnotherClassIsBadClass) {
    // The leaf is object 2, and the final word refers back to it. The index is valid, so what
    // fails is the check against the requested class, which applies to known objects as well as
    // new ones.
    const std::string bytes = Cat({kLeafClass, Bytes({1, 0, 0, 0, 0x02, 0x00})});
    CObjectArchive ar(bytes);
    std::unique_ptr<CTestLeaf> leaf(ar.ReadObject<CTestLeaf>());
    ASSERT_NE(leaf, nullptr);
    try {
        ar.ReadObject<CTestNode>();
        ADD_FAILURE() << "no failure";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.GetCause(), CArchiveException::badClass);
    }
}

TEST(Archive, NewObjectIsDeletedWhenItsFieldsFail) {
    // Node 2 holds a new node 3 whose child tag is cut short.
    const std::string bytes = Cat({kNodeClass, Bytes({0x01, 0x00, 0x01, 0x80, 0x02, 0x00, 0x00})});
    // Both nodes are unfinished when the input ends, and no caller has received a pointer to
    // either. Each level of ReadObject must delete its own. Node 2 has not been given its child
    // yet, so it does not delete node 3 a second time.
    const int before = CTestNode::live;
    EXPECT_EQ(FailureOf(bytes, [](CObjectArchive& ar) { ar.ReadObject<CTestNode>(); }),
              CArchiveException::endOfFile);
    EXPECT_EQ(CTestNode::live, before);
}

// Each input stops inside the value, after at least one byte of it. The two huge lengths are
// 0x7FFFFFFF with one or two bytes of text behind them. They must be reported as endOfFile too,
// not as a failed allocation, which FailureOf would let through.
TEST(Archive, TruncatedValuesFailWithEndOfFile) {
    using E = CArchiveException;
    struct Case {
        const char* what;
        std::string bytes;
        std::function<void(CObjectArchive&)> read;
    } cases[] = {
        {"word", Bytes({0x01}), [](CObjectArchive& ar) { ar.ReadWord(); }},
        {"dword", Bytes({1, 2, 3}), [](CObjectArchive& ar) { ar.ReadDword(); }},
        {"double", Bytes({1, 2, 3, 4, 5, 6, 7}), [](CObjectArchive& ar) { ar.ReadDouble(); }},
        {"string prefix", Bytes({0xFF, 0x00}), [](CObjectArchive& ar) { ar.ReadString(); }},
        {"long string prefix", Bytes({0xFF, 0xFF, 0xFF, 0x01}),
         [](CObjectArchive& ar) { ar.ReadString(); }},
        {"string text", Bytes({0x03, 'a', 'b'}), [](CObjectArchive& ar) { ar.ReadString(); }},
        {"string longer than any file", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}),
         [](CObjectArchive& ar) { ar.ReadString(); }},
        {"16-bit text", Bytes({0xFF, 0xFE, 0xFF, 0x02, 'a', 0, 'b'}),
         [](CObjectArchive& ar) { ar.ReadString(); }},
        {"16-bit text longer than any file",
         Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}),
         [](CObjectArchive& ar) { ar.ReadString(); }},
        {"count", Bytes({0xFF, 0xFF, 0x01}), [](CObjectArchive& ar) { ar.ReadCount(); }},
        {"16-bit values", Bytes({1, 0, 2}),
         [](CObjectArchive& ar) {
             // Two values need four bytes and three are present, so the second is cut in half.
             int16_t v[2];
             ar.ReadWords(v, 2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FailureOf(c.bytes, c.read), E::endOfFile);
    }
}

// Each element takes four bytes: three declared need 12 and 8 are there. The last row declares
// 0x7FFFFFFF elements, which is 8589934588 bytes and more than 32 bits can hold, so the size must
// not wrap to a small number.
TEST(Archive, DwordArrayCutShortFailsAtOnce) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"three declared, two present", Bytes({3, 0, 1, 0, 0, 0, 2, 0, 0, 0})},
        {"last value cut inside", Bytes({2, 0, 1, 0, 0, 0, 2, 0})},
        {"a count no file could hold", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FailureOf(c.bytes, [](CObjectArchive& ar) { ar.ReadDwordArray(); }),
                  CArchiveException::endOfFile);
    }
}

TEST(Archive, CollectionsRoundTripByteForByte) {
    CTestNode a(1), b(2);
    // A null and a repeated node in one sequence, and below it one node under two keys, bring
    // every kind of reference into the collections.
    const std::vector<CTestNode*> sequence{&a, nullptr, &a};
    const std::vector<uint32_t> dwords{1, 0xFFFFFFFF};
    const std::map<uint16_t, CTestNode*> wordMap{{60, &b}, {61, &b}};
    const std::map<std::string, CTestNode*> stringMap{{"Pno", &a}};
    const std::string bytes = Store([&](CObjectArchive& ar) {
        ar.WriteObjectSequence(sequence);
        ar.WriteDwordArray(dwords);
        ar.WriteWordMap(wordMap);
        ar.WriteStringMap(stringMap);
    });
    // The indexes run on from one collection to the next. The class is described once, in the
    // sequence. The map names it as 0x8001, and the string map refers to node a as object 2.
    EXPECT_EQ(bytes, Cat({Bytes({0x03, 0x00}), kNodeClass, Bytes({0x01, 0x00, 0x00, 0x00}),
                          Bytes({0x00, 0x00, 0x02, 0x00}),                                // a: 2
                          Bytes({0x02, 0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),        // dwords
                          Bytes({0x02, 0x00, 60, 0, 0x01, 0x80, 0x02, 0x00, 0x00, 0x00}), // b: 3
                          Bytes({61, 0, 0x03, 0x00}),                                     // b again
                          Bytes({0x01, 0x00, 0x03}), "Pno", Bytes({0x02, 0x00})}));

    CObjectArchive ar(bytes);
    std::vector<std::unique_ptr<CObject>> owned;
    std::vector<CObject*> seq;
    ar.ReadObjectSequence(CTestNode::classInfo, [&](CObject* o, bool isNew) {
        // Null arrives with isNew false, so it enters seq but not owned.
        if (isNew) owned.emplace_back(o);
        seq.push_back(o);
    });
    ASSERT_EQ(seq.size(), 3u);
    EXPECT_EQ(seq[1], nullptr);
    EXPECT_EQ(seq[0], seq[2]);
    EXPECT_EQ(ar.ReadDwordArray(), dwords);
    std::map<uint16_t, CObject*> words;
    ar.ReadWordMap(CTestNode::classInfo, [&](uint16_t key, CObject* o, bool isNew) {
        if (isNew) owned.emplace_back(o);
        words[key] = o;
    });
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[60], words[61]);
    EXPECT_EQ(static_cast<CTestNode*>(words[60])->value, 2);
    std::map<std::string, CObject*> names;
    ar.ReadStringMap(CTestNode::classInfo,
                     [&](std::string key, CObject* o, bool) { names[key] = o; });
    // Node a was already delivered by the sequence, so the string map gives the same pointer and
    // its callback can leave the isNew flag aside.
    EXPECT_EQ(names.at("Pno"), seq[0]);
    // Six elements were delivered, but just a and b were new.
    EXPECT_EQ(owned.size(), 2u);
    EXPECT_EQ(ar.Remaining(), 0u);
}

TEST(Archive, MapReadersDeliverPairsInStreamOrder) {
    // Two pairs for key 5 (nodes 2 and 3): placed by key, the later one stays.
    const std::string bytes =
        Cat({Bytes({0x02, 0x00, 0x05, 0x00}), kNodeClass,
             Bytes({0x0A, 0x00, 0x00, 0x00, 0x05, 0x00, 0x01, 0x80, 0x0B, 0x00, 0x00, 0x00})});
    CObjectArchive ar(bytes);
    std::vector<std::unique_ptr<CObject>> owned;
    std::map<uint16_t, CTestNode*> map;
    ar.ReadWordMap(CTestNode::classInfo, [&](uint16_t key, CObject* o, bool isNew) {
        // Ownership is kept apart from the map. The second pair overwrites the pointer to node 2
        // (value 10) under key 5, and without owned that node would be lost.
        if (isNew) owned.emplace_back(o);
        map[key] = static_cast<CTestNode*>(o);
    });
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map[5]->value, 11);
}

TEST(Archive, EmptyLayerAndPatchFiles) {
    // The readers call back once per element, so with a zero count this must not run.
    const auto fail = [](CObject*, bool) { ADD_FAILURE() << "no element expected"; };
    // Two string maps, one after the other, each no more than a zero count word.
    const std::string layerFile = Bytes({0, 0, 0, 0});
    CObjectArchive layers(layerFile);
    layers.ReadStringMap(CTestNode::classInfo,
                         [&](std::string, CObject* o, bool n) { fail(o, n); });
    layers.ReadStringMap(CTestNode::classInfo,
                         [&](std::string, CObject* o, bool n) { fail(o, n); });
    EXPECT_EQ(layers.Remaining(), 0u);
    const std::string patchFile = Bytes({0, 0});
    CObjectArchive patches(patchFile);
    patches.ReadWordMap(CTestNode::classInfo, [&](uint16_t, CObject* o, bool n) { fail(o, n); });
    EXPECT_EQ(patches.Remaining(), 0u);

    const std::map<std::string, CTestNode*> none;
    EXPECT_EQ(Store([&](CObjectArchive& ar) {
                  ar.WriteStringMap(none);
                  ar.WriteStringMap(none);
              }),
              layerFile);
}

TEST(Archive, RegistryFindsClassesByExactName) {
    // The lookup gives the address of the class's own classInfo, not a copy. Case matters, and an
    // unknown name gives null, so only names known to exist may be dereferenced as in the next
    // line.
    EXPECT_EQ(FindRuntimeClass("CTestNode"), &CTestNode::classInfo);
    EXPECT_EQ(FindRuntimeClass("CTestLeaf")->schema, 2);
    EXPECT_EQ(FindRuntimeClass("CTESTNODE"), nullptr);
    EXPECT_EQ(FindRuntimeClass(""), nullptr);
}

TEST(ArchiveFile, StoreReplacesTheFileOnlyWhenComplete) {
    test::TempFolder dir;
    const std::string path = dir.File("bank.pat");
    test::WriteFile(path, "old");
    CTestNode node(0x4142);
    std::string error;
    ASSERT_TRUE(StoreArchiveFile(
        path, [&](CObjectArchive& ar) { ar.WriteObject(&node); }, &error))
        << error;
    // 0x4142 is stored low byte first, as 42 41, and the zero word after it is the missing child.
    EXPECT_EQ(test::ReadFile(path), Cat({kNodeClass, Bytes({0x42, 0x41, 0x00, 0x00})}));

    // A writer that fails half-way leaves the old file and no temporary file.
    EXPECT_THROW(StoreArchiveFile(path,
                                  [&](CObjectArchive& ar) {
                                      // Something is written before the throw, so the failure
                                      // happens with output already begun. The exception reaches
                                      // the caller and is not turned into a false result.
                                      ar.WriteWord(1);
                                      throw CArchiveException(CArchiveException::badIndex);
                                  }),
                 CArchiveException);
    EXPECT_EQ(test::ReadFile(path), Cat({kNodeClass, Bytes({0x42, 0x41, 0x00, 0x00})}));
    // Counts the entries of the folder. One means that bank.pat is alone there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);

    // A file that cannot be made reports the system's reason.
    EXPECT_FALSE(StoreArchiveFile(
        dir.File("missing/bank.pat"), [](CObjectArchive& ar) { ar.WriteWord(0); }, &error));
    // The folder "missing" does not exist. In contrast to a throwing writer, this gives false and
    // a text in error.
    EXPECT_FALSE(error.empty());
}

TEST(ArchiveFile, LargeOutputGoesThroughTheBuffer) {
    test::TempFolder dir;
    const std::string path = dir.File("big.sam");
    std::vector<int16_t> values(100000);
    // The cast wraps: 4681 * 7 is 32767, and the next value, 32774, becomes -32762. The data thus
    // includes negative values, and its 200000 bytes would show a lost or repeated piece.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = int16_t(i * 7);
    ASSERT_TRUE(StoreArchiveFile(
        path, [&](CObjectArchive& ar) { ar.WriteWords(values.data(), values.size()); }));
    const std::string bytes = test::ReadFile(path);
    ASSERT_EQ(bytes.size(), values.size() * 2);
    CObjectArchive ar(bytes);
    // ReadWords fills memory of the caller, so back must have its full size before the call.
    std::vector<int16_t> back(values.size());
    ar.ReadWords(back.data(), back.size());
    EXPECT_EQ(back, values);
}

TEST(ArchiveFile, ReadWholeFile) {
    test::TempFolder dir;
    std::string bytes;
    EXPECT_FALSE(ReadWholeFile(dir.File("none"), bytes));
    EXPECT_FALSE(ReadWholeFile(dir.Path(), bytes)); // a folder is no file
    // The length is given because a string made from the literal alone would end at the zero byte.
    // The file has to come back with all three bytes.
    test::WriteFile(dir.File("f"), std::string("a\0b", 3));
    ASSERT_TRUE(ReadWholeFile(dir.File("f"), bytes));
    EXPECT_EQ(bytes, std::string("a\0b", 3));
}

} // namespace
} // namespace hx

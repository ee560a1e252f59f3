// The object archive: the byte encoding of patch, layer and native sample files.
// Little-endian words, dwords and doubles; length-prefixed strings; counts; object
// references with class descriptions and back-references; four collections.
//
// Serializable classes derive from CObject and describe themselves with a CRuntimeClass,
// which registers the class by name when it is constructed. A class does this:
//
//   class CSample : public CObject {
//   public:
//       static const CRuntimeClass classInfo;  // defined in sample.cpp:
//       //   const CRuntimeClass CSample::classInfo{"CSample", 1, &CreateObject<CSample>};
//       const CRuntimeClass& GetRuntimeClass() const override { return classInfo; }
//       void Serialize(CObjectArchive& ar) override;  // reads or writes by ar.IsLoading()
//   };
//
// Loading works on the whole file in memory through a bounds-checked cursor; storing
// appends to a std::string or writes (buffered) into an AtomicFile that the caller
// commits. Every fault of the encoding throws CArchiveException.
//
// Ownership when loading: an object returned as new (isNew true) belongs to the caller
// from the moment it is returned; a back-reference returns the earlier object, which
// stays with whoever owns it. When the Serialize of a new object throws, the archive
// deletes that object before the exception passes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace hx {

class AtomicFile;
class CObjectArchive;
class CObject;

class CArchiveException : public std::exception {
public:
    enum Cause { generic, endOfFile, badIndex, badClass, badSchema };
    explicit CArchiveException(Cause cause) : cause_(cause) {}
    Cause GetCause() const { return cause_; }
    const char* what() const noexcept override; // the cause's name, e.g. "endOfFile"

private:
    Cause cause_;
};

// Name, schema number and factory of a serializable class. Constructing one registers it
// (by exact, case-sensitive name) in the process-wide registry; define it at namespace or
// class scope with static storage duration.
struct CRuntimeClass {
    CRuntimeClass(const char* name, uint16_t schema, CObject* (*create)());
    CRuntimeClass(const CRuntimeClass&) = delete;
    CRuntimeClass& operator=(const CRuntimeClass&) = delete;

    const char* className;
    uint16_t schema;
    CObject* (*create)();
};

template <class T> CObject* CreateObject() {
    return new T;
}

// The registered class with exactly this name, or null.
const CRuntimeClass* FindRuntimeClass(std::string_view name);

class CObject {
public:
    virtual ~CObject();
    virtual void Serialize(CObjectArchive& ar) = 0;
    virtual const CRuntimeClass& GetRuntimeClass() const = 0;
};

class CObjectArchive {
public:
    // Loading from a file image (not copied: it must outlive the archive).
    explicit CObjectArchive(std::string_view image);
    // Storing: appends to *sink.
    explicit CObjectArchive(std::string* sink);
    // Storing: writes into an opened AtomicFile; the caller commits it after Close().
    explicit CObjectArchive(AtomicFile& file);
    ~CObjectArchive();
    CObjectArchive(const CObjectArchive&) = delete;
    CObjectArchive& operator=(const CObjectArchive&) = delete;

    bool IsLoading() const { return loading_; }
    bool IsStoring() const { return !loading_; }

    // Primitive values. Readers throw endOfFile when the image ends inside the value.
    void WriteWord(uint16_t w);
    void WriteDword(uint32_t d);
    void WriteDouble(double v);
    void WriteString(std::string_view s); // shortest length prefix, 8-bit characters
    uint16_t ReadWord();
    int16_t ReadShort() { return static_cast<int16_t>(ReadWord()); }
    uint32_t ReadDword();
    int32_t ReadLong() { return static_cast<int32_t>(ReadDword()); }
    double ReadDouble();
    std::string ReadString(); // also reads the 16-bit form (converted to 8-bit text)

    // Runs of 16-bit values (sample audio), little-endian. ReadWords checks that the
    // whole run is in the image before touching dst.
    void WriteWords(const int16_t* src, size_t count);
    void ReadWords(int16_t* dst, size_t count);

    // Loading: bytes left in the image (to check a declared size before allocating).
    size_t Remaining() const { return image_.size() - pos_; }
    size_t Position() const { return pos_; }

    void WriteCount(uint32_t n);
    uint32_t ReadCount();

    // Object references. obj may be null. Serialize is called on a new object (storing
    // never changes the object).
    void WriteObject(const CObject* obj);
    // Returns null, a new object or an earlier one, which is always of class required.
    CObject* ReadObject(const CRuntimeClass& required, bool* isNew = nullptr);
    template <class T> T* ReadObject(bool* isNew = nullptr) {
        return static_cast<T*>(ReadObject(T::classInfo, isNew));
    }

    // Collections. Elements may be raw, unique or shared pointers.
    template <class Range> void WriteObjectSequence(const Range& objects);
    template <class Map> void WriteWordMap(const Map& map);   // pairs (uint16 key, ptr)
    template <class Map> void WriteStringMap(const Map& map); // pairs (string key, ptr)
    void WriteDwordArray(std::span<const uint32_t> values);

    // Readers call add for every element in stream order; a map reader's caller places
    // each pair by its key (a later pair for the same key replaces the earlier one; the
    // caller decides what becomes of the replaced object). obj may be null.
    using SequenceAdd = std::function<void(CObject* obj, bool isNew)>;
    using WordMapAdd = std::function<void(uint16_t key, CObject* obj, bool isNew)>;
    using StringMapAdd = std::function<void(std::string key, CObject* obj, bool isNew)>;
    void ReadObjectSequence(const CRuntimeClass& required, const SequenceAdd& add);
    void ReadWordMap(const CRuntimeClass& required, const WordMapAdd& add);
    void ReadStringMap(const CRuntimeClass& required, const StringMapAdd& add);
    // Fails with endOfFile at once when the image cannot hold the declared values.
    std::vector<uint32_t> ReadDwordArray();

    // Loading: a reader that copies an object the file refers back to (so that each owner
    // holds its own) charges the number of values the copy holds. The copies of one file
    // may hold no more values than the file has bytes, so that no file makes its reader do
    // more than linear work; beyond that the file fails with badIndex.
    void ChargeCopy(size_t values);

    // Storing: writes out what is buffered. False when any write into the file failed.
    bool Close();

    // The running index at which the table is full (badIndex when reached).
    static constexpr uint32_t kIndexLimit = 0x3FFFFFFE;

private:
    struct LoadEntry {
        CObject* object;            // null for a class entry
        const CRuntimeClass* klass; // the object's class, or the class itself
    };

    void Put(const void* data, size_t size);
    const unsigned char* Take(size_t size); // throws endOfFile
    uint32_t NextIndex();                   // throws badIndex at the limit
    void WriteClassTag(const CRuntimeClass& klass);
    const CRuntimeClass& ReadClassDescription();
    template <class P> static const CObject* Pointer(const P& p) {
        if constexpr (std::is_pointer_v<P>)
            return p;
        else
            return p.get();
    }

    bool loading_;
    std::string_view image_;
    size_t pos_ = 0;
    std::string* sink_ = nullptr;
    AtomicFile* file_ = nullptr;
    std::string buffer_;
    bool writeFailed_ = false;
    uint32_t nextIndex_ = 1;
    size_t copied_ = 0; // values charged by ChargeCopy
    std::unordered_map<const void*, uint32_t> storedObjects_;
    std::unordered_map<const CRuntimeClass*, uint32_t> storedClasses_;
    std::vector<LoadEntry> loaded_; // entry i - 1 for index i
};

template <class Range> void CObjectArchive::WriteObjectSequence(const Range& objects) {
    WriteCount(static_cast<uint32_t>(std::size(objects)));
    for (const auto& p : objects)
        WriteObject(Pointer(p));
}

template <class Map> void CObjectArchive::WriteWordMap(const Map& map) {
    WriteCount(static_cast<uint32_t>(std::size(map)));
    for (const auto& [key, p] : map) {
        WriteWord(static_cast<uint16_t>(key));
        WriteObject(Pointer(p));
    }
}

template <class Map> void CObjectArchive::WriteStringMap(const Map& map) {
    WriteCount(static_cast<uint32_t>(std::size(map)));
    for (const auto& [key, p] : map) {
        WriteString(key);
        WriteObject(Pointer(p));
    }
}

// Whole-file helper for savers (readers use platform/whole_file.h).
// Writes a file through an AtomicFile: opens the temporary file, calls store on an archive
// over it, closes the archive and commits. False (with the system's reason in *error when
// given) when the file cannot be made or written; the old file is then left as it was.
// A CArchiveException thrown by store passes on, and nothing is replaced.
bool StoreArchiveFile(const std::string& path, const std::function<void(CObjectArchive&)>& store,
                      std::string* error = nullptr);

} // namespace hx

/*
 * Encodes object graphs as bytes and rebuilds them. Storing sends all values through Put, which
 * appends to a string or fills a buffer for the file; loading draws all values from Take, which
 * moves a checked cursor over the image. Classes and objects share one running index, starting at
 * 1, and writer and reader must assign it in the same order, or back-references would point at the
 * wrong entries. Each object's Serialize calls back into the archive, so nested objects are
 * handled by recursion. A stored file is complete only after Close and then the commit.
 */
#include "objects/archive.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

#include "platform/atomic_file.h"
#include "platform/byte_order.h"
#include "platform/code_page.h"

namespace hx {
namespace {

// An object reference starts with a word: 0 is null, the high bit marks a class, and 0x7FFF says
// that a dword holds the real tag. Short indexes stay below 0x7FFF, so a short class tag is at
// most 0xFFFE and cannot be mistaken for the new-class tag.
constexpr uint16_t kNullTag = 0x0000;
constexpr uint16_t kEscapeTag = 0x7FFF;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint32_t kClassFlag = 0x80000000u;
constexpr uint16_t kWideStringMark = 0xFFFE;
constexpr size_t kMaxClassNameLength = 63;
constexpr size_t kFileBufferSize = 64 * 1024;

// A function-local static exists from its first use, so classes defined in other translation units
// can register during static initialization in whatever order it runs. The keys are views of the
// names, which must therefore live as long as the registry.
std::map<std::string_view, const CRuntimeClass*>& Registry() {
    static std::map<std::string_view, const CRuntimeClass*> registry;
    return registry;
}

} // namespace

const char* CArchiveException::what() const noexcept {
    switch (cause_) {
    case endOfFile:
        return "endOfFile";
    case badIndex:
        return "badIndex";
    case badClass:
        return "badClass";
    case badSchema:
        return "badSchema";
    case generic:
        break;
    }
    return "generic";
}

CRuntimeClass::CRuntimeClass(const char* name, uint16_t schemaNumber, CObject* (*factory)())
    : className(name), schema(schemaNumber), create(factory) {
    Registry().emplace(std::string_view(name), this); // the first registration stays
}

const CRuntimeClass* FindRuntimeClass(std::string_view name) {
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second;
}

CObject::~CObject() = default;

CObjectArchive::CObjectArchive(std::string_view image) : loading_(true), image_(image) {}

CObjectArchive::CObjectArchive(std::string* sink) : loading_(false), sink_(sink) {}

CObjectArchive::CObjectArchive(AtomicFile& file) : loading_(false), file_(&file) {
    buffer_.reserve(kFileBufferSize);
}

// Writes nothing: bytes still buffered reach the file only through Close.
CObjectArchive::~CObjectArchive() = default;

// ---- bytes ----

void CObjectArchive::Put(const void* data, size_t size) {
    if (loading_) throw std::logic_error("CObjectArchive: writing to a loading archive");
    const char* bytes = static_cast<const char*>(data);
    if (sink_) {
        sink_->append(bytes, size);
        return;
    }
    buffer_.append(bytes, size);
    // The buffer goes out whole once it reaches 64 KiB, so one large Put may be written as a
    // single bigger block. After a failed write later bytes are dropped and storing runs on; Close
    // reports the failure.
    if (buffer_.size() >= kFileBufferSize) {
        if (!writeFailed_ && !file_->Write(buffer_.data(), buffer_.size())) writeFailed_ = true;
        buffer_.clear();
    }
}

const unsigned char* CObjectArchive::Take(size_t size) {
    if (!loading_) throw std::logic_error("CObjectArchive: reading from a storing archive");
    // Checked before the cursor moves, and against what is left, so that a huge size cannot
    // overflow a sum. The returned pointer refers into the image itself.
    if (size > Remaining()) throw CArchiveException(CArchiveException::endOfFile);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(image_.data()) + pos_;
    pos_ += size;
    return p;
}

bool CObjectArchive::Close() {
    if (loading_) return true;
    if (file_ && !buffer_.empty()) {
        if (!writeFailed_ && !file_->Write(buffer_.data(), buffer_.size())) writeFailed_ = true;
        buffer_.clear();
    }
    return !writeFailed_;
}

// ---- primitive values ----

void CObjectArchive::WriteWord(uint16_t w) {
    unsigned char b[2];
    PutLe16(b, w);
    Put(b, 2);
}

void CObjectArchive::WriteDword(uint32_t d) {
    unsigned char b[4];
    PutLe32(b, d);
    Put(b, 4);
}

void CObjectArchive::WriteDouble(double v) {
    uint64_t bits;
    // Copying the bits is the defined way to view a double as an integer, which can then be put
    // out in little-endian order.
    std::memcpy(&bits, &v, sizeof bits);
    unsigned char b[8];
    PutLe(b, bits, 8);
    Put(b, 8);
}

uint16_t CObjectArchive::ReadWord() {
    return GetLe16(Take(2));
}

uint32_t CObjectArchive::ReadDword() {
    return GetLe32(Take(4));
}

double CObjectArchive::ReadDouble() {
    return GetLeDouble(Take(8));
}

void CObjectArchive::WriteString(std::string_view s) {
    if (s.size() > 0xFFFFFFFFu) throw std::length_error("CObjectArchive: string too long");
    const auto n = static_cast<uint32_t>(s.size());
    // A length of 254 is the byte FE, 255 is FF FF 00 and 300 is FF 2C 01. From 65534 on the dword
    // form is used, as FF FF FF FE FF 00 00, because the word 0xFFFE is reserved for the 16-bit
    // mark.
    if (n < 0xFF) {
        const auto b = static_cast<unsigned char>(n);
        Put(&b, 1);
    } else {
        const unsigned char ff = 0xFF;
        Put(&ff, 1);
        if (n < kWideStringMark) {
            WriteWord(static_cast<uint16_t>(n));
        } else {
            WriteWord(0xFFFF);
            WriteDword(n);
        }
    }
    Put(s.data(), s.size());
}

std::string CObjectArchive::ReadString() {
    // The first prefix; 0xFF 0xFFFE announces 16-bit characters and a second prefix.
    bool wide = false;
    uint32_t n = *Take(1);
    if (n == 0xFF) {
        n = ReadWord();
        if (n == kWideStringMark) {
            wide = true;
            // The second prefix counts 16-bit units, not bytes. It knows no further mark, so
            // 0xFFFE here is a plain length.
            n = *Take(1);
            if (n == 0xFF) {
                n = ReadWord();
                if (n == 0xFFFF) n = ReadDword();
            }
        } else if (n == 0xFFFF) {
            n = ReadDword();
        }
    }
    if (!wide) {
        const unsigned char* p = Take(n);
        return std::string(reinterpret_cast<const char*>(p), n);
    }
    // Checked by division before anything is reserved, so a false length cannot cause a large
    // allocation.
    if (n > Remaining() / 2) throw CArchiveException(CArchiveException::endOfFile);
    const unsigned char* p = Take(size_t(n) * 2);
    std::string out;
    out.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        const auto c = static_cast<char16_t>(GetLe16(p + 2 * i));
        // A high surrogate yields one question mark, and a low surrogate right after it is
        // consumed with it: D83D DE00 becomes a single '?'.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n) {
            const auto next = static_cast<char16_t>(GetLe16(p + 2 * i + 2));
            if (next >= 0xDC00 && next < 0xE000) ++i; // one character beyond 16 bits
            out += '?';
            continue;
        }
        out += WideToCodePage(c);
    }
    return out;
}

void CObjectArchive::WriteWords(const int16_t* src, size_t count) {
    // The run is converted in a buffer of its own, which gives the same bytes on any host and
    // needs only one Put.
    std::string bytes(count * 2, '\0');
    for (size_t i = 0; i < count; ++i)
        PutLe16(reinterpret_cast<unsigned char*>(&bytes[2 * i]), static_cast<uint16_t>(src[i]));
    Put(bytes.data(), bytes.size());
}

void CObjectArchive::ReadWords(int16_t* dst, size_t count) {
    // Dividing what remains keeps count * 2 below from overflowing.
    if (count > Remaining() / 2) throw CArchiveException(CArchiveException::endOfFile);
    const unsigned char* p = Take(count * 2);
    for (size_t i = 0; i < count; ++i)
        dst[i] = static_cast<int16_t>(GetLe16(p + 2 * i));
}

// ---- counts ----

void CObjectArchive::WriteCount(uint32_t n) {
    // 65534 still fits the word form, unlike a string length, as counts have no 16-bit mark; 65535
    // becomes FF FF FF FF 00 00.
    if (n < 0xFFFF) {
        WriteWord(static_cast<uint16_t>(n));
    } else {
        WriteWord(0xFFFF);
        WriteDword(n);
    }
}

uint32_t CObjectArchive::ReadCount() {
    const uint16_t w = ReadWord();
    return w == 0xFFFF ? ReadDword() : w;
}

// ---- object references ----

uint32_t CObjectArchive::NextIndex() {
    // The limit lies below kClassFlag, so an index never sets the class bit of a tag.
    if (nextIndex_ >= kIndexLimit) throw CArchiveException(CArchiveException::badIndex);
    return nextIndex_++;
}

void CObjectArchive::WriteClassTag(const CRuntimeClass& klass) {
    auto it = storedClasses_.find(&klass);
    if (it != storedClasses_.end()) {
        if (it->second < kEscapeTag) {
            WriteWord(static_cast<uint16_t>(0x8000u | it->second));
        } else {
            WriteWord(kEscapeTag);
            WriteDword(kClassFlag | it->second);
        }
        return;
    }
    // The first object of a class writes the description and takes two indexes, say 1 for the
    // class and 2 for itself. If it holds no objects, the next one of that class writes 8001 and
    // becomes 3, and a repeat of the first writes 0002.
    const size_t length = std::strlen(klass.className);
    WriteWord(kNewClassTag);
    WriteWord(klass.schema);
    WriteWord(static_cast<uint16_t>(length));
    Put(klass.className, length);
    storedClasses_.emplace(&klass, NextIndex());
}

void CObjectArchive::WriteObject(const CObject* obj) {
    if (!obj) {
        WriteWord(kNullTag);
        return;
    }
    // Identity is the address, so stored objects must stay alive and in place until the archive is
    // finished.
    auto it = storedObjects_.find(obj);
    if (it != storedObjects_.end()) {
        if (it->second < kEscapeTag) {
            WriteWord(static_cast<uint16_t>(it->second));
        } else {
            WriteWord(kEscapeTag);
            WriteDword(it->second);
        }
        return;
    }
    WriteClassTag(obj->GetRuntimeClass());
    // Entered before Serialize, so that a cycle leading back here becomes a back-reference instead
    // of endless recursion, and nested objects get higher indexes, as in ReadObject.
    storedObjects_.emplace(obj, NextIndex());
    const_cast<CObject*>(obj)->Serialize(*this); // storing leaves the object as it is
}

const CRuntimeClass& CObjectArchive::ReadClassDescription() {
    const uint16_t schema = ReadWord();
    const uint16_t length = ReadWord();
    // A name that runs past the image counts as badClass here, before Take could report endOfFile.
    if (length > kMaxClassNameLength || length > Remaining())
        throw CArchiveException(CArchiveException::badClass);
    const unsigned char* name = Take(length);
    const CRuntimeClass* klass =
        FindRuntimeClass(std::string_view(reinterpret_cast<const char*>(name), length));
    if (!klass) throw CArchiveException(CArchiveException::badClass);
    if (klass->schema != schema) throw CArchiveException(CArchiveException::badSchema);
    // Each index taken needs exactly one entry in loaded_, or index i would no longer be found at
    // i - 1.
    NextIndex();
    loaded_.push_back({nullptr, klass});
    return *klass;
}

CObject* CObjectArchive::ReadObject(const CRuntimeClass& required, bool* isNew) {
    if (isNew) *isNew = false;
    const uint16_t w = ReadWord();
    // Brings the short form to the long one by moving bit 15 to bit 31: 0x8001 becomes 0x80000001.
    const uint32_t t =
        w == kEscapeTag ? ReadDword() : (w & 0x7FFFu) | (uint32_t(w & 0x8000u) << 16);
    if (!(t & kClassFlag)) {
        if (t == 0) return nullptr;
        // An index that names a class entry, whose object is null, is refused like one out of
        // range. The class below must match exactly; a derived class does not pass.
        if (t > loaded_.size() || !loaded_[t - 1].object)
            throw CArchiveException(CArchiveException::badIndex);
        if (loaded_[t - 1].klass != &required) throw CArchiveException(CArchiveException::badClass);
        return loaded_[t - 1].object;
    }
    const CRuntimeClass* klass;
    // Tests w and not t, because 0xFFFF widens to 0x80007FFF, which is also the escaped reference
    // to class index 0x7FFF.
    if (w == kNewClassTag) {
        klass = &ReadClassDescription();
    } else {
        const uint32_t index = t & ~kClassFlag;
        if (index == 0 || index > loaded_.size() || loaded_[index - 1].object)
            throw CArchiveException(CArchiveException::badIndex);
        klass = loaded_[index - 1].klass;
    }
    // Checked before the object is made; the typed ReadObject relies on it for its static_cast.
    if (klass != &required) throw CArchiveException(CArchiveException::badClass);
    std::unique_ptr<CObject> obj(klass->create());
    NextIndex();
    // Entered before Serialize, so the object's own contents can refer back to it. The table only
    // borrows the pointer: the owner must keep the object while the archive is being read, and
    // reading must not go on after an exception.
    loaded_.push_back({obj.get(), klass});
    obj->Serialize(*this); // on a throw the new object goes with the unique_ptr
    if (isNew) *isNew = true;
    return obj.release();
}

void CObjectArchive::ChargeCopy(size_t values) {
    // copied_ never exceeds the image size, so the subtraction cannot wrap. With a 100-byte file
    // and 60 values charged, 40 more pass and 41 fail.
    if (values > image_.size() - copied_) throw CArchiveException(CArchiveException::badIndex);
    copied_ += values;
}

// ---- collections ----

void CObjectArchive::WriteDwordArray(std::span<const uint32_t> values) {
    WriteCount(static_cast<uint32_t>(values.size()));
    for (uint32_t v : values)
        WriteDword(v);
}

std::vector<uint32_t> CObjectArchive::ReadDwordArray() {
    const uint32_t count = ReadCount();
    if (count > Remaining() / 4) throw CArchiveException(CArchiveException::endOfFile);
    std::vector<uint32_t> values(count, 0);
    for (auto& v : values)
        v = ReadDword();
    return values;
}

void CObjectArchive::ReadObjectSequence(const CRuntimeClass& required, const SequenceAdd& add) {
    // The count is not checked up front, but each element takes at least a two-byte tag, so an
    // excessive count ends in endOfFile. Elements already handed to add stay with the caller when
    // a later one throws.
    const uint32_t count = ReadCount();
    for (uint32_t i = 0; i < count; ++i) {
        bool created = false;
        CObject* obj = ReadObject(required, &created);
        add(obj, created);
    }
}

void CObjectArchive::ReadWordMap(const CRuntimeClass& required, const WordMapAdd& add) {
    const uint32_t count = ReadCount();
    for (uint32_t i = 0; i < count; ++i) {
        // The key comes before its object, and the object's whole contents are read before the
        // next key.
        const uint16_t key = ReadWord();
        bool created = false;
        CObject* obj = ReadObject(required, &created);
        add(key, obj, created);
    }
}

void CObjectArchive::ReadStringMap(const CRuntimeClass& required, const StringMapAdd& add) {
    const uint32_t count = ReadCount();
    for (uint32_t i = 0; i < count; ++i) {
        std::string key = ReadString();
        bool created = false;
        CObject* obj = ReadObject(required, &created);
        // Repeated keys are passed on as they come; nothing is merged here.
        add(std::move(key), obj, created);
    }
}

// ---- whole files ----

bool StoreArchiveFile(const std::string& path, const std::function<void(CObjectArchive&)>& store,
                      std::string* error) {
    // Declared before the archive, which keeps a pointer to it and so must not outlive it.
    AtomicFile file(path);
    if (!file.Open()) {
        if (error) *error = file.Error();
        return false;
    }
    CObjectArchive ar(file);
    store(ar);
    // Close has to come first, as it writes out the last buffered bytes; if it fails, Commit is
    // not called.
    if (!ar.Close() || !file.Commit()) {
        if (error) *error = file.Error();
        return false;
    }
    return true;
}

} // namespace hx

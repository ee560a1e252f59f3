/*
 * Reads a SoundFont 2 bank from a file or from bytes in memory and gives out its presets,
 * instruments, zones and sample frames. Open and OpenBytes both start with Close and end in Scan,
 * which walks the RIFF chunks, notes where the sample data lies and passes the pdta list to
 * ParseTables and then CheckReferences. The sample data itself is not loaded: ReadFrames fetches
 * it on request, so the source stays open until Close. Any failure while opening goes through
 * Fail, which empties the object and keeps only the name and message.
 */
#include "objects/sf2_file.h"

#include "platform/byte_order.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

namespace hx {
namespace {

using Bytes = const unsigned char*;

struct Table {
    const char* id;
    size_t record;
};

// Record sizes in bytes as stored in the file, not the sizes of the structs here. ParseTables
// demands all nine tables and a whole number of records in each: 76 bytes of phdr are two records,
// 80 bytes are refused.
constexpr Table kTables[] = {{"phdr", 38}, {"pbag", 4},  {"pmod", 10}, {"pgen", 4}, {"inst", 22},
                             {"ibag", 4},  {"imod", 10}, {"igen", 4},  {"shdr", 46}};

// Reads a fixed field of 20 bytes, which has no closing zero when the name fills it. Trailing
// spaces used as padding are dropped, so an all-blank field gives an empty name.
std::string NameField(Bytes p) {
    size_t n = 0;
    while (n < 20 && p[n] != 0)
        ++n;
    std::string name(reinterpret_cast<const char*>(p), n);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// The closing record is kept as the last bag, because Zones finds the end of a zone by reading the
// bag after it.
std::vector<Sf2Bag> ParseBags(const std::string& raw) {
    std::vector<Sf2Bag> bags(raw.size() / 4);
    auto p = reinterpret_cast<Bytes>(raw.data());
    for (size_t i = 0; i < bags.size(); ++i)
        bags[i] = {GetLe16(p + 4 * i), GetLe16(p + 4 * i + 2)};
    return bags;
}

// The amount stays unsigned here, since CheckReferences compares it as an index; Zones turns it
// into a signed value.
std::vector<Sf2GenRecord> ParseGens(const std::string& raw) {
    std::vector<Sf2GenRecord> gens(raw.size() / 4);
    auto p = reinterpret_cast<Bytes>(raw.data());
    for (size_t i = 0; i < gens.size(); ++i)
        gens[i] = {GetLe16(p + 4 * i), GetLe16(p + 4 * i + 2)};
    return gens;
}

std::vector<Sf2ModRecord> ParseMods(const std::string& raw) {
    std::vector<Sf2ModRecord> mods(raw.size() / 10);
    auto p = reinterpret_cast<Bytes>(raw.data());
    for (size_t i = 0; i < mods.size(); ++i) {
        Bytes r = p + 10 * i;
        // Five 16-bit fields per record, of which only the third, the amount, is signed.
        mods[i] = {GetLe16(r), GetLe16(r + 2), int16_t(GetLe16(r + 4)), GetLe16(r + 6),
                   GetLe16(r + 8)};
    }
    return mods;
}

} // namespace

// A number outside the table is ignored, so unknown generators in a file do no harm to the zone.
// The bit in present tells an amount of 0 that was set from one that was never given: Set(5, -100)
// stores -100 and turns on bit 5. A second Set of the same number replaces the first.
void Sf2Zone::Set(int oper, int value) {
    if (oper < 0 || oper >= kSf2GenCount) return;
    amount[size_t(oper)] = int16_t(value);
    present |= uint64_t{1} << oper;
}

Sf2File::~Sf2File() {
    Close();
}

// Can be called at any time, also when nothing is open. The name and error text are left alone, so
// they can still be read after a failure.
void Sf2File::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    bytes_.clear();
    inMemory_ = false;
    size_ = sampleOffset_ = 0;
    frames_ = 0;
    bankName_.clear();
    presets_.clear();
    presetBags_.clear();
    presetGens_.clear();
    presetMods_.clear();
    instruments_.clear();
    instrumentBags_.clear();
    instrumentGens_.clear();
    instrumentMods_.clear();
    samples_.clear();
}

// Returns false so that callers can fail in one statement. Everything read so far is dropped, so a
// bank that failed to open has no presets or samples to offer.
bool Sf2File::Fail(const std::string& what) {
    error_ = name_ + ": " + what;
    const std::string name = name_, error = error_;
    Close();
    name_ = name;
    error_ = error;
    return false;
}

bool Sf2File::Open(const std::string& path) {
    Close();
    name_ = path;
    error_.clear();
    std::error_code ec;
    // The check for a regular file comes first because on some platforms fopen succeeds on a
    // directory. With the error code passed in, a path that cannot be examined gives false instead
    // of an exception.
    if (std::filesystem::is_regular_file(path, ec)) file_ = std::fopen(path.c_str(), "rb");
    if (!file_ || std::fseek(file_, 0, SEEK_END) != 0) return Fail("cannot be opened");
    const long size = std::ftell(file_);
    if (size < 0) return Fail("cannot be opened");
    size_ = uint64_t(size);
    return Scan();
}

bool Sf2File::OpenBytes(std::string bytes, const std::string& name) {
    Close();
    name_ = name;
    error_.clear();
    bytes_ = std::move(bytes);
    inMemory_ = true;
    size_ = bytes_.size();
    return Scan();
}

bool Sf2File::ReadExact(uint64_t offset, void* dst, size_t size) {
    // Written as a subtraction so that a large offset plus size cannot wrap around. In a source of
    // 100 bytes, offset 90 with size 20 fails because 20 is more than the 10 left.
    if (offset > size_ || size > size_ - offset) return false;
    if (inMemory_) {
        // An empty read succeeds without calling memcpy, whose pointers must be valid even for
        // zero bytes.
        if (size) std::memcpy(dst, bytes_.data() + offset, size);
        return true;
    }
    if (!file_ || std::fseek(file_, long(offset), SEEK_SET) != 0) return false;
    return std::fread(dst, 1, size, file_) == size;
}

bool Sf2File::Scan() {
    unsigned char head[12];
    if (!ReadExact(0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "sfbk", 4) != 0)
        return Fail("is not a SoundFont 2 file");
    // The RIFF size does not count its own 8-byte header, so a size of 1000 puts the end at offset
    // 1008. A shorter file is refused, while bytes after the end are ignored.
    const uint64_t end = 8 + uint64_t(GetLe32(head + 4));
    if (end > size_) return Fail("is cut short: the file ends inside its RIFF chunk");
    bool haveSamples = false, havePdta = false;
    std::string pdta;
    for (uint64_t pos = 12; pos + 8 <= end;) {
        unsigned char chunk[12];
        if (!ReadExact(pos, chunk, 8)) return Fail("cannot be read");
        const std::string id(reinterpret_cast<char*>(chunk), 4);
        const uint64_t size = GetLe32(chunk + 4);
        // The sum is made in 64 bits, so a size near 4 GB cannot wrap and pass the test. It also
        // ensures that the pdta copy below never asks for more than the file holds.
        if (pos + 8 + size > end)
            return Fail("is cut short: the chunk " + Quoted(id) + " runs past the end of the file");
        if (id == "LIST" && size >= 4) {
            if (!ReadExact(pos + 8, chunk + 8, 4)) return Fail("cannot be read");
            const std::string type(reinterpret_cast<char*>(chunk + 8), 4);
            const uint64_t first = pos + 12, stop = pos + 8 + size;
            if (type == "pdta") {
                // The list is copied whole, without its 4-byte type, and parsed only after the
                // walk, so the lists may come in any order.
                pdta.resize(size_t(size - 4));
                if (!ReadExact(first, pdta.data(), pdta.size())) return Fail("cannot be read");
                havePdta = true;
            }
            // Only INFO and sdta are walked in place. For other list types the condition is false
            // at once and the list is skipped.
            for (uint64_t sub = first; (type == "INFO" || type == "sdta") && sub + 8 <= stop;) {
                unsigned char h[8];
                if (!ReadExact(sub, h, 8)) return Fail("cannot be read");
                const std::string subId(reinterpret_cast<char*>(h), 4);
                const uint64_t subSize = GetLe32(h + 4);
                if (sub + 8 + subSize > stop)
                    return Fail("is damaged: the chunk " + Quoted(subId) +
                                " runs past the end of its list");
                if (subId == "smpl") {
                    // Only the position and the length are kept. Frames are 16-bit here, so a
                    // chunk of 2001 bytes counts as 1000 frames.
                    sampleOffset_ = sub + 8;
                    frames_ = uint32_t(subSize / 2);
                    haveSamples = true;
                } else if (subId == "ifil" && subSize >= 4) {
                    unsigned char v[4];
                    if (!ReadExact(sub + 8, v, 4)) return Fail("cannot be read");
                    const int major = GetLe16(v);
                    if (major == 3)
                        return Fail("holds compressed samples (SoundFont 3), which cannot be "
                                    "imported");
                    if (major != 2)
                        return Fail("is SoundFont version " + std::to_string(major) + ", not 2");
                } else if (subId == "INAM" && subSize <= 256) {
                    std::string name(size_t(subSize), '\0');
                    if (!ReadExact(sub + 8, name.data(), name.size()))
                        return Fail("cannot be read");
                    // The stored name may be padded with zeros, so it is cut at the first one;
                    // without a zero, find gives npos and the whole text is kept.
                    bankName_ = name.substr(0, name.find('\0'));
                }
                // RIFF chunks are padded to an even length and the pad byte is not in the size: a
                // size of 5 moves on by 14 bytes. Without the pad the next header would be read
                // one byte early.
                sub += 8 + subSize + (subSize & 1);
            }
        }
        pos += 8 + size + (size & 1);
    }
    if (!havePdta) return Fail("has no preset data (the " + Quoted("pdta") + " list)");
    if (!haveSamples) return Fail("has no sample data (the " + Quoted("smpl") + " chunk)");
    // The order matters: CheckReferences works on the tables that ParseTables fills in and on
    // frames_, which is set above.
    return ParseTables(pdta) && CheckReferences();
}

bool Sf2File::ParseTables(const std::string& pdta) {
    std::map<std::string, std::string> raw;
    for (size_t pos = 0; pos + 8 <= pdta.size();) {
        auto h = reinterpret_cast<Bytes>(pdta.data() + pos);
        const std::string id(pdta.data() + pos, 4);
        const uint64_t size = GetLe32(h + 4);
        if (pos + 8 + size > pdta.size())
            return Fail("is damaged: the chunk " + Quoted(id) + " runs past the end of its list");
        // The first chunk with a given name counts, and later ones of the same name are ignored.
        if (!raw.count(id)) raw[id] = pdta.substr(pos + 8, size_t(size));
        pos += size_t(8 + size + (size & 1));
    }
    for (const Table& t : kTables) {
        auto it = raw.find(t.id);
        if (it == raw.end()) return Fail("has no " + Quoted(t.id) + " chunk");
        if (it->second.size() % t.record != 0)
            return Fail("is damaged: the " + Quoted(t.id) + " chunk is not a whole number of " +
                        std::to_string(t.record) + "-byte records");
    }
    // These five tables need at least their closing record. The counts below and in
    // CheckReferences subtract 1 from the number of records, which would wrap around to a huge
    // number for an empty table.
    for (const char* id : {"phdr", "pbag", "inst", "ibag", "shdr"})
        if (raw[id].empty())
            return Fail("is damaged: the " + Quoted(id) + " chunk lacks its closing record");
    const std::string& phdr = raw["phdr"];
    // The last record only closes the table: 114 bytes are three records and so two presets.
    const size_t presetCount = phdr.size() / 38 - 1;
    presets_.resize(presetCount);
    auto p = reinterpret_cast<Bytes>(phdr.data());
    for (size_t i = 0; i < presetCount; ++i)
        presets_[i] = {NameField(p + 38 * i), GetLe16(p + 38 * i + 20), GetLe16(p + 38 * i + 22),
                       GetLe16(p + 38 * i + 24)};
    // Taken from the closing record, since the last preset has no following preset to show where
    // its bags end.
    presetEndBag_ = GetLe16(p + 38 * presetCount + 24);
    const std::string& inst = raw["inst"];
    const size_t instrumentCount = inst.size() / 22 - 1;
    instruments_.resize(instrumentCount);
    p = reinterpret_cast<Bytes>(inst.data());
    for (size_t i = 0; i < instrumentCount; ++i)
        instruments_[i] = {NameField(p + 22 * i), GetLe16(p + 22 * i + 20)};
    instrumentEndBag_ = GetLe16(p + 22 * instrumentCount + 20);
    const std::string& shdr = raw["shdr"];
    const size_t sampleCount = shdr.size() / 46 - 1;
    samples_.resize(sampleCount);
    p = reinterpret_cast<Bytes>(shdr.data());
    for (size_t i = 0; i < sampleCount; ++i) {
        Bytes r = p + 46 * i;
        // Offsets 20 to 36 hold five 32-bit values: start, end, loop start, loop end and sample
        // rate. The byte at 40 is the original key and the one at 41 a signed correction in cents,
        // hence the int8_t.
        samples_[i] = {NameField(r),    GetLe32(r + 20), GetLe32(r + 24), GetLe32(r + 28),
                       GetLe32(r + 32), GetLe32(r + 36), r[40],           int8_t(r[41]),
                       GetLe16(r + 42), GetLe16(r + 44)};
    }
    presetBags_ = ParseBags(raw["pbag"]);
    presetGens_ = ParseGens(raw["pgen"]);
    presetMods_ = ParseMods(raw["pmod"]);
    instrumentBags_ = ParseBags(raw["ibag"]);
    instrumentGens_ = ParseGens(raw["igen"]);
    instrumentMods_ = ParseMods(raw["imod"]);
    return true;
}

bool Sf2File::CheckReferences() {
    // Headers point at their first bag, bags at their first generator and modulator; each
    // list must rise and stay within the next table (whose last record closes it).
    auto rising = [](auto begin, auto end, auto field, size_t limit) {
        size_t last = 0;
        for (auto it = begin; it != end; ++it) {
            const size_t v = field(*it);
            // Equal neighbours are allowed, since they mean an empty range. Firsts of 0, 3, 3, 7
            // pass and leave the second entry with nothing, while 0, 4, 3 fails.
            if (v < last || v > limit) return false;
            last = v;
        }
        return true;
    };
    auto firstBag = [](const auto& h) { return size_t(h.firstBag); };
    auto gen = [](const Sf2Bag& b) { return size_t(b.firstGen); };
    auto mod = [](const Sf2Bag& b) { return size_t(b.firstMod); };
    // The index of the closing bag, and so the highest value that a header may hold. With six bags
    // the limit is 5, and bags 0 to 4 are real zones.
    const size_t pbags = presetBags_.size() - 1, ibags = instrumentBags_.size() - 1;
    if (!rising(presets_.begin(), presets_.end(), firstBag, pbags) || presetEndBag_ > pbags ||
        (!presets_.empty() && presets_.back().firstBag > presetEndBag_))
        return Fail("is damaged: a preset refers to zones outside the " + Quoted("pbag") +
                    " chunk");
    if (!rising(instruments_.begin(), instruments_.end(), firstBag, ibags) ||
        instrumentEndBag_ > ibags ||
        (!instruments_.empty() && instruments_.back().firstBag > instrumentEndBag_))
        return Fail("is damaged: an instrument refers to zones outside the " + Quoted("ibag") +
                    " chunk");
    // The limit is the table's size and not its last index, because the closing bag points just
    // past the last record that belongs to a zone.
    if (!rising(presetBags_.begin(), presetBags_.end(), gen, presetGens_.size()) ||
        !rising(presetBags_.begin(), presetBags_.end(), mod, presetMods_.size()))
        return Fail("is damaged: a preset zone refers to records outside the " + Quoted("pgen") +
                    " or " + Quoted("pmod") + " chunk");
    if (!rising(instrumentBags_.begin(), instrumentBags_.end(), gen, instrumentGens_.size()) ||
        !rising(instrumentBags_.begin(), instrumentBags_.end(), mod, instrumentMods_.size()))
        return Fail("is damaged: an instrument zone refers to records outside the " +
                    Quoted("igen") + " or " + Quoted("imod") + " chunk");
    // The amount of this generator is an index counted from 0, so with three instruments 0 to 2
    // pass and 3 is refused.
    for (const Sf2GenRecord& g : presetGens_)
        if (g.oper == kSf2Instrument && g.amount >= instruments_.size())
            return Fail("is damaged: a preset zone names instrument " + std::to_string(g.amount) +
                        ", which does not exist");
    for (const Sf2GenRecord& g : instrumentGens_)
        if (g.oper == kSf2SampleId && g.amount >= samples_.size())
            return Fail("is damaged: an instrument zone names sample " + std::to_string(g.amount) +
                        ", which does not exist");
    // end is the frame after the last one, so it may equal frames_, and start may equal end for an
    // empty sample. ROM samples are left out because their positions refer to a sound chip's
    // memory and not to this file's data.
    for (const Sf2SampleHeader& s : samples_)
        if (!s.IsRom() && (s.start > s.end || s.end > frames_))
            return Fail("is damaged: the sample " + Quoted(s.name) +
                        " lies outside the sample data");
    for (const Sf2SampleHeader& s : samples_)
        if (s.type & 0x10)
            return Fail("holds compressed samples (SoundFont 3), which cannot be imported");
    return true;
}

// Builds one zone for each bag from firstBag up to but not including endBag. endBag itself must be
// a valid index, because the last zone reads bags[b + 1] to find its end; otherwise the result is
// empty.
std::vector<Sf2Zone> Sf2File::Zones(uint32_t firstBag, uint32_t endBag,
                                    const std::vector<Sf2Bag>& bags,
                                    const std::vector<Sf2GenRecord>& gens,
                                    const std::vector<Sf2ModRecord>& mods) const {
    std::vector<Sf2Zone> zones;
    if (firstBag > endBag || endBag >= bags.size()) return zones;
    zones.resize(endBag - firstBag);
    for (uint32_t b = firstBag; b < endBag; ++b) {
        Sf2Zone& z = zones[b - firstBag];
        // A zone's generators run up to the first one of the next bag: with firsts of 0, 3 and 7,
        // the second zone takes generators 3 to 6.
        const size_t g0 = bags[b].firstGen,
                     g1 = std::min<size_t>(bags[b + 1].firstGen, gens.size());
        // Set is called in file order, so when a generator appears twice in a zone the later
        // amount stays. The conversion makes the amount signed: 0xFFFF becomes -1.
        for (size_t g = g0; g < g1; ++g)
            z.Set(gens[g].oper, int16_t(gens[g].amount));
        const size_t m0 = bags[b].firstMod,
                     m1 = std::min<size_t>(bags[b + 1].firstMod, mods.size());
        if (m0 < m1) z.modulators.assign(mods.begin() + long(m0), mods.begin() + long(m1));
    }
    return zones;
}

std::vector<Sf2Zone> Sf2File::PresetZones(size_t preset) const {
    if (preset >= presets_.size()) return {};
    // The bags end where the next preset's begin. With first bags 0 and 2 and a closing value of
    // 5, preset 0 has bags 0 and 1, and preset 1 has bags 2 to 4.
    const uint32_t end =
        preset + 1 < presets_.size() ? presets_[preset + 1].firstBag : presetEndBag_;
    return Zones(presets_[preset].firstBag, end, presetBags_, presetGens_, presetMods_);
}

std::vector<Sf2Zone> Sf2File::InstrumentZones(size_t instrument) const {
    if (instrument >= instruments_.size()) return {};
    // Same rule as for presets, with the closing value from the instrument table.
    const uint32_t end = instrument + 1 < instruments_.size()
                             ? instruments_[instrument + 1].firstBag
                             : instrumentEndBag_;
    return Zones(instruments_[instrument].firstBag, end, instrumentBags_, instrumentGens_,
                 instrumentMods_);
}

bool Sf2File::ReadFrames(uint32_t start, uint32_t count, std::vector<int16_t>& out) {
    // start and count are in frames from the beginning of the sample data, not of one sample.
    // Comparing count with the frames left avoids a sum that could wrap in 32 bits.
    if (start > frames_ || count > frames_ - start) return false;
    std::vector<unsigned char> raw(size_t(count) * 2);
    // Two bytes per frame, so frame 100 begins 200 bytes into the chunk. out is resized only after
    // this read, so a failure leaves the caller's vector as it was.
    if (!ReadExact(sampleOffset_ + uint64_t(start) * 2, raw.data(), raw.size())) return false;
    out.resize(count);
    // The values are put together from little-endian bytes, so the result does not depend on the
    // byte order of the machine.
    for (size_t i = 0; i < count; ++i)
        out[i] = int16_t(GetLe16(raw.data() + 2 * i));
    return true;
}

} // namespace hx

// Reads a SoundFont 2 bank (.sf2): the preset, instrument and sample tables of its "pdta"
// list, and the 16-bit sample audio of its "smpl" chunk on demand. Every chunk size, record
// count and index is checked against the file before it is used: a damaged file is refused
// with a message that names the file and what is wrong, and no table is larger than the
// chunk that holds it. The audio stays in the file until a caller reads a range of it.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace hx {

// Generator operators used by the import (their numbers are the file's).
enum Sf2Gen : uint16_t {
    kSf2StartOffset = 0,
    kSf2EndOffset = 1,
    kSf2StartLoopOffset = 2,
    kSf2EndLoopOffset = 3,
    kSf2StartCoarseOffset = 4,
    kSf2ModLfoToPitch = 5,
    kSf2VibLfoToPitch = 6,
    kSf2ModEnvToPitch = 7,
    kSf2FilterFc = 8,
    kSf2FilterQ = 9,
    kSf2ModLfoToFilterFc = 10,
    kSf2ModEnvToFilterFc = 11,
    kSf2EndCoarseOffset = 12,
    kSf2ModLfoToVolume = 13,
    kSf2ChorusSend = 15,
    kSf2ReverbSend = 16,
    kSf2Pan = 17,
    kSf2VolEnvDelay = 33,
    kSf2VolEnvAttack = 34,
    kSf2VolEnvHold = 35,
    kSf2VolEnvDecay = 36,
    kSf2VolEnvSustain = 37,
    kSf2VolEnvRelease = 38,
    kSf2KeyToVolEnvHold = 39,
    kSf2KeyToVolEnvDecay = 40,
    kSf2Instrument = 41,
    kSf2KeyRange = 43,
    kSf2VelRange = 44,
    kSf2StartLoopCoarseOffset = 45,
    kSf2FixedKey = 46,
    kSf2FixedVelocity = 47,
    kSf2Attenuation = 48,
    kSf2EndLoopCoarseOffset = 50,
    kSf2CoarseTune = 51,
    kSf2FineTune = 52,
    kSf2SampleId = 53,
    kSf2SampleModes = 54,
    kSf2ScaleTuning = 56,
    kSf2ExclusiveClass = 57,
    kSf2RootKey = 58,
    kSf2GenCount = 61, // operators from here on are not defined and are ignored
};

struct Sf2GenRecord {
    uint16_t oper = 0;
    uint16_t amount = 0; // signed, unsigned or a lo/hi byte range, by operator
};

struct Sf2ModRecord {
    uint16_t source = 0;
    uint16_t destination = 0;
    int16_t amount = 0;
    uint16_t amountSource = 0;
    uint16_t transform = 0;
    bool operator==(const Sf2ModRecord&) const = default;
};

struct Sf2Bag {
    uint16_t firstGen = 0;
    uint16_t firstMod = 0;
};

struct Sf2PresetHeader {
    std::string name;
    uint16_t program = 0;
    uint16_t bank = 0;
    uint16_t firstBag = 0;
};

struct Sf2InstrumentHeader {
    std::string name;
    uint16_t firstBag = 0;
};

struct Sf2SampleHeader {
    std::string name;
    uint32_t start = 0; // frames in the sample data; end is one past the last frame
    uint32_t end = 0;
    uint32_t loopStart = 0; // loop end is one past the loop's last frame
    uint32_t loopEnd = 0;
    uint32_t rate = 0;
    uint8_t rootKey = 60;
    int8_t correction = 0; // cents
    uint16_t link = 0;
    uint16_t type = 1; // 1 mono, 2 right, 4 left, 8 linked; 0x8000 ROM
    bool IsLeft() const { return (type & 0x7FFF) == 4; }
    bool IsRight() const { return (type & 0x7FFF) == 2; }
    bool IsRom() const { return (type & 0x8000) != 0; }
};

// One zone's generators merged into a table by operator, with the modulators it lists.
struct Sf2Zone {
    std::array<int16_t, kSf2GenCount> amount{};
    uint64_t present = 0; // bit per operator given by the zone
    std::vector<Sf2ModRecord> modulators;
    bool Has(int oper) const { return (present >> oper) & 1; }
    int Get(int oper, int fallback) const { return Has(oper) ? amount[oper] : fallback; }
    int Unsigned(int oper) const { return uint16_t(amount[oper]); }
    int RangeLow(int oper) const { return Has(oper) ? uint16_t(amount[oper]) & 0xFF : 0; }
    int RangeHigh(int oper) const { return Has(oper) ? uint16_t(amount[oper]) >> 8 : 127; }
    void Set(int oper, int value);
};

class Sf2File {
public:
    Sf2File() = default;
    ~Sf2File();
    Sf2File(const Sf2File&) = delete;
    Sf2File& operator=(const Sf2File&) = delete;

    // Opens and checks the file; false with Error() set when it cannot be opened or is not
    // a sound SoundFont 2 file.
    bool Open(const std::string& path);
    // The same on bytes held in memory; name stands for the file in messages.
    bool OpenBytes(std::string bytes, const std::string& name = "SoundFont");
    void Close();
    const std::string& Error() const { return error_; }

    // The tables without their terminal records.
    const std::vector<Sf2PresetHeader>& Presets() const { return presets_; }
    const std::vector<Sf2InstrumentHeader>& Instruments() const { return instruments_; }
    const std::vector<Sf2SampleHeader>& Samples() const { return samples_; }
    const std::string& BankName() const { return bankName_; }
    uint32_t SampleFrames() const { return frames_; }

    // The zones of a preset or an instrument in file order (index checked by the caller
    // against the tables above); the first may be the global zone.
    std::vector<Sf2Zone> PresetZones(size_t preset) const;
    std::vector<Sf2Zone> InstrumentZones(size_t instrument) const;

    // Reads frames [start, start + count) of the sample data into out (resized); false when
    // the range lies outside the data or the file cannot be read.
    bool ReadFrames(uint32_t start, uint32_t count, std::vector<int16_t>& out);

private:
    bool Scan();
    bool Fail(const std::string& what);
    bool ReadExact(uint64_t offset, void* dst, size_t size);
    bool ParseTables(const std::string& pdta);
    bool CheckReferences();
    std::vector<Sf2Zone> Zones(uint32_t firstBag, uint32_t endBag, const std::vector<Sf2Bag>& bags,
                               const std::vector<Sf2GenRecord>& gens,
                               const std::vector<Sf2ModRecord>& mods) const;

    std::string name_;
    std::string error_;
    std::FILE* file_ = nullptr;
    std::string bytes_;
    bool inMemory_ = false;
    uint64_t size_ = 0;
    uint64_t sampleOffset_ = 0;
    uint32_t frames_ = 0;
    std::string bankName_;
    std::vector<Sf2PresetHeader> presets_;
    std::vector<Sf2Bag> presetBags_;
    std::vector<Sf2GenRecord> presetGens_;
    std::vector<Sf2ModRecord> presetMods_;
    std::vector<Sf2InstrumentHeader> instruments_;
    std::vector<Sf2Bag> instrumentBags_;
    std::vector<Sf2GenRecord> instrumentGens_;
    std::vector<Sf2ModRecord> instrumentMods_;
    std::vector<Sf2SampleHeader> samples_;
    uint16_t presetEndBag_ = 0;
    uint16_t instrumentEndBag_ = 0;
};

} // namespace hx

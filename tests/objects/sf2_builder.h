// Builds small SoundFont 2 files in memory for tests and fuzz seeds: samples (written one
// after another into "smpl", each followed by 46 frames of silence), instruments and
// presets whose zones list their generators in order. The terminal records are added.
#pragma once

#include "objects/sf2_file.h"
#include "platform/byte_order.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace hx::test {

// Samples, instruments and presets are collected in any order, and nothing is laid out until
// Build. Zones refer to samples and instruments by position, counted from 0 in the order they were
// added. Values are not checked, so a test can also describe files that a reader should refuse.
class Sf2Builder {
public:
    struct Sample {
        std::string name;
        std::vector<int16_t> audio;
        uint32_t loopStart = 0, loopEnd = 0; // relative to the sample's first frame
        uint32_t rate = 44100;
        uint8_t rootKey = 60;
        int8_t correction = 0;
        uint16_t link = 0;
        uint16_t type = 1;
    };
    struct Zone {
        std::vector<std::pair<uint16_t, uint16_t>> gens;
        std::vector<Sf2ModRecord> mods;
        // The amount is reduced to its low 16 bits, so a negative one is stored in two's
        // complement: -1 becomes 0xFFFF. Returning the zone allows calls to be chained.
        Zone& Gen(uint16_t oper, int amount) {
            gens.emplace_back(oper, uint16_t(amount));
            return *this;
        }
        // Packs the low bound into the low byte and the high bound into the high byte: 36 to 60
        // gives 0x3C24. Both must lie within 0 to 255 to stay in their own byte.
        Zone& Range(uint16_t oper, int lo, int hi) { return Gen(oper, lo | (hi << 8)); }
        Zone& Mod(Sf2ModRecord m) {
            mods.push_back(m);
            return *this;
        }
    };
    struct Instrument {
        std::string name;
        std::vector<Zone> zones;
    };
    struct Preset {
        std::string name;
        uint16_t program = 0, bank = 0;
        std::vector<Zone> zones;
    };

    Sf2Builder& Add(Sample s) {
        samples.push_back(std::move(s));
        return *this;
    }
    Sf2Builder& Add(Instrument i) {
        instruments.push_back(std::move(i));
        return *this;
    }
    Sf2Builder& Add(Preset p) {
        presets.push_back(std::move(p));
        return *this;
    }

    // A preset of one instrument zone per sample given, each over the whole keyboard
    // unless the zone says otherwise.
    static Zone SampleZone(int sample) { return Zone().Gen(kSf2SampleId, sample); }
    static Zone InstrumentZone(int instrument) { return Zone().Gen(kSf2Instrument, instrument); }

    // Builds the table bodies first and wraps them last, because each chunk header needs the size
    // of its body. It changes no member, so it can be called again after more is added.
    std::string Build() const {
        std::string smpl;
        std::string shdr;
        for (const Sample& s : samples) {
            const uint32_t start = uint32_t(smpl.size() / 2);
            for (int16_t v : s.audio)
                AppendLe(smpl, uint16_t(v), 2);
            smpl.append(46 * 2, '\0');
            // The first frame after the audio, without the silence. A first sample of 100 frames
            // takes 0 to 100, and the next one starts at 146.
            const uint32_t end = start + uint32_t(s.audio.size());
            shdr += Name(s.name);
            AppendLe(shdr, start, 4);
            AppendLe(shdr, end, 4);
            // Loop points become positions in the whole sample chunk here: 10 in a sample starting
            // at 146 is written as 156.
            AppendLe(shdr, start + s.loopStart, 4);
            AppendLe(shdr, start + s.loopEnd, 4);
            AppendLe(shdr, s.rate, 4);
            shdr += char(s.rootKey);
            shdr += char(s.correction);
            AppendLe(shdr, s.link, 2);
            AppendLe(shdr, s.type, 2);
        }
        shdr += Name("EOS") + std::string(26, '\0');
        std::string phdr, pbag, pmod, pgen, inst, ibag, imod, igen;
        size_t bags = 0, gens = 0, mods = 0;
        for (const Preset& p : presets) {
            phdr += Name(p.name);
            AppendLe(phdr, p.program, 2);
            AppendLe(phdr, p.bank, 2);
            // Written before Zones raises the count, so it names the preset's first zone. If the
            // first preset has two zones, the presets get 0 and 2.
            AppendLe(phdr, bags, 2);
            phdr.append(12, '\0');
            Zones(p.zones, pbag, pgen, pmod, bags, gens, mods);
        }
        phdr += Name("EOP") + std::string(4, '\0');
        // The total closes the zone list of the last preset, as a reader finds an end in the next
        // record's start.
        AppendLe(phdr, bags, 2);
        phdr.append(12, '\0');
        Terminal(pbag, pgen, pmod, gens, mods);
        // Instruments index their own zone tables, so counting begins again at zero.
        bags = gens = mods = 0;
        for (const Instrument& i : instruments) {
            inst += Name(i.name);
            AppendLe(inst, bags, 2);
            Zones(i.zones, ibag, igen, imod, bags, gens, mods);
        }
        inst += Name("EOI");
        AppendLe(inst, bags, 2);
        Terminal(ibag, igen, imod, gens, mods);
        std::string ifil;
        AppendLe(ifil, version, 2);
        AppendLe(ifil, 1, 2);
        const std::string info = "INFO" + Chunk("ifil", ifil) + Chunk("INAM", bankName + '\0');
        const std::string sdta = "sdta" + Chunk("smpl", smpl);
        std::string pdta = "pdta";
        const std::pair<const char*, const std::string*> tables[] = {
            {"phdr", &phdr}, {"pbag", &pbag}, {"pmod", &pmod}, {"pgen", &pgen}, {"inst", &inst},
            {"ibag", &ibag}, {"imod", &imod}, {"igen", &igen}, {"shdr", &shdr}};
        for (auto [id, body] : tables) {
            // A replaced body still passes through Chunk, so its header carries the right size and
            // only the contents are damaged.
            auto it = replace.find(id);
            pdta += Chunk(id, it == replace.end() ? *body : it->second);
        }
        return Chunk("RIFF",
                     "sfbk" + Chunk("LIST", info) + Chunk("LIST", sdta) + Chunk("LIST", pdta));
    }

    // The offset of the first chunk header with this id in a built file.
    static size_t ChunkAt(const std::string& file, const std::string& id) { return file.find(id); }

    std::vector<Sample> samples;
    std::vector<Instrument> instruments;
    std::vector<Preset> presets;
    std::string bankName = "Test bank";
    // Bodies that replace the built ones of the "pdta" chunks with these ids (for damage).
    std::map<std::string, std::string> replace;
    uint16_t version = 2;

private:
    static std::string Name(const std::string& s) {
        // Cut to 19 characters so that the 20-byte field keeps at least one closing zero.
        std::string n = s.substr(0, 19);
        n.resize(20, '\0');
        return n;
    }
    static std::string Chunk(const std::string& id, const std::string& body) {
        std::string c = id;
        AppendLe(c, body.size(), 4);
        c += body;
        // Pads to an even length without counting the pad: a body of 5 bytes says 5 but takes 6.
        if (body.size() & 1) c += '\0';
        return c;
    }
    static void Zones(const std::vector<Zone>& zones, std::string& bag, std::string& gen,
                      std::string& mod, size_t& bags, size_t& gens, size_t& mods) {
        for (const Zone& z : zones) {
            // Stores the counts before this zone's records are added, which makes them the indexes
            // of its first generator and modulator. The counts are references, so they run on from
            // one preset or instrument to the next.
            AppendLe(bag, gens, 2);
            AppendLe(bag, mods, 2);
            ++bags;
            for (auto [oper, amount] : z.gens) {
                AppendLe(gen, oper, 2);
                AppendLe(gen, amount, 2);
                ++gens;
            }
            for (const Sf2ModRecord& m : z.mods) {
                AppendLe(mod, m.source, 2);
                AppendLe(mod, m.destination, 2);
                AppendLe(mod, uint16_t(m.amount), 2);
                AppendLe(mod, m.amountSource, 2);
                AppendLe(mod, m.transform, 2);
                ++mods;
            }
        }
    }
    static void Terminal(std::string& bag, std::string& gen, std::string& mod, size_t gens,
                         size_t mods) {
        // One more zone record marks where the last real zone ends. The zeros after it are one
        // empty generator of 4 bytes and one empty modulator of 10.
        AppendLe(bag, gens, 2);
        AppendLe(bag, mods, 2);
        gen.append(4, '\0');
        mod.append(10, '\0');
    }
};

} // namespace hx::test

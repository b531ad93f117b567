/*
 * Makes reproducible damaged copies of a well-formed file and records which of their bytes still
 * come from the clean one. Damage draws positions and sizes from a generator seeded by the caller,
 * then assembles the copy from left to right, adding bytes and the piece describing them in one
 * step. Whole and Touches answer from those pieces alone, without comparing content. DamageCorpus
 * runs Damage for each kind with a separate seed per copy, so a single copy can be made again on
 * its own. Offsets in pieces and descriptions refer to the clean file, not to the copy.
 */
#include "tests/tool/support/damage_corpus.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace tooltest {
namespace {

// Appends only: each call adds bytes together with the piece that describes them, so the piece
// sizes add up to the length of the copy. Calls may go back in the clean file, which is how ranges
// get repeated or reordered.
class Editor {
public:
    Editor(const std::vector<uint8_t>& clean, DamageKind kind) : clean_(clean) {
        copy_.kind = kind;
    }

    // Clean bytes [from, to).
    void Keep(uint64_t from, uint64_t to) {
        // The clamp and the empty check let callers pass ends past the file and empty gaps. For a
        // 100-byte file Keep(90, 120) adds ten bytes and Keep(100, 100) adds no piece.
        to = std::min<uint64_t>(to, clean_.size());
        if (to <= from) return;
        copy_.pieces.push_back({from, to - from, true});
        copy_.bytes.insert(copy_.bytes.end(), clean_.begin() + static_cast<std::ptrdiff_t>(from),
                           clean_.begin() + static_cast<std::ptrdiff_t>(to));
    }
    void Add(const std::vector<uint8_t>& bytes) {
        if (bytes.empty()) return;
        // Added bytes have no place in the clean file, so from is 0 and carries no meaning.
        copy_.pieces.push_back({0, bytes.size(), false});
        copy_.bytes.insert(copy_.bytes.end(), bytes.begin(), bytes.end());
    }
    DamagedCopy Done(std::string what) {
        copy_.what = std::move(what);
        // The copy is moved out, so the editor is spent after this call.
        return std::move(copy_);
    }

private:
    // Held by reference: the clean bytes must outlive the editor.
    const std::vector<uint8_t>& clean_;
    DamagedCopy copy_;
};

class Dice {
public:
    explicit Dice(uint64_t seed) : rng_(seed) {}
    uint64_t Uniform(uint64_t lo, uint64_t hi) { // [lo, hi)
        // An empty or one-value range gives lo without drawing, which also keeps hi - 1 from
        // falling below lo.
        if (hi <= lo + 1) return lo;
        return std::uniform_int_distribution<uint64_t>(lo, hi - 1)(rng_);
    }
    // Spread evenly over the orders of magnitude of [lo, hi].
    uint64_t Sized(uint64_t lo, uint64_t hi) {
        // lo must be at least 1, as the logarithm of 0 is not finite. For [1, 16384] the exponent
        // runs from 0 to about 9.7, so about half of the results are below 128. The + 1 lets
        // truncation reach hi itself.
        double x = std::uniform_real_distribution<double>(std::log(double(lo)),
                                                          std::log(double(hi) + 1))(rng_);
        // Rounding in log and exp can land just outside the range, hence the clamp.
        return std::clamp<uint64_t>(static_cast<uint64_t>(std::exp(x)), lo, hi);
    }
    std::vector<uint8_t> Noise(uint64_t n) {
        std::vector<uint8_t> b(n);
        for (auto& c : b)
            c = static_cast<uint8_t>(rng_());
        return b;
    }

private:
    std::mt19937_64 rng_;
};

std::string Range(const char* what, uint64_t at, uint64_t size) {
    return std::string(what) + " " + std::to_string(size) + " at " + std::to_string(at);
}

} // namespace

const char* DamageName(DamageKind kind) {
    // There is no default label, so a compiler that checks switches over enums can point out a
    // kind without a name.
    switch (kind) {
    case DamageKind::HeaderBits:
        return "header-bits";
    case DamageKind::Zeros:
        return "zeros";
    case DamageKind::Noise:
        return "noise";
    case DamageKind::Cut:
        return "cut";
    case DamageKind::ZeroTail:
        return "zero-tail";
    case DamageKind::Junk:
        return "junk";
    case DamageKind::Deleted:
        return "deleted";
    case DamageKind::Duplicated:
        return "duplicated";
    case DamageKind::EndMarker:
        return "end-marker";
    case DamageKind::HeaderObjects:
        return "header-objects";
    case DamageKind::Restart:
        return "restart";
    case DamageKind::JoinSelf:
        return "join-self";
    case DamageKind::JoinOther:
        return "join-other";
    case DamageKind::Burst:
        return "burst";
    case DamageKind::Several:
        return "several";
    case DamageKind::Swapped:
        return "swapped";
    case DamageKind::Splice:
        return "splice";
    case DamageKind::FfPadding:
        return "ff-padding";
    case DamageKind::ByteSwapped:
        return "byte-swapped";
    case DamageKind::IndexBetween:
        return "index-between";
    }
    return "?";
}

bool DamagedCopy::Whole(uint64_t offset, uint64_t size) const {
    // Clean pieces that follow each other in the clean file too read as one.
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Each clean piece is tried as a start and extended while the next piece continues it.
        // With 50 bytes duplicated at 100 the pieces are [0, 150), [100, 150) and [150, n).
        // Whole(120, 60) fails from the first, whose successor goes back to 100, but holds from
        // the second, which runs on into the third.
        if (!pieces[i].clean || offset < pieces[i].from) continue;
        uint64_t end = pieces[i].from + pieces[i].size;
        for (size_t j = i + 1; j < pieces.size() && pieces[j].clean && pieces[j].from == end; ++j)
            end += pieces[j].size;
        if (offset < end && offset + size <= end) return true;
    }
    return false;
}

bool DamagedCopy::Touches(uint64_t offset, uint64_t size) const {
    // Two half-open ranges overlap when each starts before the other ends. With 50 bytes deleted
    // at 100, Touches(90, 20) is true because of bytes 90 to 99, while Whole(90, 20) is false.
    return std::any_of(pieces.begin(), pieces.end(), [&](const Piece& p) {
        return p.clean && p.from < offset + size && offset < p.from + p.size;
    });
}

DamagedCopy Damage(const std::vector<uint8_t>& clean, const Layout& layout, DamageKind kind,
                   uint64_t seed) {
    // Every random choice below comes from this one generator, so adding, removing or reordering a
    // draw changes the copies that a given seed yields.
    Dice dice(seed);
    Editor e(clean, kind);
    uint64_t n = clean.size();
    // Skips the 18-byte DATA header, so the kinds that draw from dataStart leave everything up to
    // the first packet intact.
    uint64_t dataStart = layout.dataObjects.at(0) + 18;
    uint64_t dataEnd = layout.dataEnd;
    // Overwrites without shifting, so bytes after the damage keep their offsets.
    auto inPlace = [&](uint64_t at, const std::vector<uint8_t>& bytes) {
        e.Keep(0, at);
        e.Add(bytes);
        e.Keep(at + bytes.size(), n);
    };
    switch (kind) {
    case DamageKind::HeaderBits: {
        const LPacket& p = layout.packets.at(dice.Uniform(0, layout.packets.size()));
        // Bits are counted from the most significant one of the first header byte: bit 10 is in
        // byte 1 with mask 0x80 >> 2, which is 0x20.
        uint64_t bit = dice.Uniform(0, p.HeaderSize() * 8);
        uint64_t at = p.offset + bit / 8;
        inPlace(at, {static_cast<uint8_t>(clean[at] ^ (0x80 >> (bit % 8)))});
        return e.Done("bit " + std::to_string(bit) + " of the packet header at " +
                      std::to_string(p.offset));
    }
    case DamageKind::Zeros:
    case DamageKind::Noise:
    case DamageKind::FfPadding: {
        uint64_t at = dice.Uniform(dataStart, dataEnd);
        // Bounded by the end of the file, not of the data, so the range can run over whatever
        // follows the packets. With 100 bytes left, a drawn 5000 becomes 100.
        uint64_t size = std::min(dice.Sized(1, 16384), n - at);
        if (kind == DamageKind::Noise) {
            inPlace(at, dice.Noise(size));
            return e.Done(Range("noise", at, size));
        }
        uint8_t fill = kind == DamageKind::Zeros ? 0x00 : 0xFF;
        inPlace(at, std::vector<uint8_t>(size, fill));
        return e.Done(Range(fill ? "0xFF bytes" : "zeros", at, size));
    }
    case DamageKind::Cut: {
        uint64_t at = dice.Uniform(dataStart, n);
        e.Keep(0, at);
        return e.Done("cut at " + std::to_string(at));
    }
    case DamageKind::ZeroTail: {
        // The position range is that of a cut, but the copy keeps the length of the clean file.
        uint64_t at = dice.Uniform(dataStart, n);
        e.Keep(0, at);
        e.Add(std::vector<uint8_t>(n - at, 0));
        return e.Done("zeros from " + std::to_string(at));
    }
    case DamageKind::Junk: {
        uint64_t at = dice.Uniform(dataStart, dataEnd);
        uint64_t size = dice.Sized(1, 4096);
        e.Keep(0, at);
        e.Add(dice.Noise(size));
        e.Keep(at, n);
        return e.Done(Range("junk", at, size));
    }
    case DamageKind::Deleted: {
        uint64_t at = dice.Uniform(dataStart, dataEnd);
        uint64_t size = std::min(dice.Sized(1, 16384), n - at);
        e.Keep(0, at);
        e.Keep(at + size, n);
        return e.Done(Range("deleted", at, size));
    }
    case DamageKind::Duplicated: {
        uint64_t at = dice.Uniform(dataStart, dataEnd);
        // Bounded by dataEnd, so that nothing after the packets is written twice.
        uint64_t size = std::min(dice.Sized(16, 32768), dataEnd - at);
        e.Keep(0, at + size);
        e.Keep(at, at + size);
        e.Keep(at + size, n);
        return e.Done(Range("duplicated", at, size));
    }
    case DamageKind::EndMarker: {
        static const char* const kIds[] = {"INDX", "TAG", "RMMD", "RMJE", "DATA"};
        // Starts at 1 so that the id lands between two packets. With a single packet the draw
        // gives 1 and at() throws.
        const LPacket& p = layout.packets.at(dice.Uniform(1, layout.packets.size()));
        std::string id = kIds[dice.Uniform(0, 5)];
        e.Keep(0, p.offset);
        e.Add({id.begin(), id.end()});
        e.Keep(p.offset, n);
        return e.Done(id + " before the packet at " + std::to_string(p.offset));
    }
    case DamageKind::HeaderObjects: {
        uint64_t at = dice.Uniform(0, dataStart);
        bool flip = dice.Uniform(0, 2) == 0;
        uint8_t b = flip ? static_cast<uint8_t>(clean[at] ^ (1u << dice.Uniform(0, 8)))
                         : static_cast<uint8_t>(dice.Uniform(0, 256));
        // A replacement byte can equal the clean one by chance, and the copy would then be
        // undamaged. A drawn 0x2E over a clean 0x2E becomes 0x2F.
        if (b == clean[at]) b ^= 0x01;
        inPlace(at, {b});
        return e.Done(std::string(flip ? "bit flipped" : "byte changed") + " at " +
                      std::to_string(at));
    }
    case DamageKind::Restart: {
        uint64_t at = dice.Uniform(dataStart, dataEnd);
        e.Keep(0, at);
        // The whole file follows the fragment, so every clean range still counts as whole, even
        // where the first part breaks off inside a packet.
        e.Keep(0, n);
        return e.Done("restarted at " + std::to_string(at));
    }
    case DamageKind::JoinSelf:
        e.Keep(0, n);
        e.Keep(0, n);
        return e.Done("joined to itself");
    case DamageKind::JoinOther: {
        // Another recording made the same way: its header differs in the duration, its
        // payloads differ.
        std::vector<uint8_t> other = clean;
        uint64_t duration = layout.headerObjects.at(0).offset + 30;
        // This is the last byte of a four-byte big-endian field, so the flipped low bit changes
        // its value by just one.
        other.at(duration + 3) ^= 0x01;
        for (const LPacket& p : layout.packets)
            for (uint64_t at = p.offset + p.HeaderSize(); at < p.offset + p.length; ++at)
                other[at] ^= 0x5A;
        e.Keep(0, n);
        // Added as foreign bytes, although many equal the clean ones: Whole and Touches then speak
        // for the first file only. JoinSelf keeps both halves as clean.
        e.Add(other);
        return e.Done("joined to another file");
    }
    case DamageKind::Burst: {
        uint64_t at = dice.Uniform(dataStart, dataEnd);
        uint64_t end = std::min(dataEnd, at + 4096);
        e.Keep(0, at);
        for (uint64_t pos = at; pos < end;) {
            // The size is at least 1, so the loop advances. With at 1000, a size of 20 and a gap
            // of 300, noise covers 1000 to 1019, clean bytes run to 1319 and the next burst starts
            // at 1320. Near the end both are cut to fit the window.
            uint64_t size = std::min(dice.Sized(1, 64), end - pos);
            e.Add(dice.Noise(size));
            uint64_t gap = std::min(dice.Sized(16, 1024), end - pos - size);
            e.Keep(pos + size, pos + size + gap);
            pos += size + gap;
        }
        e.Keep(end, n);
        return e.Done(Range("bursts over", at, end - at));
    }
    case DamageKind::Several: {
        std::vector<uint64_t> places;
        for (uint64_t i = dice.Uniform(2, 5); i > 0; --i)
            places.push_back(dice.Uniform(dataStart, dataEnd));
        std::sort(places.begin(), places.end());
        std::string what;
        uint64_t pos = 0;
        for (uint64_t at : places) {
            // A place inside a range already used up is dropped. With places 500, 700 and 2000 and
            // 300 zeros at 500, pos becomes 800, so 700 is skipped and clean bytes 800 to 1999
            // come before the third damage.
            if (at < pos) continue;
            e.Keep(pos, at);
            // Drawn before the kind of damage is chosen, though a flipped bit does not use it.
            uint64_t size = std::min(dice.Sized(1, 2048), dataEnd - at);
            switch (dice.Uniform(0, 4)) {
            case 0:
                e.Add({static_cast<uint8_t>(clean[at] ^ (1u << dice.Uniform(0, 8)))});
                pos = at + 1;
                what += " bit at " + std::to_string(at);
                break;
            case 1:
                e.Add(std::vector<uint8_t>(size, 0));
                pos = at + size;
                what += " " + Range("zeros", at, size);
                break;
            case 2:
                pos = at + size;
                what += " " + Range("deleted", at, size);
                break;
            default:
                e.Add(dice.Noise(size));
                // Junk is inserted, not written over, so clean bytes resume at the same offset.
                pos = at;
                what += " " + Range("junk", at, size);
                break;
            }
        }
        e.Keep(pos, n);
        return e.Done("several:" + what);
    }
    case DamageKind::Swapped: {
        size_t count = layout.packets.size();
        // Needs at least two packets, as count - 2 is unsigned. The blocks are [i, j) and [j, k),
        // of at most 15 and 16 packets. With i 3, j 5 and k 9 the copy holds packets 0-2, 5-8, 3-4
        // and then 9 onwards.
        size_t i = dice.Uniform(0, count - 2);
        size_t j = dice.Uniform(i + 1, std::min(count, i + 16));
        size_t k = dice.Uniform(j + 1, std::min(count, j + 16) + 1);
        uint64_t a = layout.packets[i].offset, b = layout.packets[j].offset;
        // k may equal count, one past the last packet, and the second block then ends with the
        // data.
        uint64_t c = k < count ? layout.packets[k].offset : dataEnd;
        e.Keep(0, a);
        e.Keep(b, c);
        e.Keep(a, b);
        e.Keep(c, n);
        return e.Done("packets " + std::to_string(i) + "-" + std::to_string(j - 1) + " after " +
                      std::to_string(j) + "-" + std::to_string(k - 1));
    }
    case DamageKind::Splice: {
        size_t count = layout.packets.size();
        size_t from = dice.Uniform(0, count);
        // Takes one to three packets, fewer when the last packet comes first.
        size_t to = std::min(count, from + dice.Uniform(1, 4));
        // Needs at least two packets, so that a packet 1 exists to insert before. The place may
        // equal from, and the packets then appear twice in a row.
        size_t before = dice.Uniform(1, count);
        uint64_t a = layout.packets[from].offset;
        uint64_t b = to < count ? layout.packets[to].offset : dataEnd;
        uint64_t at = layout.packets[before].offset;
        e.Keep(0, at);
        e.Keep(a, b);
        e.Keep(at, n);
        return e.Done("packets " + std::to_string(from) + "-" + std::to_string(to - 1) +
                      " also before packet " + std::to_string(before));
    }
    case DamageKind::ByteSwapped: {
        const LPacket& p = layout.packets.at(dice.Uniform(0, layout.packets.size()));
        std::vector<uint8_t> header(clean.begin() + static_cast<std::ptrdiff_t>(p.offset),
                                    clean.begin() + static_cast<std::ptrdiff_t>(p.offset + 6));
        // Swaps each of the three byte pairs at the start of the header: 00 01 02 58 00 03 becomes
        // 01 00 58 02 03 00. Later header bytes stay as they are.
        for (size_t i = 0; i < header.size(); i += 2)
            std::swap(header[i], header[i + 1]);
        inPlace(p.offset, header);
        return e.Done("header fields byte-swapped at " + std::to_string(p.offset));
    }
    case DamageKind::IndexBetween: {
        const LPacket& p = layout.packets.at(dice.Uniform(1, layout.packets.size()));
        // The first 20 bytes are the index object, whose own size field says 20. The 18-byte DATA
        // header starts at byte 20, with its size field at bytes 24 to 27.
        std::vector<uint8_t> between = {'I', 'N', 'D', 'X', 0, 0, 0, 20,  0,   0,   0,   0, 0,
                                        0,   0,   0,   0,   0, 0, 0, 'D', 'A', 'T', 'A', 0, 0,
                                        0,   0,   0,   0,   0, 0, 0, 0,   0,   0,   0,   0};
        // The new DATA object spans its own header and all packets from here to dataEnd. The loop
        // stores this size with the most significant byte first.
        uint64_t size = 18 + dataEnd - p.offset;
        for (int i = 0; i < 4; ++i)
            between[24 + static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (24 - 8 * i));
        e.Keep(0, p.offset);
        e.Add(between);
        e.Keep(p.offset, n);
        return e.Done("an empty index and a DATA header before the packet at " +
                      std::to_string(p.offset));
    }
    }
    // Reached only for a value outside the enum, and the copy then has no bytes and no pieces.
    return e.Done("none");
}

std::vector<DamagedCopy> DamageCorpus(const std::vector<uint8_t>& clean, const Layout& layout,
                                      uint64_t seed, int perKind) {
    std::vector<DamagedCopy> corpus;
    // The factors keep seeds apart for up to 10007 copies per kind. Seed 1, kind value 2 and copy
    // 3 give 1000003 + 20014 + 3 = 1020020.
    for (DamageKind kind : kDamageKinds)
        for (int i = 0; i < perKind; ++i)
            corpus.push_back(Damage(clean, layout, kind,
                                    seed * 1'000'003 + static_cast<uint64_t>(kind) * 10'007 +
                                        static_cast<uint64_t>(i)));
    return corpus;
}

} // namespace tooltest

#include "tests/tool/support/damage_corpus.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace tooltest {
namespace {

class Editor {
public:
    Editor(const std::vector<uint8_t>& clean, DamageKind kind) : clean_(clean) {
        copy_.kind = kind;
    }

    // Clean bytes [from, to).
    void Keep(uint64_t from, uint64_t to) {
        to = std::min<uint64_t>(to, clean_.size());
        if (to <= from) return;
        copy_.pieces.push_back({from, to - from, true});
        copy_.bytes.insert(copy_.bytes.end(), clean_.begin() + static_cast<std::ptrdiff_t>(from),
                           clean_.begin() + static_cast<std::ptrdiff_t>(to));
    }
    void Add(const std::vector<uint8_t>& bytes) {
        if (bytes.empty()) return;
        copy_.pieces.push_back({0, bytes.size(), false});
        copy_.bytes.insert(copy_.bytes.end(), bytes.begin(), bytes.end());
    }
    DamagedCopy Done(std::string what) {
        copy_.what = std::move(what);
        return std::move(copy_);
    }

private:
    const std::vector<uint8_t>& clean_;
    DamagedCopy copy_;
};

class Dice {
public:
    explicit Dice(uint64_t seed) : rng_(seed) {}
    uint64_t Uniform(uint64_t lo, uint64_t hi) { // [lo, hi)
        if (hi <= lo + 1) return lo;
        return std::uniform_int_distribution<uint64_t>(lo, hi - 1)(rng_);
    }
    // Spread evenly over the orders of magnitude of [lo, hi].
    uint64_t Sized(uint64_t lo, uint64_t hi) {
        double x = std::uniform_real_distribution<double>(std::log(double(lo)),
                                                          std::log(double(hi) + 1))(rng_);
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
    }
    return "?";
}

bool DamagedCopy::Whole(uint64_t offset, uint64_t size) const {
    // Clean pieces that follow each other in the clean file too read as one.
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].clean || offset < pieces[i].from) continue;
        uint64_t end = pieces[i].from + pieces[i].size;
        for (size_t j = i + 1; j < pieces.size() && pieces[j].clean && pieces[j].from == end; ++j)
            end += pieces[j].size;
        if (offset < end && offset + size <= end) return true;
    }
    return false;
}

bool DamagedCopy::Touches(uint64_t offset, uint64_t size) const {
    return std::any_of(pieces.begin(), pieces.end(), [&](const Piece& p) {
        return p.clean && p.from < offset + size && offset < p.from + p.size;
    });
}

DamagedCopy Damage(const std::vector<uint8_t>& clean, const Layout& layout, DamageKind kind,
                   uint64_t seed) {
    Dice dice(seed);
    Editor e(clean, kind);
    uint64_t n = clean.size();
    uint64_t dataStart = layout.dataObjects.at(0) + 18;
    uint64_t dataEnd = layout.dataEnd;
    auto inPlace = [&](uint64_t at, const std::vector<uint8_t>& bytes) {
        e.Keep(0, at);
        e.Add(bytes);
        e.Keep(at + bytes.size(), n);
    };
    switch (kind) {
    case DamageKind::HeaderBits: {
        const LPacket& p = layout.packets.at(dice.Uniform(0, layout.packets.size()));
        uint64_t bit = dice.Uniform(0, p.HeaderSize() * 8);
        uint64_t at = p.offset + bit / 8;
        inPlace(at, {static_cast<uint8_t>(clean[at] ^ (0x80 >> (bit % 8)))});
        return e.Done("bit " + std::to_string(bit) + " of the packet header at " +
                      std::to_string(p.offset));
    }
    case DamageKind::Zeros:
    case DamageKind::Noise: {
        uint64_t at = dice.Uniform(dataStart, dataEnd);
        uint64_t size = std::min(dice.Sized(1, 16384), n - at);
        bool zeros = kind == DamageKind::Zeros;
        inPlace(at, zeros ? std::vector<uint8_t>(size, 0) : dice.Noise(size));
        return e.Done(Range(zeros ? "zeros" : "noise", at, size));
    }
    case DamageKind::Cut: {
        uint64_t at = dice.Uniform(dataStart, n);
        e.Keep(0, at);
        return e.Done("cut at " + std::to_string(at));
    }
    case DamageKind::ZeroTail: {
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
        uint64_t size = std::min(dice.Sized(16, 32768), dataEnd - at);
        e.Keep(0, at + size);
        e.Keep(at, at + size);
        e.Keep(at + size, n);
        return e.Done(Range("duplicated", at, size));
    }
    case DamageKind::EndMarker: {
        static const char* const kIds[] = {"INDX", "TAG", "RMMD", "RMJE", "DATA"};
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
        if (b == clean[at]) b ^= 0x01;
        inPlace(at, {b});
        return e.Done(std::string(flip ? "bit flipped" : "byte changed") + " at " +
                      std::to_string(at));
    }
    }
    return e.Done("none");
}

std::vector<DamagedCopy> DamageCorpus(const std::vector<uint8_t>& clean, const Layout& layout,
                                      uint64_t seed, int perKind) {
    std::vector<DamagedCopy> corpus;
    for (DamageKind kind : kDamageKinds)
        for (int i = 0; i < perKind; ++i)
            corpus.push_back(Damage(clean, layout, kind,
                                    seed * 1'000'003 + static_cast<uint64_t>(kind) * 10'007 +
                                        static_cast<uint64_t>(i)));
    return corpus;
}

} // namespace tooltest

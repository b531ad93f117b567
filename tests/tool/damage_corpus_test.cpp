// Hundreds of damaged copies of the fixtures, made by a seeded generator, converted in all three
// modes in the test process: each gives a valid file or a clear refusal; every packet whose bytes
// the damage left whole is written, once; nothing else is written but clean packets, clean
// headers over a damaged payload, and headers whose damage no container check can see.
#include "tests/tool/support/damage_corpus.h"

#include "tests/support/param_name.h"
#include "tests/tool/support/files.h"
#include "tests/tool/support/fixtures.h"
#include "tests/tool/support/in_process.h"
#include "tests/tool/support/report_lines.h"
#include "tests/tool/support/rm_checker.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace tooltest {
namespace {

using quorpel::Mode;

// A kept packet may carry header damage that no check of the container can see: a timestamp
// moved by less than this within its stream's sequence, or a changed key frame / reliable flag.
constexpr int64_t kUnseenTimestampMs = 1000;

int PerKind() {
    const char* n = std::getenv("QUORPEL_CORPUS_PER_KIND");
    return n ? std::atoi(n) : 8;
}

bool Wanted(const LStream& s, Mode mode) {
    if (!s.Physical()) return false;
    switch (mode) {
    case Mode::Audio:
        return s.mime.rfind("audio/", 0) == 0;
    case Mode::Video:
        return s.mime.rfind("video/", 0) == 0;
    case Mode::Repair:
        return true;
    }
    return false;
}

const char* ModeName(Mode mode) {
    return mode == Mode::Audio ? "+u=y" : mode == Mode::Video ? "+u=q" : "+u=";
}

struct Tally {
    int cases = 0, runs = 0, refused = 0;
    uint64_t whole = 0, found = 0, restored = 0, damagedPayload = 0, unseenHeader = 0;
    std::vector<std::string> failures;
};

class CaseChecker {
public:
    CaseChecker(const std::vector<uint8_t>& clean, const Layout& layout, const DamagedCopy& copy,
                Mode mode, Tally& tally)
        : clean_(clean), layout_(layout), copy_(copy), mode_(mode), tally_(tally) {}

    void Run() {
        InProcess run = ConvertBytes(copy_.bytes, mode_);
        ++tally_.runs;
        size_t wholeHere = 0;
        for (const auto& p : layout_.packets)
            if (Wanted(*layout_.Stream(p.stream), mode_) && copy_.Whole(p.offset, p.length))
                ++wholeHere;
        if (run.exitCode != 0) {
            ++tally_.refused;
            // Refusing is right only when the damage reached the header or left no packet whole.
            bool headerWhole = copy_.Whole(0, layout_.dataObjects[0] + 18);
            if (headerWhole && wholeHere > 0) Fail("refused: " + run.error);
            return;
        }
        Checked checked = CheckWritten(run.output);
        if (!checked.problems.empty()) {
            Fail("invalid output: " + checked.problems[0]);
            return;
        }
        MapStreams(checked.layout);
        std::map<size_t, int> seen; // clean packet index -> times written
        for (const auto& o : checked.layout.packets)
            Classify(o, seen);
        for (size_t i = 0; i < layout_.packets.size(); ++i) {
            const LPacket& p = layout_.packets[i];
            if (!Wanted(*layout_.Stream(p.stream), mode_)) continue;
            if (!copy_.Whole(p.offset, p.length)) continue;
            if (!StreamWritten(p.stream)) {
                if (MediaHeaderWhole(p.stream))
                    Fail("stream " + std::to_string(p.stream) + " lost");
                continue;
            }
            ++tally_.whole;
            if (seen[i] > 0)
                ++tally_.found;
            else
                Fail("lost whole packet " + Describe(p));
        }
        size_t wanted =
            std::count_if(layout_.packets.begin(), layout_.packets.end(), [&](const LPacket& p) {
                return Wanted(*layout_.Stream(p.stream), mode_);
            });
        bool reported = std::any_of(run.lines.begin(), run.lines.end(), [](const auto& l) {
            return l.rfind("dropped: ", 0) == 0 && l.rfind("dropped: stream ", 0) != 0;
        });
        if (checked.layout.packets.size() < wanted && !reported)
            Fail("packets lost without a \"dropped:\" line");
        for (const auto& [i, times] : seen)
            if (times > 1)
                Fail("packet written " + std::to_string(times) +
                     " times: " + Describe(layout_.packets[i]));
        if (mode_ == Mode::Repair) {
            // The account: every byte kept, mended or named, adding up to the file.
            auto shares = SharesOf(run.lines);
            if (!shares || shares->total != copy_.bytes.size() ||
                shares->Sum() != copy_.bytes.size())
                Fail("the bytes kept, mended and left out do not add up to the file");
            else if (NamedBytes(run.lines) != shares->copies + shares->foreign + shares->dropped)
                Fail("the \"dropped:\" lines name " + std::to_string(NamedBytes(run.lines)) +
                     " bytes, the account leaves out " +
                     std::to_string(shares->copies + shares->foreign + shares->dropped));
            InProcess again = ConvertBytes(run.output, Mode::Repair);
            if (again.exitCode != 0 || again.output != run.output)
                Fail("repairing the repair changes it");
        }
    }

private:
    std::string Describe(const LPacket& p) const {
        return "(stream " + std::to_string(p.stream) + ", time " + std::to_string(p.timestamp) +
               ", " + std::to_string(p.length) + " bytes at " + std::to_string(p.offset) + ")";
    }

    void Fail(const std::string& what) {
        // QUORPEL_CORPUS_DUMP=FOLDER keeps the failing copies for a closer look.
        if (const char* dump = std::getenv("QUORPEL_CORPUS_DUMP")) {
            std::string name = std::string(DamageName(copy_.kind)) + "-" +
                               std::to_string(tally_.failures.size()) + ".rm";
            WriteFile(std::string(dump) + "/" + name, copy_.bytes);
            tally_.failures.push_back("(" + name + ")");
        }
        tally_.failures.push_back(std::string(DamageName(copy_.kind)) + " [" + copy_.what + "] " +
                                  ModeName(mode_) + ": " + what);
    }

    // Output streams in order map to the clean streams of the mode: by MIME type and
    // type-specific data, else in header order.
    void MapStreams(const Layout& out) {
        std::vector<const LStream*> open;
        for (const auto& s : layout_.streams)
            if (Wanted(s, mode_)) open.push_back(&s);
        for (const auto& s : out.streams) {
            if (!s.Physical()) continue;
            auto exact = std::find_if(open.begin(), open.end(), [&](const LStream* c) {
                return c->mime == s.mime && c->typeSpecific == s.typeSpecific;
            });
            auto chosen = exact != open.end() ? exact : open.begin();
            if (chosen == open.end()) continue;
            streamOf_[s.number] = (*chosen)->number;
            open.erase(chosen);
        }
    }

    bool StreamWritten(uint16_t clean) const {
        for (const auto& [out, c] : streamOf_)
            if (c == clean) return true;
        return false;
    }

    bool MediaHeaderWhole(uint16_t stream) const {
        const LStream* s = layout_.Stream(stream);
        for (const auto& o : layout_.headerObjects)
            if (o.offset == s->offset) return copy_.Whole(o.offset, o.bytes.size());
        return true;
    }

    void Classify(const LPacket& o, std::map<size_t, int>& seen) {
        auto mapped = streamOf_.find(o.stream);
        if (mapped == streamOf_.end()) {
            Fail("packet of an unmapped stream");
            return;
        }
        uint16_t stream = mapped->second;
        const auto& packets = layout_.packets;
        for (size_t i = 0; i < packets.size(); ++i) {
            const LPacket& c = packets[i];
            if (c.stream == stream && c.timestamp == o.timestamp && c.flags == o.flags &&
                c.version == o.version && c.asmRule == o.asmRule && c.payload == o.payload) {
                if (copy_.Whole(c.offset, c.length) || seen[i] == 0) {
                    ++seen[i];
                    if (!copy_.Whole(c.offset, c.length)) ++tally_.restored;
                    return;
                }
            }
        }
        // A clean header over a payload the damage changed (the flags of either version are
        // not compared: no check can see their damage), or one whose damaged length was mended
        // from its stream's one packet size.
        for (const LPacket& c : packets) {
            bool headerWhole =
                copy_.Whole(c.offset, 2) && copy_.Whole(c.offset + 4, c.HeaderSize() - 4);
            if (c.stream == stream && c.timestamp == o.timestamp && c.version == o.version &&
                c.length == o.length && !copy_.Whole(c.offset, c.length) && headerWhole) {
                ++tally_.damagedPayload;
                return;
            }
        }
        // Header damage no container check can see, over a whole payload.
        for (const LPacket& c : packets) {
            if (c.payload != o.payload || copy_.Whole(c.offset, c.length)) continue;
            bool streamSame = c.stream == stream;
            bool timeClose =
                std::llabs(int64_t{c.timestamp} - int64_t{o.timestamp}) < kUnseenTimestampMs;
            bool flagsClose = c.version == o.version && ((c.flags ^ o.flags) & ~0x03) == 0;
            if (streamSame && timeClose && flagsClose) {
                ++tally_.unseenHeader;
                return;
            }
        }
        // Damaged flags (or version 1 ASM fields) over a damaged payload.
        for (const LPacket& c : packets) {
            if (c.stream == stream && c.timestamp == o.timestamp && c.version == o.version &&
                c.length == o.length && !copy_.Whole(c.offset, c.length) &&
                copy_.Whole(c.offset, 10)) {
                ++tally_.unseenHeader;
                return;
            }
        }
        Fail("stray packet (stream " + std::to_string(stream) + ", time " +
             std::to_string(o.timestamp) + ", " + std::to_string(o.length) + " bytes)");
    }

    const std::vector<uint8_t>& clean_;
    const Layout& layout_;
    const DamagedCopy& copy_;
    Mode mode_;
    Tally& tally_;
    std::map<uint16_t, uint16_t> streamOf_; // output stream number -> clean stream number
};

class DamageCorpusTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DamageCorpusTest, KeepsEveryWholePacketAndNothingStray) {
    std::vector<uint8_t> clean = ReadFile(Fixture(GetParam()));
    Layout layout = ReadLayout(clean);
    auto started = std::chrono::steady_clock::now();
    std::map<DamageKind, Tally> tallies;
    for (const DamagedCopy& copy : DamageCorpus(clean, layout, 13, PerKind())) {
        Tally& tally = tallies[copy.kind];
        ++tally.cases;
        std::vector<uint8_t> before = copy.bytes;
        for (Mode mode : {Mode::Audio, Mode::Video, Mode::Repair}) {
            bool applies = std::any_of(layout.streams.begin(), layout.streams.end(),
                                       [&](const LStream& s) { return Wanted(s, mode); });
            if (applies) CaseChecker(clean, layout, copy, mode, tally).Run();
        }
        ASSERT_EQ(copy.bytes, before);
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::ostringstream table;
    table << GetParam() << " (" << seconds << " s)\n"
          << "kind            cases runs refused  whole  found restored damagedPayload "
             "unseenHeader\n";
    size_t failures = 0;
    for (const auto& [kind, t] : tallies) {
        char line[160];
        std::snprintf(
            line, sizeof line, "%-15s %5d %4d %7d %6llu %6llu %8llu %14llu %12llu\n",
            DamageName(kind), t.cases, t.runs, t.refused, static_cast<unsigned long long>(t.whole),
            static_cast<unsigned long long>(t.found), static_cast<unsigned long long>(t.restored),
            static_cast<unsigned long long>(t.damagedPayload),
            static_cast<unsigned long long>(t.unseenHeader));
        table << line;
        for (const auto& f : t.failures)
            if (failures++ < 40) ADD_FAILURE() << f;
    }
    std::printf("%s", table.str().c_str());
    EXPECT_EQ(failures, 0u);
}

// The smallest window the walk takes is refilled many times over a file: views kept across a
// refill would read freed memory (the sanitizers see it), and the result must be the one a
// window holding the whole file gives.
TEST(DamageCorpusWindow, TheSmallestWindowGivesWhatAWholeFileWindowGives) {
    constexpr size_t kSmallest = 64 * 1024 + 16;
    std::vector<uint8_t> clean = ReadFile(Fixture("rv10_ac3.rm"));
    Layout layout = ReadLayout(clean);
    for (const DamagedCopy& copy : DamageCorpus(clean, layout, 17, 2)) {
        for (Mode mode : {Mode::Video, Mode::Repair}) {
            InProcess small = ConvertBytes(copy.bytes, mode, kSmallest);
            InProcess whole = ConvertBytes(copy.bytes, mode);
            EXPECT_EQ(small.exitCode, whole.exitCode) << DamageName(copy.kind) << copy.what;
            EXPECT_TRUE(small.output == whole.output) << DamageName(copy.kind) << copy.what;
            EXPECT_EQ(small.lines, whole.lines) << DamageName(copy.kind) << copy.what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DamageCorpusTest,
                         ::testing::Values("rv10_ac3.rm", "rv20_ac3.rmvb", "rv10_only.rm",
                                           "ac3_only.rm", "rich.rm", "multirate_v1.rm",
                                           "cook_like.rm"),
                         [](const auto& p) { return testsupport::ParamName(p.param); });

} // namespace
} // namespace tooltest

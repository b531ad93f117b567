// Writes the fuzz targets' seeds into a folder: the start of every fixture (made by ffmpeg and by
// the fixture builder: logical streams, MLTI, version 1 packets, several DATA objects, an old
// index, a metadata tail), its first packets only so that seeds stay small, and a damaged copy
// of one of them of every kind.
#include "tests/tool/support/damage_corpus.h"
#include "tests/tool/support/files.h"
#include "tests/tool/support/fixtures.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rmff_fuzz_seeds FOLDER\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    // The header and the packets that start in the first kSeedBytes of the data.
    constexpr uint64_t kSeedBytes = 6000;
    auto small = [&](const std::vector<uint8_t>& file) {
        tooltest::Layout layout = tooltest::ReadLayout(file);
        uint64_t end = layout.dataObjects.at(0) + 18;
        for (const auto& p : layout.packets)
            if (p.offset < layout.dataObjects.at(0) + kSeedBytes) end = p.offset + p.length;
        return std::vector<uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(end));
    };
    for (const char* name : {"rv10_ac3.rm", "rv20_ac3.rmvb", "rv10_only.rm", "ac3_only.rm",
                             "rich.rm", "rich_reference.rm", "multirate_v1.rm"})
        tooltest::WriteFile(folder / name, small(tooltest::ReadFile(tooltest::Fixture(name))));
    // rich.rm whole: its several DATA objects, index and tail lie past the first packets.
    tooltest::WriteFile(folder / "rich-whole.rm", tooltest::ReadFile(tooltest::Fixture("rich.rm")));
    // Larger than the targets' window: a whole file, and a damaged first object followed by
    // more junk than the window holds before the rest of the file.
    std::vector<uint8_t> whole = tooltest::ReadFile(tooltest::Fixture("rv10_ac3.rm"));
    tooltest::WriteFile(folder / "rv10_ac3-whole.rm", whole);
    std::vector<uint8_t> junk(whole.begin(), whole.begin() + 18);
    junk.resize(18 + 150'000, 0xEE);
    junk.insert(junk.end(), whole.begin() + 68, whole.end());
    tooltest::WriteFile(folder / "junk-after-file-header.rm", junk);
    std::vector<uint8_t> clean = small(tooltest::ReadFile(tooltest::Fixture("rv10_ac3.rm")));
    tooltest::Layout layout = tooltest::ReadLayout(clean);
    for (const auto& copy : tooltest::DamageCorpus(clean, layout, 7, 1))
        tooltest::WriteFile(
            folder / (std::string("small-") + tooltest::DamageName(copy.kind) + ".rm"), copy.bytes);
    return 0;
}

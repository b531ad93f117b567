// Writes the fuzz target's seeds into a folder: the fixtures (made by ffmpeg and by the fixture
// builder: logical streams, MLTI, version 1 packets, several DATA objects, an old index, a
// metadata tail) and a damaged copy of one of them of every kind.
#include "tests/tool/support/damage_corpus.h"
#include "tests/tool/support/files.h"
#include "tests/tool/support/fixtures.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rmff_fuzz_seeds FOLDER\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const char* name : {"rv10_ac3.rm", "rv20_ac3.rmvb", "rv10_only.rm", "ac3_only.rm",
                             "rich.rm", "rich_reference.rm", "multirate_v1.rm"})
        std::filesystem::copy_file(tooltest::Fixture(name), folder / name,
                                   std::filesystem::copy_options::overwrite_existing);
    std::vector<uint8_t> clean = tooltest::ReadFile(tooltest::Fixture("rich.rm"));
    tooltest::Layout layout = tooltest::ReadLayout(clean);
    for (const auto& copy : tooltest::DamageCorpus(clean, layout, 7, 1))
        tooltest::WriteFile(
            folder / (std::string("rich-") + tooltest::DamageName(copy.kind) + ".rm"), copy.bytes);
    return 0;
}

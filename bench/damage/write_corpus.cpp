// Writes the damage corpus of the tool tests for the given clean files: for each, every kind of
// damage PER_KIND times, from the same seed as the tests, into FOLDER/NAME/KIND-I.rm.
//   bench_damage_corpus FOLDER PER_KIND CLEAN...
#include "tests/tool/support/damage_corpus.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_damage_corpus FOLDER PER_KIND CLEAN...\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    int perKind = std::atoi(argv[2]);
    for (int i = 3; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::vector<uint8_t> clean((std::istreambuf_iterator<char>(in)), {});
        tooltest::Layout layout = tooltest::ReadLayout(clean);
        std::filesystem::path out = folder / std::filesystem::path(argv[i]).filename();
        std::filesystem::create_directories(out);
        std::map<tooltest::DamageKind, int> n;
        // Seed 13, as the corpus test.
        for (const auto& copy : tooltest::DamageCorpus(clean, layout, 13, perKind)) {
            std::ofstream f(out / (std::string(tooltest::DamageName(copy.kind)) + "-" +
                                   std::to_string(n[copy.kind]++) + ".rm"),
                            std::ios::binary);
            f.write(reinterpret_cast<const char*>(copy.bytes.data()),
                    static_cast<std::streamsize>(copy.bytes.size()));
        }
    }
    return 0;
}

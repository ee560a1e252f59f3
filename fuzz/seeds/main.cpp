// fuzz_seeds OUTDIR: writes every registered corpus into OUTDIR/<corpus>/.
#include "seeds.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <utility>
#include <vector>

namespace hx::fuzz {
namespace {
// The list is a local static, built on first use, because registrars in other source files run
// before main in no fixed order and may come before a global here was constructed.
std::vector<std::pair<std::string, SeedWriter>>& Writers() {
    static std::vector<std::pair<std::string, SeedWriter>> writers;
    return writers;
}
} // namespace

SeedRegistrar::SeedRegistrar(const char* corpus, SeedWriter writer) {
    Writers().emplace_back(corpus, writer);
}

// The folder must exist, since ofstream creates none; main makes it before calling a writer.
// Binary mode keeps newline bytes as they are on Windows.
void WriteSeed(const std::string& folder, const std::string& name, std::string_view bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace hx::fuzz

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds OUTDIR\n";
        return 2;
    }
    for (auto& [corpus, writer] : hx::fuzz::Writers()) {
        std::string folder = std::string(argv[1]) + "/" + corpus;
        std::filesystem::create_directories(folder);
        writer(folder);
        std::cout << corpus << '\n';
    }
    return 0;
}

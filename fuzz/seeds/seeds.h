// Seed corpora for the fuzz targets, written by the build with the project's own writers.
// Each corpus registers a function: static hx::fuzz::SeedRegistrar reg("wav", &WriteWavSeeds);
#pragma once

#include <string>
#include <string_view>

namespace hx::fuzz {

using SeedWriter = void (*)(const std::string& folder);

struct SeedRegistrar {
    SeedRegistrar(const char* corpus, SeedWriter writer);
};

// Writes bytes as folder/name.
void WriteSeed(const std::string& folder, const std::string& name, std::string_view bytes);

} // namespace hx::fuzz

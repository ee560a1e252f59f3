// What the subcommands that list a MIDI file share: the song loaded as the renderer loads
// it (without the bank), at the output rate --rate asks for, its messages naming the file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace hx {
class CTovoDoc;
}

namespace hx::cli {

// Checks and applies --rate (a usage error when out of range), loads the song and prints
// its warnings, then returns what list returns for it; the failure status when the song
// does not load. The file stays the messages' file while list runs.
int ListSong(const std::string& song, std::optional<int64_t> rate,
             const std::function<int(const CTovoDoc&)>& list);

} // namespace hx::cli

// harmolith render A.mid B.mid ... [--jobs N]: renders each song to its own WAV file, N
// songs at a time, each in a process of its own (so memory grows with N, not with the
// number of songs), with one progress display for the whole batch. A song that fails is
// reported with its messages and the others go on; the batch then exits with status 1.
#pragma once

#include <string>
#include <vector>

namespace hx::cli {

struct BatchOptions {
    std::vector<std::string> songs;
    std::string output; // a folder for the WAV files; "" = next to each song
    int jobs = 0;       // songs at a time; 0 = the cores this process may run on
    bool quiet = false; // no progress display
    bool noFile = false;
};

// The cores this process may run on (its affinity mask), at least 1.
int UsableCores();

// The WAV file of a song: SONG.wav next to it, or in folder when one is given.
std::string BatchOutputPath(const std::string& song, const std::string& folder);

// Renders the batch; returns the exit status (0, 1 when any song failed, 130 on Ctrl-C).
// childArgs are the render flags given to every song's render.
int RenderBatch(const BatchOptions& options, const std::vector<std::string>& childArgs);

// The render flags of this process's command line with the songs, --jobs and the output
// taken out: what every song of the batch is rendered with.
std::vector<std::string> ForwardedRenderArgs(const std::vector<std::string>& songs);

} // namespace hx::cli

/*
 * Opens a song in a document made with Bank::Skip, prints the file's warnings and passes the
 * document to the caller's listing function, whose result becomes the return value.
 */
#include "cli/song_listing.h"

#include "cli/cli_prompts.h"
#include "cli/command.h"
#include "cli/terminal.h"

#include "engine/job_settings.h"
#include "engine/tovo_doc.h"

namespace hx::cli {

int ListSong(const std::string& song, std::optional<int64_t> rate,
             const std::function<int(const CTovoDoc&)>& list) {
    CTovoDoc doc(CTovoDoc::Bank::Skip);
    if (rate) {
        const JobSetting& s = GetJobSetting(JobKey::OutputSampleRate);
        // Compared as a 64-bit number before the cast, so a negative rate is refused instead of
        // wrapping into a large one.
        if (*rate < 1 || *rate > s.max)
            UsageError("--rate: Please enter an integer between 1 and " + std::to_string(s.max) +
                       ".");
        doc.SetOutputSampleRate(uint32_t(*rate));
    }
    CliPrompts::FileInContext file(Messages(), song);
    if (!doc.OnOpenDocument(song)) return kFailure;
    PrintFileWarnings(song, doc.Song().Warnings());
    return list(doc);
}

} // namespace hx::cli

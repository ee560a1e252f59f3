/*
 * Renders several songs in parallel by running this same executable once per song with its render
 * subcommand. RenderBatch settles the folder and the output names before it starts a process; one
 * loop then fills the free job slots, polls for a child that has ended and reports it. Each child
 * writes to two temporary files that are read after it ends, which keeps the messages of songs
 * rendering together apart. ForwardedRenderArgs takes the flags the children share from this
 * process's own command line.
 */
#include "cli/render_batch.h"

#include "cli/command.h"
#include "cli/terminal.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sched.h>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace hx::cli {
namespace {

namespace fs = std::filesystem;

// One song of the batch while it renders: its process and the files that collect its
// standard output and standard error.
struct Running {
    // The song's position in the batch, kept because songs may end in another order than they
    // started.
    size_t index = 0;
    std::FILE* out = nullptr;
    std::FILE* err = nullptr;
};

// Reads from the start and closes f, so it can be called once per file. The rewind is needed
// because the child shares the file offset through its duplicated descriptor and leaves it after
// its last write. A null f gives an empty text.
std::string ReadAll(std::FILE* f) {
    std::string text;
    if (!f) return text;
    std::rewind(f);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    std::fclose(f);
    return text;
}

std::vector<std::string> CommandLine() {
    // The kernel ends each argument with a NUL byte, so spaces and empty arguments come through
    // unchanged.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0'))
        args.push_back(arg);
    return args;
}

// Redraws one status line on stderr in place: the carriage return goes back to its start, and the
// trailing spaces cover the end of a longer earlier text. Call Clear before printing anything
// else, or the message lands on the drawn line.
class Progress {
public:
    Progress(size_t total, bool show) : total_(total), show_(show) {}
    void Show(size_t done, size_t running, size_t failed) {
        if (!show_) return;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        std::fprintf(stderr, "\r%zu of %zu songs rendered, %zu rendering, %zu failed  %.1f s   ",
                     done, total_, running, failed, elapsed);
        std::fflush(stderr);
        drawn_ = true;
    }
    void Clear() {
        if (drawn_) std::fprintf(stderr, "\r%78s\r", "");
        drawn_ = false;
    }

private:
    size_t total_;
    bool show_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

// Starts one song's render; false (with errno) when the process cannot be started.
bool Launch(const std::vector<std::string>& args, Running& r, pid_t& pid) {
    r.out = std::tmpfile();
    r.err = std::tmpfile();
    // One of the two files may be open here; the caller closes it through ReadAll.
    if (!r.out || !r.err) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fileno(r.out), 1);
    posix_spawn_file_actions_adddup2(&actions, fileno(r.err), 2);
    std::vector<char*> argv;
    // The pointers lead into args, which must stay unchanged until posix_spawn returns.
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int failed = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number instead of setting errno, and the caller prints errno.
    if (failed) errno = failed;
    return failed == 0;
}

} // namespace

int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask can hold fewer cores than are online, as under taskset; the online count
    // serves only when the mask cannot be read.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 1;
}

std::string BatchOutputPath(const std::string& song, const std::string& folder) {
    // a/b.mid becomes a/b.wav, or out/b.wav with the folder out.
    fs::path p(song);
    p.replace_extension(".wav");
    if (folder.empty()) return p.string();
    return (fs::path(folder) / p.filename()).string();
}

std::vector<std::string> ForwardedRenderArgs(const std::vector<std::string>& songs) {
    const std::vector<std::string> all = CommandLine();
    // A multiset, so each listed song takes out one equal argument: a song given twice is removed
    // twice, and a further argument with the same text is kept.
    std::multiset<std::string> left(songs.begin(), songs.end());
    std::vector<std::string> kept;
    size_t i = 0;
    // Skips the program name and the word render, which RenderBatch puts in front itself. Without
    // that word the result is empty.
    while (i < all.size() && all[i] != "render")
        ++i;
    for (++i; i < all.size(); ++i) {
        const std::string& a = all[i];
        if (a == "--jobs" || a == "-o" || a == "--output") {
            ++i; // and its value
            continue;
        }
        // These forms carry the value in the same argument, as in -oout, so the next argument is
        // not skipped.
        if (a.rfind("--jobs=", 0) == 0 || a.rfind("--output=", 0) == 0 ||
            (a.size() > 2 && a.rfind("-o", 0) == 0))
            continue;
        if (auto s = left.find(a); s != left.end()) {
            left.erase(s);
            continue;
        }
        kept.push_back(a);
    }
    return kept;
}

int RenderBatch(const BatchOptions& o, const std::vector<std::string>& childArgs) {
    if (o.jobs < 0) UsageError("--jobs: expected a number of songs at a time, 1 or more");
    if (!o.output.empty() && !o.noFile) {
        std::error_code ec;
        if (fs::exists(o.output) && !fs::is_directory(o.output))
            UsageError("-o: with several songs, give a folder for their WAV files (" + o.output +
                       " is a file)");
        fs::create_directories(o.output, ec);
        if (ec) {
            std::cerr << "harmolith: " << o.output << ": cannot create the folder: " << ec.message()
                      << '\n';
            return kFailure;
        }
    }
    // Two songs of one name in different folders would write one file.
    std::map<std::string, std::string> owners;
    for (const std::string& song : o.songs) {
        // Resolves links and dots in the part of the path that exists, so two spellings of one
        // file compare equal. With the folder out, a/x.mid and b/x.mid both give out/x.wav and the
        // second is refused.
        const std::string out = fs::weakly_canonical(BatchOutputPath(song, o.output)).string();
        auto [at, fresh] = owners.emplace(out, song);
        // emplace leaves the first entry in place, so at->second is the earlier song.
        if (!fresh && !o.noFile)
            UsageError(song + " and " + at->second + " would both be rendered to " + out);
    }
    bool quietGiven = false;
    for (const std::string& a : childArgs)
        quietGiven = quietGiven || a == "-q" || a == "--quiet";

    InstallInterruptHandler();
    const size_t jobs = size_t(o.jobs > 0 ? o.jobs : UsableCores());
    Progress progress(o.songs.size(), !o.quiet && StderrIsTerminal());
    std::map<pid_t, Running> running;
    size_t next = 0, done = 0, failed = 0;
    bool interrupted = false;
    progress.Show(done, running.size(), failed);
    while (next < o.songs.size() || !running.empty()) {
        // Once set it stays set: no further song is started, while those already running are still
        // waited for and reported.
        if (Interrupted()) interrupted = true;
        while (!interrupted && next < o.songs.size() && running.size() < jobs) {
            const std::string& song = o.songs[next];
            std::vector<std::string> args = {"harmolith", "render", song};
            args.insert(args.end(), childArgs.begin(), childArgs.end());
            if (!o.noFile) args.insert(args.end(), {"-o", BatchOutputPath(song, o.output)});
            // The batch draws its own progress, so the children get -q unless the shared flags
            // already hold it.
            if (!quietGiven) args.push_back("-q");
            Running r;
            // Advanced before the launch, so a song that cannot be started counts as failed and is
            // not tried again.
            r.index = next++;
            pid_t pid = 0;
            if (!Launch(args, r, pid)) {
                progress.Clear();
                std::cerr << "harmolith: " << song << ": failed: cannot start a render ("
                          << std::strerror(errno) << ")\n";
                // Called only to close the files; either may be null.
                ReadAll(r.out), ReadAll(r.err);
                ++failed;
                continue;
            }
            running[pid] = r;
        }
        progress.Show(done, running.size(), failed);
        if (running.empty()) continue;
        // Waits for the next song to end, redrawing the display's clock meanwhile.
        int status = 0;
        // WNOHANG returns 0 at once while the children are still running, so the loop can redraw
        // the clock and look for a stop request about every 100 ms.
        const pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        if (pid < 0) {
            if (errno == EINTR) continue;
            break;
        }
        auto it = running.find(pid);
        // Waiting for -1 collects any child of this process; one that the batch did not start is
        // passed over.
        if (it == running.end()) continue;
        Running r = it->second;
        running.erase(it);
        const std::string& song = o.songs[r.index];
        const std::string out = ReadAll(r.out), err = ReadAll(r.err);
        // A child ended by a signal gets 128 plus its number, as in a shell: SIGINT, 2, gives 130
        // and counts as failed.
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        progress.Clear();
        if (code == kSuccess) {
            ++done;
            std::cout << song;
            if (!o.noFile) std::cout << " -> " << BatchOutputPath(song, o.output);
            std::cout << '\n' << out << std::flush;
            std::cerr << err;
        } else {
            ++failed;
            std::cerr << err << "harmolith: " << song << ": failed (exit status " << code << ")\n";
        }
    }
    progress.Clear();
    const size_t skipped = o.songs.size() - done - failed;
    if (failed || skipped)
        std::cerr << "harmolith: " << done << " of " << o.songs.size() << " songs rendered, "
                  << failed << " failed"
                  << (skipped ? ", " + std::to_string(skipped) + " not started" : "") << '\n';
    if (interrupted) return InterruptedStatus();
    return failed ? kFailure : kSuccess;
}

} // namespace hx::cli

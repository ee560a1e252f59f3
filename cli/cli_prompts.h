// The messages of the command line. Every message goes to stderr as "harmolith: TEXT" and
// is said once, however often the program raises it. A message that names no file is given
// the name of the file the command is working on (FileInContext); a reader's message that
// is followed by "Could not load FILE" is said on one line with it. The bell sounds only
// on a terminal. Questions are answered without asking, as the policy says.
#pragma once

#include "platform/prompts.h"

#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace hx::cli {

class CliPrompts : public Prompts {
public:
    CliPrompts() = default;
    ~CliPrompts() override;
    CliPrompts(const CliPrompts&) = delete;
    CliPrompts& operator=(const CliPrompts&) = delete;

    void SetPolicy(StderrPrompts::Policy policy) { policy_ = policy; }
    void Show(std::string_view text, Icon icon) override;
    Answer Ask(std::string_view text, Buttons buttons, Icon icon) override;
    void Beep() override;

    // Says the message held back for a "Could not load" that may follow.
    void Flush();
    // Messages said so far.
    int Said() const;
    // Whether a message said so far names path.
    bool SaidAbout(const std::string& path) const;

    // The file the messages concern until the returned scope ends ("" for none).
    class FileInContext {
    public:
        FileInContext(CliPrompts& prompts, std::string path);
        ~FileInContext();
        FileInContext(const FileInContext&) = delete;
        FileInContext& operator=(const FileInContext&) = delete;

    private:
        CliPrompts& prompts_;
        std::string saved_;
    };

private:
    void SayLocked(const std::string& line);
    void FlushLocked();
    std::string Named(const std::string& text) const;

    mutable std::mutex mutex_;
    StderrPrompts::Policy policy_ = StderrPrompts::Policy::Accept;
    std::string file_;
    std::string pending_; // a message that names no file, held back one message
    std::set<std::string> said_;
    int count_ = 0;
};

// The program's prompts, installed by main.
CliPrompts& Messages();

// The text names a file or a device: it holds a path, or the given file's name.
bool NamesAFile(std::string_view text, const std::string& file);

} // namespace hx::cli

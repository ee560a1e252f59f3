// The one way the core speaks to the user: show a message, ask with buttons, beep.
// One implementation is installed process-wide; GUIs install a dialog one, the command
// line a terminal one, tests a recording one with scripted answers. Any thread may prompt:
// the installed pointer is atomic, and every implementation here may be called from
// several threads at once (an installed implementation must outlive every prompt it takes).
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace hx {

enum class Icon { None, Information, Exclamation, Question, Stop };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

class Prompts {
public:
    virtual ~Prompts() = default;
    virtual void Show(std::string_view text, Icon icon) = 0;
    virtual Answer Ask(std::string_view text, Buttons buttons, Icon icon) = 0;
    virtual void Beep() = 0;
};

// The installed implementation (a StderrPrompts answering Ok/Yes by default).
Prompts& UserPrompts();
// Installs p (not owned) and returns the previous one; nullptr restores the default.
Prompts* InstallPrompts(Prompts* p);

// Installs a Prompts for the lifetime of the object, then restores the previous one.
class ScopedPrompts {
public:
    explicit ScopedPrompts(Prompts& p) : previous_(InstallPrompts(&p)) {}
    ~ScopedPrompts() { InstallPrompts(previous_); }
    ScopedPrompts(const ScopedPrompts&) = delete;
    ScopedPrompts& operator=(const ScopedPrompts&) = delete;

private:
    Prompts* previous_;
};

std::string_view IconName(Icon icon);    // "none", "information", ...
std::string_view ButtonsName(Buttons b); // "ok", "okcancel", "yesno", "yesnocancel"
std::string_view AnswerName(Answer a);   // "ok", "cancel", "yes", "no"

// Writes "prefix: text" lines to stderr; questions are answered by a fixed policy.
class StderrPrompts : public Prompts {
public:
    enum class Policy { Accept, Decline }; // Accept: Ok/Yes; Decline: Cancel/No
    explicit StderrPrompts(Policy policy = Policy::Accept, std::string prefix = "harmolith")
        : policy_(policy), prefix_(std::move(prefix)) {}
    void SetPolicy(Policy policy) { policy_ = policy; }
    void Show(std::string_view text, Icon icon) override;
    Answer Ask(std::string_view text, Buttons buttons, Icon icon) override;
    void Beep() override;
    // Whether a line printed so far (the last 64 of them) contains fragment.
    bool Printed(std::string_view fragment) const;

private:
    void Remember(std::string_view text);

    Policy policy_;
    std::string prefix_;
    std::deque<std::string> printed_;
};

// Shows nothing and accepts every question (Ok/Yes): for tools that must stay quiet.
class SilentPrompts : public Prompts {
public:
    void Show(std::string_view, Icon) override {}
    Answer Ask(std::string_view, Buttons buttons, Icon) override {
        return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    }
    void Beep() override {}
};

// Records every prompt; answers questions from a script (then a default). Entries() is for
// reading once no other thread prompts; Texts() and the counts may be read at any time.
class RecordingPrompts : public Prompts {
public:
    struct Entry {
        std::string text;
        Icon icon;
        bool question;   // Ask rather than Show
        Buttons buttons; // Ok for Show
        Answer answer;   // what was returned (Ok for Show)
    };

    void Script(Answer a);
    void SetDefaultAnswer(Answer a);
    void Show(std::string_view text, Icon icon) override;
    Answer Ask(std::string_view text, Buttons buttons, Icon icon) override;
    void Beep() override;

    const std::vector<Entry>& Entries() const { return entries_; }
    std::vector<std::string> Texts() const;
    int Beeps() const;
    size_t Unanswered() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::deque<Answer> script_;
    Answer defaultAnswer_ = Answer::Ok;
    int beeps_ = 0;
};

} // namespace hx

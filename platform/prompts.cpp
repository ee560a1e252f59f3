#include "platform/prompts.h"

#include <iostream>

namespace hx {
namespace {

StderrPrompts& DefaultPrompts() {
    static StderrPrompts prompts;
    return prompts;
}

Prompts* g_installed = nullptr;

Answer AcceptFor(Buttons b, bool accept) {
    switch (b) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::OkCancel:
        return accept ? Answer::Ok : Answer::Cancel;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        return accept ? Answer::Yes : Answer::No;
    }
    return Answer::Ok;
}

} // namespace

Prompts& UserPrompts() {
    return g_installed ? *g_installed : DefaultPrompts();
}

Prompts* InstallPrompts(Prompts* p) {
    Prompts* previous = g_installed;
    g_installed = p;
    return previous;
}

std::string_view IconName(Icon icon) {
    switch (icon) {
    case Icon::None:
        return "none";
    case Icon::Information:
        return "information";
    case Icon::Exclamation:
        return "exclamation";
    case Icon::Question:
        return "question";
    case Icon::Stop:
        return "stop";
    }
    return "none";
}

std::string_view ButtonsName(Buttons b) {
    switch (b) {
    case Buttons::Ok:
        return "ok";
    case Buttons::OkCancel:
        return "okcancel";
    case Buttons::YesNo:
        return "yesno";
    case Buttons::YesNoCancel:
        return "yesnocancel";
    }
    return "ok";
}

std::string_view AnswerName(Answer a) {
    switch (a) {
    case Answer::Ok:
        return "ok";
    case Answer::Cancel:
        return "cancel";
    case Answer::Yes:
        return "yes";
    case Answer::No:
        return "no";
    }
    return "ok";
}

void StderrPrompts::Show(std::string_view text, Icon) {
    std::cerr << prefix_ << ": " << text << '\n';
}

Answer StderrPrompts::Ask(std::string_view text, Buttons buttons, Icon) {
    Answer a = AcceptFor(buttons, policy_ == Policy::Accept);
    std::cerr << prefix_ << ": " << text << " [" << AnswerName(a) << "]\n";
    return a;
}

void StderrPrompts::Beep() {
    std::cerr << '\a' << std::flush;
}

void RecordingPrompts::Show(std::string_view text, Icon icon) {
    entries_.push_back({std::string(text), icon, false, Buttons::Ok, Answer::Ok});
}

Answer RecordingPrompts::Ask(std::string_view text, Buttons buttons, Icon icon) {
    Answer a = defaultAnswer_;
    if (!script_.empty()) {
        a = script_.front();
        script_.pop_front();
    } else if (buttons == Buttons::YesNo && (a == Answer::Ok || a == Answer::Cancel)) {
        a = a == Answer::Ok ? Answer::Yes : Answer::No;
    } else if (buttons == Buttons::YesNoCancel && a == Answer::Ok) {
        a = Answer::Yes;
    } else if (buttons != Buttons::YesNo && buttons != Buttons::YesNoCancel &&
               (a == Answer::Yes || a == Answer::No)) {
        a = a == Answer::Yes ? Answer::Ok : Answer::Cancel;
    }
    entries_.push_back({std::string(text), icon, true, buttons, a});
    return a;
}

std::vector<std::string> RecordingPrompts::Texts() const {
    std::vector<std::string> texts;
    texts.reserve(entries_.size());
    for (const Entry& e : entries_)
        texts.push_back(e.text);
    return texts;
}

void RecordingPrompts::Clear() {
    entries_.clear();
    script_.clear();
    beeps_ = 0;
}

} // namespace hx

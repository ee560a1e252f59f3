/*
 * Checks how messages and questions reach whichever prompts object is installed, and what answers
 * come back. A scope installs a recorder for its lifetime and then puts the previous one back, so
 * UserPrompts leads to the innermost scope. The recorder answers from its script in order and then
 * with its default, fitted to the buttons on offer; the stderr variant answers by policy and
 * prints the answer. The last test swaps two recorders under running threads.
 */
#include "platform/prompts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace hx {
namespace {

TEST(Prompts, RecordingAnswersFromScriptThenDefault) {
    RecordingPrompts rec;
    ScopedPrompts scope(rec);
    rec.Script(Answer::Cancel);
    rec.Script(Answer::Yes);

    UserPrompts().Show("Could not load x.wav", Icon::Exclamation);
    EXPECT_EQ(
        UserPrompts().Ask("Unmap this sample from layer Main?", Buttons::OkCancel, Icon::Question),
        Answer::Cancel);
    EXPECT_EQ(UserPrompts().Ask("Overwrite?", Buttons::YesNo, Icon::Question), Answer::Yes);
    // Script exhausted: the default Ok is mapped onto the button set.
    EXPECT_EQ(UserPrompts().Ask("Again?", Buttons::YesNo, Icon::Question), Answer::Yes);
    UserPrompts().Beep();

    // One message and three questions; the beep is counted on its own and makes no entry.
    ASSERT_EQ(rec.Entries().size(), 4u);
    const auto& e = rec.Entries();
    EXPECT_EQ(e[0].text, "Could not load x.wav");
    EXPECT_EQ(e[0].icon, Icon::Exclamation);
    EXPECT_FALSE(e[0].question);
    EXPECT_EQ(e[1].buttons, Buttons::OkCancel);
    EXPECT_EQ(e[1].icon, Icon::Question);
    EXPECT_TRUE(e[1].question);
    EXPECT_EQ(e[2].buttons, Buttons::YesNo);
    EXPECT_EQ(rec.Beeps(), 1);
    // Stays 0 although the third question found no scripted answer.
    EXPECT_EQ(rec.Unanswered(), 0u);
}

TEST(Prompts, ScopeRestoresPrevious) {
    RecordingPrompts outer, inner;
    ScopedPrompts a(outer);
    {
        ScopedPrompts b(inner);
        UserPrompts().Show("inner", Icon::None);
    }
    UserPrompts().Show("outer", Icon::None);
    EXPECT_EQ(inner.Texts(), std::vector<std::string>{"inner"});
    EXPECT_EQ(outer.Texts(), std::vector<std::string>{"outer"});
}

TEST(Prompts, StderrPolicyAnswers) {
    struct Case {
        StderrPrompts::Policy policy;
        Buttons buttons;
        Answer expected;
    } cases[] = {
        {StderrPrompts::Policy::Accept, Buttons::OkCancel, Answer::Ok},
        {StderrPrompts::Policy::Accept, Buttons::YesNo, Answer::Yes},
        {StderrPrompts::Policy::Decline, Buttons::OkCancel, Answer::Cancel},
        {StderrPrompts::Policy::Decline, Buttons::YesNo, Answer::No},
        {StderrPrompts::Policy::Decline, Buttons::Ok, Answer::Ok},
    };
    // With Ok as the only button, declining still has to give Ok.
    for (const Case& c : cases) {
        StderrPrompts p(c.policy, "test");
        testing::internal::CaptureStderr();
        Answer a = p.Ask("Continue?", c.buttons, Icon::Question);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(a, c.expected);
        EXPECT_EQ(err, "test: Continue? [" + std::string(AnswerName(c.expected)) + "]\n");
    }
}

// Threads prompt while the main thread swaps the installed prompts back and forth: every
// message lands, whole, in one of the two, and every question is answered by its script.
TEST(Prompts, ManyThreadsPromptWhileThePromptsAreSwapped) {
    constexpr int kThreads = 6, kEach = 300;
    RecordingPrompts first, second;
    // Nothing is scripted here, so the default answers: Cancel fits no button of a yes/no question
    // and becomes No, which the Ok default would not give.
    first.SetDefaultAnswer(Answer::Cancel);
    second.SetDefaultAnswer(Answer::Cancel);
    Prompts* previous = InstallPrompts(&first);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                const std::string text = std::to_string(t) + ":" + std::to_string(i);
                if (i % 2)
                    UserPrompts().Show(text, Icon::Information);
                else
                    EXPECT_EQ(UserPrompts().Ask(text, Buttons::YesNo, Icon::Question), Answer::No);
                UserPrompts().Beep();
            }
        });
    }
    for (int swap = 0; swap < 2000; ++swap)
        InstallPrompts(swap % 2 ? &first : &second);
    for (std::thread& t : threads)
        t.join();
    // Comes after the joins, so that no thread's message lands in the restored prompts and goes
    // uncounted.
    InstallPrompts(previous);

    std::vector<std::string> texts = first.Texts();
    const std::vector<std::string> more = second.Texts();
    texts.insert(texts.end(), more.begin(), more.end());
    // Which recorder got a message, and in what order, depends on timing, so both lists are sorted
    // as text, where "0:10" comes before "0:2".
    std::sort(texts.begin(), texts.end());
    std::vector<std::string> expected;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kEach; ++i)
            expected.push_back(std::to_string(t) + ":" + std::to_string(i));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(texts, expected);
    // Only the sum is fixed, 6 * 300 = 1800, as a swap may fall between a thread's message and its
    // beep.
    EXPECT_EQ(first.Beeps() + second.Beeps(), kThreads * kEach);
}

} // namespace
} // namespace hx

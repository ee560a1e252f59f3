// The voice pool: list order, marked voices retired later, the longest-sounding voice
// chosen to make room, and the diagnostic queue that holds the mixer's messages.
#include "engine/diagnostic_queue.h"
#include "engine/voice_pool.h"
#include "platform/prompts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace hx {
namespace {

// The voices in list order, by their key.
std::vector<int> Keys(const VoicePool& pool) {
    std::vector<int> keys;
    for (const CActiveVoice* v = pool.First(); v; v = pool.Next(v))
        keys.push_back(v->key);
    return keys;
}

// Starts a voice with key and start time (without a sample: the pool does not need one).
CActiveVoice* Add(VoicePool& pool, int key, uint32_t start) {
    CActiveVoice* v = pool.Take();
    if (!v) return nullptr;
    v->key = uint16_t(key);
    v->remaining = 100;
    pool.Add(v, start);
    return v;
}

TEST(VoicePool, NewestFirstAndEndedVoicesLeaveOnlyWhenRetired) {
    VoicePool pool;
    pool.Allocate(3);
    CActiveVoice* a = Add(pool, 1, 0);
    Add(pool, 2, 0);
    CActiveVoice* c = Add(pool, 3, 5);
    EXPECT_EQ(Keys(pool), (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(pool.Full());
    EXPECT_EQ(pool.Take(), nullptr);
    pool.Finish(a);
    pool.Finish(c);
    EXPECT_EQ(a->remaining, 0u);
    EXPECT_EQ(Keys(pool), (std::vector<int>{3, 2, 1})); // still listed while the mix runs
    EXPECT_EQ(pool.Live(), 1u);
    EXPECT_EQ(pool.Retire(), 2u);
    EXPECT_EQ(Keys(pool), std::vector<int>{2});
    EXPECT_EQ(pool.Retire(), 0u);
    Add(pool, 4, 9);
    Add(pool, 5, 9);
    EXPECT_EQ(Keys(pool), (std::vector<int>{5, 4, 2}));
    pool.Clear();
    EXPECT_TRUE(pool.Empty());
    EXPECT_EQ(Keys(pool), std::vector<int>{});
}

TEST(VoicePool, RetireOldestEndsTheVoiceThatHasSoundedLongest) {
    struct Case {
        std::vector<uint32_t> starts; // in order of starting; key = index
        std::vector<int> finished;    // keys marked as ended (never chosen)
        int retired;                  // key that goes
    };
    const Case cases[] = {
        {{10, 20, 30}, {}, 0}, {{30, 10, 20}, {}, 1},
        {{10, 10, 10}, {}, 0}, // same start: the one started first
        {{20, 5, 5}, {}, 1},   {{10, 20, 30}, {0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retired);
        VoicePool pool;
        pool.Allocate(uint32_t(c.starts.size()) + 1);
        std::vector<CActiveVoice*> voices;
        for (size_t i = 0; i < c.starts.size(); ++i)
            voices.push_back(Add(pool, int(i), c.starts[i]));
        for (int k : c.finished)
            pool.Finish(voices[size_t(k)]);
        // A voice taken but not yet added stays the one Add expects.
        CActiveVoice* next = pool.Take();
        ASSERT_NE(next, nullptr);
        ASSERT_TRUE(pool.RetireOldest());
        next->key = 99;
        pool.Add(next, 1000);
        std::vector<int> keys = Keys(pool);
        EXPECT_EQ(keys.front(), 99);
        EXPECT_EQ(std::count(keys.begin(), keys.end(), c.retired), 0);
        EXPECT_EQ(keys.size(), c.starts.size());
    }
    VoicePool empty;
    empty.Allocate(2);
    EXPECT_FALSE(empty.RetireOldest());
}

TEST(DiagnosticQueue, ShowsEachMessageOnceInOrderAndDropsBeyondItsRoom) {
    RecordingPrompts prompts;
    ScopedPrompts scoped(prompts);
    DiagnosticQueue queue;
    queue.Push("first");
    VoiceDiagnostic d;
    d.loopStart = 1;
    d.loopEnd = 2;
    d.computedFrames = -3;
    queue.Push(d);
    EXPECT_TRUE(prompts.Texts().empty()); // nothing shown while queued
    queue.Drain();
    ASSERT_EQ(prompts.Texts().size(), 2u);
    EXPECT_EQ(prompts.Texts()[0], "first");
    EXPECT_EQ(prompts.Texts()[1], CActiveVoice::DiagnosticText(d));
    EXPECT_NE(prompts.Texts()[1].find("Computed frames: -3\n"), std::string::npos);
    queue.Drain();
    EXPECT_EQ(prompts.Texts().size(), 2u);

    prompts.Clear();
    for (size_t i = 0; i < DiagnosticQueue::kCapacity + 5; ++i)
        queue.Push("again");
    EXPECT_EQ(queue.Dropped(), 5u);
    queue.Drain();
    EXPECT_EQ(prompts.Texts().size(), DiagnosticQueue::kCapacity);
}

} // namespace
} // namespace hx

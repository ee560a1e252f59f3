/*
 * Checks that a document and its views keep track of each other's lifetime, that an atomic write
 * shows only once committed, and that tokens are found by name while someone holds them. Views
 * record the hints they receive, which tells who was updated and in what order. The token test
 * releases from a second thread what the first one waits for.
 */
#include "platform/atomic_file.h"
#include "platform/document.h"
#include "platform/tokens.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace hx {
namespace {

struct SpyView : View {
    std::vector<long> hints;
    void OnUpdate(View*, long hint) override { hints.push_back(hint); }
};

TEST(Document, UpdateAllViewsSkipsSenderAndForgetsDeadViews) {
    Document doc;
    SpyView a, b;
    auto c = std::make_unique<SpyView>();
    doc.AddView(&a);
    doc.AddView(&b);
    doc.AddView(c.get());
    doc.UpdateAllViews(&a, 7);
    // The view must take itself off the document's list as it dies, or the next update would call
    // a destroyed object.
    c.reset();
    doc.UpdateAllViews(nullptr, 99999);
    EXPECT_EQ(a.hints, std::vector<long>{99999});
    EXPECT_EQ(b.hints, (std::vector<long>{7, 99999}));
    EXPECT_EQ(doc.Views().size(), 2u);
    EXPECT_EQ(a.GetDocument(), &doc);
}

TEST(Document, ViewOutlivingDocumentIsDetached) {
    SpyView v;
    {
        Document doc;
        doc.AddView(&v);
    }
    EXPECT_EQ(v.GetDocument(), nullptr);
}

TEST(AtomicFile, FailedWriteLeavesOldFile) {
    test::TempFolder dir;
    std::string path = dir.File("a.bin");
    test::WriteFile(path, "old");
    {
        AtomicFile f(path);
        ASSERT_TRUE(f.Open());
        f.Write("new", 3);
        // destroyed without Commit: the old file stays
    }
    EXPECT_EQ(test::ReadFile(path), "old");
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    EXPECT_EQ(test::ReadFile(path), "new");
    std::string why;
    EXPECT_FALSE(WriteFileAtomically(dir.File("missing/x.bin"), "x", &why));
    EXPECT_FALSE(why.empty());
}

TEST(Tokens, ReleasedByNameAcrossThreadsAndPrivateToTheRegistry) {
    auto t0 = CreateToken("TovoBuf0", 1, 1);
    EXPECT_EQ(CreateToken("TovoBuf0", 1, 1), t0); // opened, not created twice
    ASSERT_TRUE(t0->TryAcquire());
    EXPECT_FALSE(t0->TryAcquire());
    std::thread releaser([] { EXPECT_TRUE(ReleaseToken("TovoBuf0")); });
    // The five seconds only bound the wait, so a release that never comes fails the test instead
    // of hanging it.
    EXPECT_TRUE(t0->AcquireFor(std::chrono::seconds(5)));
    releaser.join();
    EXPECT_TRUE(t0->Release());
    EXPECT_FALSE(t0->Release()); // maximum 1
    // t0 is the last holder; the registry does not keep a token alive, so its name is gone
    // afterwards.
    t0.reset();
    EXPECT_EQ(FindToken("TovoBuf0"), nullptr);
    EXPECT_FALSE(ReleaseToken("TovoBuf0"));
}

} // namespace
} // namespace hx

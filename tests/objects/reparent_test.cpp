// Reparenting a layer document's sample paths: the prefix rule (case significant, no
// separator needed, an empty old root), the two questions and the count message.
#include "objects/layer_doc.h"
#include "objects/reparent.h"
#include "objects/sample.h"
#include "platform/prompts.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace hx {
namespace {

// Runs the two reparenting calls on small layer documents built in memory. Samples carry only a
// name and a path, and each test clears the modified flag after adding them, so a flag found set
// later comes from the reparenting. The first test calls ReparentSamplePaths directly, one sample
// per row. The second goes through ReparentFilePointers, with the user's answers queued beforehand
// and the shown texts recorded.
void Add(CLayerDoc& doc, const std::string& name, const std::string& path) {
    auto s = std::make_unique<CSample>();
    s->path = path;
    doc.AddSample(name, std::move(s));
}

TEST(Reparent, PathsThatBeginWithTheOldRoot) {
    const struct {
        std::string oldRoot, newRoot, path, result;
    } cases[] = {
        {"C:\\SAMP", "D:\\S", "C:\\SAMPLES\\A.WAV", "D:\\SLES\\A.WAV"}, // no separator needed
        {"C:\\SAMP", "D:\\S", "c:\\samp\\a.wav", "c:\\samp\\a.wav"},    // case counts
        {"", "/banks/", "piano.wav", "/banks/piano.wav"},               // empty old root
        {"/old/", "", "/old/x.wav", "x.wav"},                           // empty new root
        {"/old/bank/", "/new/", "/old/x.wav", "/old/x.wav"},            // longer than the path
        {"/old", "/new", "/old", "/new"},                               // the whole path
    };
    // In the first row the 7 characters of the old root are cut from the path and the new root is
    // put before the remaining "LES\A.WAV", which gives "D:\SLES\A.WAV".
    for (const auto& c : cases) {
        CLayerDoc doc;
        Add(doc, "s", c.path);
        doc.SetModifiedFlag(false);
        const ReparentCount count = ReparentSamplePaths(doc, c.oldRoot, c.newRoot);
        EXPECT_EQ(doc.FindSample("s")->path, c.result) << c.path;
        // Comparing the strings is enough here because no row has equal roots. With equal roots a
        // matching path still counts as modified, as the next test shows.
        EXPECT_EQ(count.modified, c.result != c.path ? 1 : 0) << c.path;
        EXPECT_EQ(count.total, 1);
        EXPECT_TRUE(doc.IsModified()) << "marked also when nothing changed";
    }
}

TEST(Reparent, QuestionsForMissingFoldersAndTheCountMessage) {
    test::TempFolder folder;
    const std::string existing = folder.Path();
    const std::string missing = folder.File("gone");
    const struct {
        std::string oldRoot, newRoot;
        std::vector<Answer> answers;
        std::vector<std::string> texts;
        bool done;
    } cases[] = {
        {existing, existing, {}, {"1 pointers (out of 2 total) were modified."}, true},
        {missing,
         existing,
         {Answer::No},
         {"Warning: the old directory does not exist.  Continue?"},
         false},
        {existing,
         missing,
         {Answer::No},
         {"Warning: the new directory does not exist.  Continue?"},
         false},
        {missing,
         missing,
         {Answer::Yes, Answer::Yes},
         {"Warning: the old directory does not exist.  Continue?",
          "Warning: the new directory does not exist.  Continue?",
          "0 pointers (out of 2 total) were modified."},
         true},
    };
    for (const auto& c : cases) {
        CLayerDoc doc;
        Add(doc, "a", existing + "/a.wav");
        Add(doc, "b", "/elsewhere/b.wav");
        doc.SetModifiedFlag(false);
        RecordingPrompts prompts;
        // Declared after the recorder it refers to, so it is destroyed first, while the recorder
        // still exists.
        ScopedPrompts installed(prompts);
        for (Answer a : c.answers)
            prompts.Script(a);
        EXPECT_EQ(ReparentFilePointers(doc, c.oldRoot, c.newRoot), c.done);
        // The whole list is compared, so an extra question fails too. The old folder is asked
        // about first, a No ends the run without a count message, and existing folders raise no
        // question.
        EXPECT_EQ(prompts.Texts(), c.texts);
        EXPECT_EQ(doc.IsModified(), c.done);
        // The row with a missing new root matters most here: sample "a" does begin with the old
        // root, so its path would change if the No were ignored.
        if (!c.done) {
            EXPECT_EQ(doc.FindSample("a")->path, existing + "/a.wav");
        }
    }
}

} // namespace
} // namespace hx

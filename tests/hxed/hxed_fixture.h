// What the editor's window tests share beyond QtTest: a small instrument bank written in
// code (a layer file Hx.lay in a program folder of its own, with looped constant samples)
// and patch documents built in code, and a patch window over them.
#pragma once

#include "qt_test.h"
#include "temp_folder.h"

#include "hxed/document_window.h"
#include "hxed/patch_form.h"
#include "hxed/patch_frame.h"
#include "hxed/patch_tree_view.h"
#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/music.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"
#include "objects/sample.h"
#include "objects/sample_doc.h"

#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hx::test {

// Keys from..to (inclusive) of a layer that play one sample.
struct KeyRun {
    int from, to;
    std::string sample;
};

class EditorTest : public QtTest {
protected:
    void SetUp() override {
        QtTest::SetUp();
        const char* old = std::getenv("HARMOLITH_PROGRAM_DIR");
        oldProgram_ = old ? old : "";
        setenv("HARMOLITH_PROGRAM_DIR", program_.Path().c_str(), 1);
        shell_.programFolder = program_.Path();
        shell_.layerFilePath = program_.File("Hx.lay");
        shell_.openPath = [this](const std::string& path) { opened_.push_back(path); };
        shell_.sampleRoot = [] { return std::string(); };
    }
    void TearDown() override {
        frame_.reset();
        setenv("HARMOLITH_PROGRAM_DIR", oldProgram_.c_str(), 1);
        QtTest::TearDown();
    }

    // A looped mono sample file of a constant value, at 44.1 kHz with the pitch of key 64 (the
    // form's first audition key), so that the audition copies it.
    std::string WriteSample(const std::string& name, int16_t value) {
        CSampleDoc doc;
        doc.frames = 1000;
        doc.audio.assign(1000, value);
        doc.sampleRate = 44100;
        doc.pitch = KeyToFrequency(64);
        doc.playLength = doc.viewLength = doc.loopLength = 1000;
        std::string path = program_.File(name + ".wav");
        EXPECT_TRUE(doc.SaveDocument(path));
        return path;
    }

    // Writes Hx.lay with the given layers; each sample named in a run is a sample file of
    // its own (value 1000 unless values_ names another).
    void WriteLayers(const std::map<std::string, std::vector<KeyRun>>& layers) {
        CLayerDoc doc;
        for (const auto& [name, runs] : layers) {
            auto layer = std::make_unique<CLayer>();
            for (const KeyRun& run : runs) {
                CSample* sample = doc.FindSample(run.sample);
                if (!sample) {
                    auto entry = std::make_unique<CSample>();
                    auto value = values_.find(run.sample);
                    entry->path =
                        WriteSample(run.sample, value == values_.end() ? 1000 : value->second);
                    sample = doc.AddSample(run.sample, std::move(entry));
                }
                for (int key = run.from; key <= run.to; ++key)
                    layer->Map(key, sample);
            }
            doc.SetLayer(name, std::move(layer));
        }
        ASSERT_TRUE(doc.SaveFile(shell_.layerFilePath));
    }

    // A patch document with the given numbers, patch n named "Pn", each with entries for
    // the given layer names.
    static std::unique_ptr<CPatchDoc> Patches(const std::vector<int>& numbers,
                                              const std::vector<std::string>& layers = {}) {
        auto doc = std::make_unique<CPatchDoc>();
        for (int n : numbers) {
            auto patch = std::make_unique<CPatch>();
            patch->name = "P" + std::to_string(n);
            for (const std::string& name : layers)
                patch->AddLayer()->layerName = name;
            doc->SetPatch(n, std::move(patch));
        }
        doc->SetModifiedFlag(false);
        return doc;
    }

    ed::CPatchFrame& Open(std::unique_ptr<CPatchDoc> doc) {
        frame_ = std::make_unique<ed::CPatchFrame>(std::move(doc), shell_);
        frame_->show();
        return *frame_;
    }

    ed::CPatchTreeView& Tree() { return *frame_->Tree(); }
    ed::CPatchFormView& Form() { return *frame_->Form(); }

    // The tree as text: one line per item, "  " per level, then the image and the text.
    std::vector<std::string> TreeLines() {
        std::vector<std::string> lines;
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            lines.push_back(std::string(size_t(depth) * 2, ' ') +
                            std::to_string(ed::CPatchTreeView::ImageOf(item)) + " " +
                            item->text(0).toStdString());
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < Tree().topLevelItemCount(); ++i)
            walk(Tree().topLevelItem(i), 0);
        return lines;
    }
    std::string Selected() {
        QTreeWidgetItem* item = Tree().currentItem();
        return item ? item->text(0).toStdString() : std::string("(none)");
    }
    void Select(int patch, int child = -1) {
        QTreeWidgetItem* item = Tree().PatchItem(patch);
        ASSERT_TRUE(item) << "patch " << patch;
        if (child >= 0) item = item->child(child);
        ASSERT_TRUE(item) << "child " << child;
        Tree().setCurrentItem(item);
    }

    TempFolder program_;
    ed::ShellContext shell_;
    std::vector<std::string> opened_;
    std::map<std::string, int16_t> values_;
    std::unique_ptr<ed::CPatchFrame> frame_;

private:
    std::string oldProgram_;
};

} // namespace hx::test

// The Qt prompts: a message box on the GUI thread whichever thread raises the message; a
// question from another thread waits there for the answer given on the GUI thread.
#include "qt_test.h"

#include "uikit/qt_prompts.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

namespace hx::test {
namespace {

using ui::QtPrompts;

// What a message box looked like when it opened, and the button pressed to close it.
struct SeenBox {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool onGuiThread = false;
    bool askerStillWaiting = false;
};

// Watches for message boxes on the GUI thread and closes each with `press`.
class BoxAnswerer {
public:
    BoxAnswerer(QMessageBox::StandardButton press, const std::atomic<bool>* answered)
        : press_(press), answered_(answered) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start(0);
    }
    std::vector<SeenBox> seen;

private:
    void Look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        SeenBox s;
        s.caption = box->windowTitle();
        s.text = box->text();
        s.icon = box->icon();
        s.onGuiThread =
            QThread::currentThread() == App().thread() && box->thread() == App().thread();
        s.askerStillWaiting = answered_ && !answered_->load();
        seen.push_back(s);
        QAbstractButton* button = box->button(press_);
        if (button)
            button->click();
        else
            box->reject();
    }

    QMessageBox::StandardButton press_;
    const std::atomic<bool>* answered_;
    QTimer timer_;
};

class QtPromptsTest : public QtTest {
protected:
    QtPrompts qt_{"Hxed"};
};

TEST_F(QtPromptsTest, MessageFromAnotherThreadOpensItsBoxOnTheGuiThread) {
    BoxAnswerer answerer(QMessageBox::Ok, nullptr);
    // Show returns at once: the box is the GUI thread's to open.
    std::thread worker(
        [this] { qt_.Show("Error writing to wave device:\nbusy", Icon::Exclamation); });
    worker.join();
    QTRY_COMPARE(answerer.seen.size(), size_t(1));
    const SeenBox& box = answerer.seen[0];
    EXPECT_TRUE(box.onGuiThread);
    EXPECT_EQ(box.caption, "Hxed");
    EXPECT_EQ(box.text, "Error writing to wave device:\nbusy");
    EXPECT_EQ(box.icon, QMessageBox::Warning);
}

TEST_F(QtPromptsTest, QuestionFromAnotherThreadWaitsForTheAnswerOnTheGuiThread) {
    struct Case {
        Buttons buttons;
        QMessageBox::StandardButton press;
        Answer expected;
    };
    for (const Case& c : {Case{Buttons::YesNo, QMessageBox::No, Answer::No},
                          Case{Buttons::YesNo, QMessageBox::Yes, Answer::Yes},
                          Case{Buttons::OkCancel, QMessageBox::Cancel, Answer::Cancel},
                          Case{Buttons::OkCancel, QMessageBox::Ok, Answer::Ok}}) {
        std::atomic<bool> answered{false};
        std::atomic<Answer> answer{Answer::Ok};
        BoxAnswerer answerer(c.press, &answered);
        std::thread worker([&] {
            answer = qt_.Ask("Save changes to Hx.lay?", c.buttons, Icon::Question);
            answered = true;
        });
        QTRY_VERIFY(answered.load());
        worker.join();
        EXPECT_EQ(answer.load(), c.expected) << int(c.press);
        ASSERT_EQ(answerer.seen.size(), 1u);
        EXPECT_TRUE(answerer.seen[0].onGuiThread);
        EXPECT_TRUE(answerer.seen[0].askerStillWaiting);
        EXPECT_EQ(answerer.seen[0].text, "Save changes to Hx.lay?");
        EXPECT_EQ(answerer.seen[0].icon, QMessageBox::Question);
    }
}

TEST_F(QtPromptsTest, QuestionOnTheGuiThreadIsAskedThere) {
    BoxAnswerer answerer(QMessageBox::No, nullptr);
    EXPECT_EQ(qt_.Ask("Replace it?", Buttons::YesNo, Icon::Question), Answer::No);
    ASSERT_EQ(answerer.seen.size(), 1u);
    EXPECT_TRUE(answerer.seen[0].onGuiThread);
}

} // namespace
} // namespace hx::test

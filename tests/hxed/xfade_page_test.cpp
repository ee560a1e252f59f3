// The "Crossfade" page: Load and Store of centre, width and curve through a layer entry, the
// curve buttons (none selected outside 0..2), 16-bit storage and the standard message.
#include "qt_test.h"

#include "hxed/xfade_page.h"
#include "objects/layer_params.h"

#include <QLineEdit>
#include <QRadioButton>

namespace hx::test {
namespace {

using ed::CXfadePage;

// Each test gets a new fixture, so no text, checked button or enabled state passes from one test
// to the next. The list of prompts, prompts_, comes from the base class.
class XfadePageTest : public QtTest {
protected:
    // Gives null when no child of type T has that object name. Callers dereference the result at
    // once, so a renamed widget crashes the test instead of failing it.
    template <class T> T* Child(const char* name) { return page_.findChild<T*>(name); }
    int CheckedCurve() {
        int checked = -1;
        // Maps the object names radio296, radio297 and radio298 to 0, 1 and 2. If none is checked,
        // the result stays -1.
        for (int i = 0; i < 3; ++i)
            if (Child<QRadioButton>(qPrintable(QStringLiteral("radio%1").arg(296 + i)))
                    ->isChecked())
                checked = i;
        return checked;
    }
    // Members are built in the order of their declaration, and a QWidget needs an application
    // object first. appFirst_ must therefore stay above page_.
    struct AppFirst {
        AppFirst() { App(); }
    } appFirst_;
    CXfadePage page_;
};

TEST_F(XfadePageTest, LoadAndStoreRoundTripWhetherOrNotThePageWasShown) {
    struct Case {
        uint16_t centre, width;
        int method;
        int checked; // the button shown
        int stored;  // the method stored back without touching the buttons
    };
    const Case cases[] = {
        {64, 16, CXfade::kExponential, 1, 1},
        {0, 10, CXfade::kLinear, 2, 2},
        {100, 0, CXfade::kInverseSquare, 0, 0},
        {65535, 65535, CXfade::kLinear, 2, 2},
        {64, 16, 5, -1, -1}, // no button for an unknown curve: -1 is read back
        {64, 16, -1, -1, -1},
    };
    // One page serves all rows in both passes, so each Load has to replace what the row before
    // left. After kLinear, for example, method 5 must clear radio298.
    for (bool shown : {false, true}) {
        if (shown) page_.show();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (shown ? "shown " : "") << c.centre << "/" << c.width
                                            << "/" << c.method);
            CLayerParams params;
            params.crossfade.Set(c.centre, c.width, c.method);
            page_.Load(params.crossfade);
            EXPECT_EQ(Child<QLineEdit>("edit277")->text(), QString::number(c.centre));
            EXPECT_EQ(Child<QLineEdit>("edit278")->text(), QString::number(c.width));
            EXPECT_EQ(CheckedCurve(), c.checked);
            CLayerParams copy;
            // Centre 1 and width 2 occur in no row, so a Store that left them alone would be
            // noticed.
            copy.crossfade.Set(1, 2, 0);
            ASSERT_TRUE(page_.Store(copy.crossfade));
            EXPECT_EQ(copy.crossfade.Center(), c.centre);
            EXPECT_EQ(copy.crossfade.Width(), c.width);
            EXPECT_EQ(copy.crossfade.GetMethod(), c.stored);
        }
    }
    EXPECT_TRUE(prompts_.Texts().empty());
}

TEST_F(XfadePageTest, TypedValuesAreStoredInSixteenBits) {
    page_.Load(CXfade());
    Child<QLineEdit>("edit277")->setText(QStringLiteral("65600"));
    Child<QLineEdit>("edit278")->setText(QStringLiteral("70000"));
    Child<QRadioButton>("radio298")->setChecked(true);
    CXfade xfade;
    ASSERT_TRUE(page_.Store(xfade));
    // 65600 - 65536 = 64: the upper bits are dropped, with no prompt and no clamping to 65535.
    EXPECT_EQ(xfade.Center(), 64);
    EXPECT_EQ(xfade.Width(), 70000 - 65536);
    EXPECT_EQ(xfade.GetMethod(), CXfade::kLinear);
    // A choice of curve, once made, is what is stored.
    Child<QRadioButton>("radio296")->setChecked(true);
    ASSERT_TRUE(page_.Store(xfade));
    EXPECT_EQ(xfade.GetMethod(), CXfade::kInverseSquare);
}

TEST_F(XfadePageTest, ANumberThatIsNotAPositiveIntegerIsRefused) {
    for (const char* text : {"-1", "wide", ""}) {
        SCOPED_TRACE(text);
        // The whole list is compared below, so a message from the previous text would break the
        // match.
        prompts_.Clear();
        CXfade loaded;
        loaded.Set(64, 16, CXfade::kExponential);
        page_.Load(loaded);
        Child<QLineEdit>("edit278")->setText(QString::fromLatin1(text));
        Child<QRadioButton>("radio298")->setChecked(true); // after the bad field: not read
        CXfade stored;
        EXPECT_FALSE(page_.Store(stored));
        EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"Please enter a positive integer."});
        // focusWidget() also works for a page that was never shown: it names the child that last
        // asked for focus.
        EXPECT_EQ(page_.focusWidget(), Child<QLineEdit>("edit278"));
        EXPECT_EQ(stored.Center(), 64);
        EXPECT_EQ(stored.Width(), 16);
        // Had the buttons been read despite the bad width, kLinear from radio298 would be here.
        EXPECT_EQ(stored.GetMethod(), CXfade::kExponential);
    }
}

TEST_F(XfadePageTest, EnableControlsCoversTheEditsAndTheCurveButtons) {
    page_.EnableControls(false);
    for (const char* name : {"edit277", "edit278", "radio296", "radio297", "radio298"})
        EXPECT_FALSE(Child<QWidget>(name)->isEnabled()) << name;
    page_.EnableControls(true);
    for (const char* name : {"edit277", "edit278", "radio296", "radio297", "radio298"})
        EXPECT_TRUE(Child<QWidget>(name)->isEnabled()) << name;
}

} // namespace
} // namespace hx::test

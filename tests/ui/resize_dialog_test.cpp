// The resize form offscreen, driven with QTest: captions and reference entries in both
// languages, the locked ratio while a size is typed, the rate box swapping the enabled edits,
// refusals that keep the form open, and a zero opening size that gives no ratio.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>
#include <cmath>
#include <memory>
#include <string>

#include "commands/params.h"
#include "commands/resize_dialog.h"
#include "commands/ui/resize_form.h"
#include "ui_fixture.h"

namespace {

class ResizeFormTest : public testing::Test {
protected:
    void SetUp() override {
        qt_app();
        vorn::set_operator(&op);
    }
    void TearDown() override { vorn::set_operator(nullptr); }
    // A dialog preset as the resize command presets it, captions from DoModal.
    CresizeDlg dialog(double w, double h, int language = 2) {
        theEngine.m_language = language;
        CresizeDlg d;
        d.old_x = d.size_x = w;
        d.old_y = d.size_y = h;
        d.rate_x = d.rate_y = 100;
        op.resizes = {[](CresizeDlg&) { return 0; }};
        EXPECT_EQ(d.DoModal(), IDCANCEL);
        return d;
    }
    static void type(QLineEdit* e, const char* text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // Presses OK with the warning it may raise closed; the warning's text or "".
    static std::string press_ok(ResizeForm& f) {
        auto text = std::make_shared<std::string>();
        QTimer::singleShot(0, [text] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                *text = box->text().toStdString();
                box->close();
            }
        });
        f.accept();
        QApplication::processEvents();  // the watcher goes even when no warning came
        return *text;
    }
    vorn::ScriptedOperator op;
};

TEST_F(ResizeFormTest, CaptionsAndReferences) {
    struct Case {
        int language;
        const char *lock, *rate;
        std::vector<const char*> refs;
    } cases[] = {
        {0, "锁定XY比例", "按比例缩放rate",
         {"基准点用所选图形最小点select min", "基准点用所选图形中心点select mid", "基准点用每条线的最小点self min",
          "基准点用每条线的中心点self mid"}},
        {2, "lock XY", "rate", {"select min", "select mid", "self min", "self mid"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        CresizeDlg d = dialog(200, 100, c.language);
        d.reference = 2;
        ResizeForm f(d);
        EXPECT_EQ(f.windowTitle(), "Dialog");
        EXPECT_EQ(f.lock->text(), QString::fromUtf8(c.lock));
        EXPECT_EQ(f.rate->text(), QString::fromUtf8(c.rate));
        ASSERT_EQ(f.reference->count(), 4);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(f.reference->itemText(k), QString::fromUtf8(c.refs[k]));
        EXPECT_EQ(f.reference->currentIndex(), 2);
        EXPECT_EQ(f.size_x->text(), "200");
        EXPECT_EQ(f.rate_y->text(), "100");
    }
}

TEST_F(ResizeFormTest, LockKeepsTheRatioWhileTyping) {
    CresizeDlg d = dialog(200, 100);
    d.lock = 1;
    ResizeForm f(d);
    f.show();
    type(f.size_x, "300");
    EXPECT_EQ(f.size_y->text(), "150");
    // A decimal point being typed leaves the other size alone until the next digit.
    type(f.size_x, "12");
    EXPECT_EQ(f.size_y->text(), "6");
    QTest::keyClicks(f.size_x, ".");
    EXPECT_EQ(f.size_x->text(), "12.");
    EXPECT_EQ(f.size_y->text(), "6");
    QTest::keyClicks(f.size_x, "5");
    EXPECT_EQ(f.size_y->text(), "6.25");
    type(f.size_y, "40");
    EXPECT_EQ(f.size_x->text(), "80");
    EXPECT_EQ(press_ok(f), "");
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(d.size_x, 80);
    EXPECT_EQ(d.size_y, 40);
    EXPECT_EQ(d.lock, 1);

    // Unlocked, or by rate, each size is its own.
    CresizeDlg free = dialog(200, 100);
    ResizeForm g(free);
    g.show();
    type(g.size_x, "300");
    EXPECT_EQ(g.size_y->text(), "100");
    CresizeDlg by_rate = dialog(200, 100);
    by_rate.lock = by_rate.rate = 1;
    EXPECT_FALSE(by_rate.size_x_typed(400));
    EXPECT_EQ(by_rate.size_y, 100);
}

TEST_F(ResizeFormTest, RateSwapsTheEnabledEdits) {
    CresizeDlg d = dialog(200, 100);
    d.rate = 1;
    ResizeForm f(d);
    f.show();
    EXPECT_FALSE(f.size_x->isEnabled());
    EXPECT_FALSE(f.size_y->isEnabled());
    EXPECT_TRUE(f.rate_x->isEnabled());
    EXPECT_TRUE(f.rate_y->isEnabled());
    f.rate->click();
    EXPECT_TRUE(f.size_x->isEnabled());
    EXPECT_TRUE(f.size_y->isEnabled());
    EXPECT_FALSE(f.rate_x->isEnabled());
    EXPECT_FALSE(f.rate_y->isEnabled());
    EXPECT_EQ(press_ok(f), "");
    EXPECT_EQ(d.rate, 0);
}

TEST_F(ResizeFormTest, RefusalsKeepTheFormOpen) {
    struct Case {
        const char* field;
        const char* text;
        const char* why;
    } cases[] = {
        {"rate_x", "0.5", "Please enter a number between 1 and 10000."},
        {"rate_y", "10001", "Please enter a number between 1 and 10000."},
        {"size_x", "-1", "Please enter a number between 0 and 100000."},
        {"size_y", "100001", "Please enter a number between 0 and 100000."},
        {"size_y", "abc", "Please enter a number between 0 and 100000."},
        {"size_x", "inf", "Please enter a number between 0 and 100000."},
        {"size_x", "nan", "Please enter a number between 0 and 100000."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CresizeDlg d = dialog(200, 100);
        d.rate = 1;
        const CresizeDlg before = d;
        ResizeForm f(d);
        f.show();
        auto* edit = f.findChild<QLineEdit*>(c.field);
        ASSERT_NE(edit, nullptr);
        edit->setEnabled(true);
        type(edit, c.text);
        EXPECT_EQ(press_ok(f), c.why);
        EXPECT_TRUE(f.isVisible());
        EXPECT_NE(f.result(), QDialog::Accepted);
        EXPECT_EQ(d.rate_x, before.rate_x);
        EXPECT_EQ(d.size_x, before.size_x);
        type(edit, "100");
        EXPECT_EQ(press_ok(f), "");
        EXPECT_FALSE(f.isVisible());
    }
}

// A selection of zero width: typing a width gives no ratio to divide by, so the height stays
// a number; a height typed keeps the ratio 0 / 100 and the width becomes 0.
TEST_F(ResizeFormTest, ZeroOpeningSizeGivesNoRatio) {
    CresizeDlg d = dialog(0, 100);
    d.lock = 1;
    ResizeForm f(d);
    f.show();
    type(f.size_x, "0");
    EXPECT_EQ(f.size_y->text(), "100");
    type(f.size_x, "50");
    EXPECT_EQ(f.size_y->text(), "100");
    type(f.size_y, "30");
    EXPECT_EQ(f.size_x->text(), "0");
    EXPECT_EQ(press_ok(f), "");
    EXPECT_EQ(d.size_x, 0);
    EXPECT_EQ(d.size_y, 30);
    // The plain struct refuses what holds no number.
    CresizeDlg bad = dialog(10, 10);
    bad.size_y = std::nan("");
    int field = -1;
    EXPECT_EQ(bad.check(&field), "Please enter a number between 0 and 100000.");
    EXPECT_EQ(field, 1);
}

}  // namespace

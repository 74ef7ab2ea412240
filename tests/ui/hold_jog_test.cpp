// Hold-to-jog on a plain button: the jog starts on a press on the button only, and the stop
// goes out exactly once, whichever of drag-off, release, focus loss, hiding or destruction
// comes first.
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <memory>
#include <string>

#include "ui/hold_jog.h"
#include "ui_fixture.h"

namespace {

// A page with the jog button and an edit of its own, and an edit in another window.
struct JogFixture : testing::Test {
    void SetUp() override {
        qt_app();
        page = std::make_unique<QWidget>();
        page->resize(300, 200);
        button = new QPushButton("X+", page.get());
        button->setGeometry(100, 80, 60, 30);
        own_edit = new QLineEdit(page.get());
        own_edit->setGeometry(10, 10, 80, 24);
        jog = new HoldJog(button, page.get(), [this] { log += "start "; }, [this] { log += "stop "; });
        page->show();
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        own_edit->setFocus();
    }
    void TearDown() override { page.reset(); }

    QPoint inside() const { return button->rect().center(); }
    // A point of the page outside the button, in the button's coordinates.
    QPoint outside() const { return button->mapFrom(page.get(), QPoint(20, 150)); }

    std::unique_ptr<QWidget> page;
    QPushButton* button = nullptr;
    QLineEdit* own_edit = nullptr;
    HoldJog* jog = nullptr;
    std::string log;
};

TEST_F(JogFixture, PressStartsAndReleaseStops) {
    QTest::mousePress(button, Qt::LeftButton, {}, inside());
    EXPECT_EQ(log, "start ");
    EXPECT_TRUE(jog->jogging());
    QTest::mouseRelease(button, Qt::LeftButton, {}, inside());
    EXPECT_EQ(log, "start stop ");
    EXPECT_FALSE(jog->jogging());
    // Each new press is a new jog.
    QTest::mouseClick(button, Qt::LeftButton, {}, inside());
    EXPECT_EQ(log, "start stop start stop ");
}

// The head kept moving when a press was dragged off the button and let go elsewhere.
TEST_F(JogFixture, DragOffStopsOnceAndComingBackDoesNotJogAgain) {
    QTest::mousePress(button, Qt::LeftButton, {}, inside());
    QTest::mouseMove(button, outside());
    EXPECT_EQ(log, "start stop ");
    QTest::mouseMove(button, inside());
    QTest::mouseMove(button, outside());
    QTest::mouseMove(button, inside() + QPoint(3, 0));
    QTest::mouseRelease(button, Qt::LeftButton, {}, outside());
    EXPECT_EQ(log, "start stop ");
}

TEST_F(JogFixture, ReleaseOutsideStops) {
    QTest::mousePress(button, Qt::LeftButton, {}, inside());
    QTest::mouseRelease(button, Qt::LeftButton, {}, outside());
    EXPECT_EQ(log, "start stop ");
}

TEST_F(JogFixture, FocusLeavingThePageStopsButFocusWithinItDoesNot) {
    QTest::mousePress(button, Qt::LeftButton, {}, inside());
    button->setFocus();
    own_edit->setFocus();
    EXPECT_EQ(log, "start ");
    QLineEdit other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    other.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(log, "start stop ");
    QTest::mouseRelease(button, Qt::LeftButton, {}, inside());
    EXPECT_EQ(log, "start stop ");
}

TEST_F(JogFixture, HidingThePageOrTheButtonStops) {
    QTest::mousePress(button, Qt::LeftButton, {}, inside());
    page->hide();
    EXPECT_EQ(log, "start stop ");
    page->show();
    QTest::mousePress(button, Qt::LeftButton, {}, inside());
    button->hide();
    EXPECT_EQ(log, "start stop start stop ");
}

TEST_F(JogFixture, DisablingOrDestroyingTheButtonMidJogStops) {
    QTest::mousePress(button, Qt::LeftButton, {}, inside());
    button->setEnabled(false);
    EXPECT_EQ(log, "start stop ");
    button->setEnabled(true);
    QTest::mousePress(button, Qt::LeftButton, {}, inside());
    delete button;
    EXPECT_EQ(log, "start stop start stop ");
}

TEST_F(JogFixture, OnlyTheLeftButtonJogs) {
    QTest::mousePress(button, Qt::RightButton, {}, inside());
    QTest::mouseRelease(button, Qt::RightButton, {}, inside());
    EXPECT_EQ(log, "");
    // A finish with no jog sends nothing.
    jog->finish();
    EXPECT_EQ(log, "");
}

}  // namespace

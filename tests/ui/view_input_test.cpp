// The view's mouse, wheel and keys in the real window, offscreen: Qt's events reach the
// dispatcher, the band shows while dragging and is gone after the release, the drag holds the
// mouse, a held Ctrl+arrow is one jog whatever the auto-repeat does, a Ctrl key the frame also
// binds runs once, and the turning keys turn the selection their way with its size shown anew.
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRubberBand>
#include <QWheelEvent>
#include <QtTest/QTest>

#include "command_fixture.h"
#include "ui_fixture.h"
#include "machine/feedback.h"
#include "machine_sim.h"
#include "view/vorn_view.h"

namespace {

class ViewInputTest : public UiTest {
protected:
    void start_with_square() {
        ASSERT_EQ(start(), 1);
        frame().show();
        qt_app().processEvents();
        Cengine& e = theEngine;
        e.new_document(nullptr);
        add_rect(0, 0, 100, 100);
        e.m_view_scale = 1;
        e.m_view_org_x = e.m_view_org_y = e.m_view_off_x = 0;
        e.m_view_off_y = -400;
        e.m_fit_view = 0;
        e.m_drag_move = e.m_add_select = 0;
        e.m_inside_click_select = 1;
        e.m_move_step = 2;
        view().setFocus();
        qt_app().processEvents();
    }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QMouseEvent ev(type, QPointF(at), view().mapToGlobal(QPointF(at)), button, buttons, mods);
        QApplication::sendEvent(&view(), &ev);
    }
    void wheel(QPoint at, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWheelEvent ev(QPointF(at), view().mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view(), &ev);
    }
    void key(QEvent::Type type, int k, Qt::KeyboardModifiers mods, bool repeat = false) {
        QKeyEvent ev(type, k, mods, QString(), repeat);
        QApplication::sendEvent(&view(), &ev);
    }
    QRubberBand* band() { return view().findChild<QRubberBand*>(); }
    static const Cpline& square() { return theEngine.m_pieces[0]->at(0); }
    std::string status_text() {
        QLabel* general = frame().m_panes[kPaneGeneral];
        return general ? general->text().toStdString() : "";
    }
};

TEST_F(ViewInputTest, BandShowsWhileDraggingAndIsGoneAfterTheRelease) {
    start_with_square();
    const QPoint a(-10 + 20, 400 - 110), b(150, 410);  // (10, 290) to (150, 410)
    theEngine.m_view_off_x = 20;
    mouse(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(QWidget::mouseGrabber(), &view()) << "the drag holds the mouse";
    mouse(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    ASSERT_NE(band(), nullptr);
    EXPECT_TRUE(band()->isVisible());
    EXPECT_EQ(band()->geometry(), QRect(a, b).normalized());
    mouse(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(band(), nullptr);
    EXPECT_NE(QWidget::mouseGrabber(), &view());
    EXPECT_EQ(theEngine.m_pieces[0]->all_plines_selected(), 1);
}

TEST_F(ViewInputTest, MiddleButtonPansWithTheFourWayCursor) {
    start_with_square();
    mouse(QEvent::MouseButtonPress, {100, 100}, Qt::MiddleButton, Qt::MiddleButton);
    EXPECT_EQ(view().cursor().shape(), Qt::SizeAllCursor);
    mouse(QEvent::MouseMove, {140, 100}, Qt::NoButton, Qt::MiddleButton);
    EXPECT_DOUBLE_EQ(theEngine.m_view_off_x, 40);
    mouse(QEvent::MouseButtonRelease, {140, 100}, Qt::MiddleButton, Qt::NoButton);
    EXPECT_EQ(view().cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ViewInputTest, WheelNotchZoomsAboutTheCursorAndPartsAddUp) {
    start_with_square();
    wheel({300, 200}, 120);
    EXPECT_NEAR(theEngine.m_view_scale, 1.3, 1e-12);
    double x, y;
    theEngine.screen_to_model(300, 200, x, y);
    EXPECT_NEAR(x, 300, 1e-9);
    EXPECT_NEAR(y, 200, 1e-9);
    wheel({300, 200}, -60);
    EXPECT_NEAR(theEngine.m_view_scale, 1.3, 1e-12) << "half a notch";
    wheel({300, 200}, -60);
    EXPECT_NEAR(theEngine.m_view_scale, 1.0, 1e-12);
}

TEST_F(ViewInputTest, RightClickAndDoubleClick) {
    start_with_square();
    theEngine.set_edit_mode(6);
    mouse(QEvent::MouseButtonPress, {50, 50}, Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, {50, 50}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(theEngine.m_edit_mode, 0);
    QTest::mouseDClick(&view(), Qt::LeftButton, Qt::NoModifier, {50, 50});
    EXPECT_EQ(theEngine.m_fit_view, 1);
}

TEST_F(ViewInputTest, ArrowMovesAndCtrlZUndoesOnce) {
    start_with_square();
    theEngine.m_pieces[0]->select(1);
    QTest::keyClick(&view(), Qt::Key_Right);
    QTest::keyClick(&view(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(square().points[0].x, 22);
    // The frame binds Ctrl+Z to undo too: the view takes it, and one press undoes one step.
    QTest::keyClick(&view(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(square().points[0].x, 2);
}

// The turning keys in the view: F and Shift+F clockwise, S and Shift+S anticlockwise, R and W a
// quarter turn each way, and in layout mode 2 a quarter anticlockwise. The view's "sel" size
// kept the size from before the turn.
TEST_F(ViewInputTest, TurningKeysTurnTheSelectionAndItsSizeFollows) {
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        int mode;
        bool clockwise;
    } cases[] = {
        {"F", Qt::Key_F, Qt::NoModifier, 0, true},      {"Shift+F", Qt::Key_F, Qt::ShiftModifier, 0, true},
        {"S", Qt::Key_S, Qt::NoModifier, 0, false},     {"Shift+S", Qt::Key_S, Qt::ShiftModifier, 0, false},
        {"R", Qt::Key_R, Qt::NoModifier, 0, true},      {"W", Qt::Key_W, Qt::NoModifier, 0, false},
        {"layout 2", Qt::Key_2, Qt::NoModifier, 28, false},
    };
    start_with_square();
    Cengine& e = theEngine;
    e.m_rotate_step = 90;  // the step's turn is a quarter too, so every case ends in the same box
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e.new_document(nullptr);
        add_rect(0, 0, 100, 40);
        e.set_edit_mode(c.mode);  // before the selection: layout mode starts with none
        e.m_pieces[0]->select(1);
        e.selection_extents(1);
        QTest::keyClick(&view(), c.key, c.mods);
        // About the middle (50, 20): the corner at the origin goes to (30, 70) clockwise, to
        // (70, -30) the other way.
        EXPECT_NEAR(square().points[0].x, c.clockwise ? 30 : 70, 1e-9);
        EXPECT_NEAR(square().points[0].y, c.clockwise ? 70 : -30, 1e-9);
        EXPECT_NEAR(e.m_sel_max_x - e.m_sel_min_x, 40, 1e-9);
        EXPECT_NEAR(e.m_sel_max_y - e.m_sel_min_y, 100, 1e-9);
        e.set_edit_mode(0);
    }
}

TEST_F(ViewInputTest, HeldCtrlArrowIsOneJogUntilTheRealRelease) {
    start_with_square();
    theEngine.m_feedback = 1;
    key(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(view().m_jog_active, 1);
    // X11's auto-repeat: release and press pairs while the key is held.
    for (int i = 0; i < 3; ++i) {
        key(QEvent::KeyRelease, Qt::Key_Right, Qt::ControlModifier, true);
        EXPECT_EQ(view().m_jog_active, 1);
        key(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier, true);
    }
    EXPECT_DOUBLE_EQ(square().points[0].x, 0) << "a jog moves no drawing";
    // The real release: the stop goes out once no press of the key follows it.
    key(QEvent::KeyRelease, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view().m_jog_active == 0; }, vorn_test::kLoopbackWaitMs));
}

TEST_F(ViewInputTest, JogEndsWhenTheViewLosesTheFocusOrHides) {
    start_with_square();
    auto* other = new QLineEdit(&frame());
    other->show();
    key(QEvent::KeyPress, Qt::Key_Up, Qt::ControlModifier);
    ASSERT_EQ(view().m_jog_active, 1);
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&view(), &out);
    EXPECT_EQ(view().m_jog_active, 0);
    key(QEvent::KeyPress, Qt::Key_Up, Qt::ControlModifier);
    ASSERT_EQ(view().m_jog_active, 1);
    view().hide();
    EXPECT_EQ(view().m_jog_active, 0);
    view().show();
    key(QEvent::KeyPress, Qt::Key_Up, Qt::ControlModifier);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&view(), &deactivate);
    EXPECT_EQ(view().m_jog_active, 0);
    delete other;
}

TEST_F(ViewInputTest, ViewClaimsItsCtrlKeysOnly) {
    start_with_square();
    for (int k : {Qt::Key_A, Qt::Key_C, Qt::Key_Z, Qt::Key_Left, Qt::Key_Period, Qt::Key_Slash}) {
        QKeyEvent ev(QEvent::ShortcutOverride, k, Qt::ControlModifier);
        ev.ignore();
        QApplication::sendEvent(&view(), &ev);
        EXPECT_TRUE(ev.isAccepted()) << k;
    }
    for (int k : {Qt::Key_N, Qt::Key_O, Qt::Key_S, Qt::Key_X}) {
        QKeyEvent ev(QEvent::ShortcutOverride, k, Qt::ControlModifier);
        ev.ignore();
        QApplication::sendEvent(&view(), &ev);
        EXPECT_FALSE(ev.isAccepted()) << k;
    }
}

// Pictures of the view at work for the operator's guide, each checked to show its change: a
// band, a move preview with its hint, a measure in the status line; in both languages.
TEST_F(ViewInputTest, ScreenshotsOfBandMovePreviewAndMeasure) {
    QDir().mkpath("screenshots");
    for (int lang : {1, 2}) {
        const QString tag = lang == 1 ? "zh" : "en";
        theEngine.m_language = lang;
        start_with_square();
        const QRect in_view(view().mapTo(&frame(), QPoint(0, 0)), view().size());
        auto shot = [&](const char* name) {
            QImage img = frame().grab().toImage();
            EXPECT_TRUE(img.save(QString("screenshots/view_%1_%2.png").arg(name, tag)));
            return img.copy(in_view);
        };
        const QImage plain = shot("plain");

        mouse(QEvent::MouseButtonPress, {5, 280}, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, {160, 420}, Qt::NoButton, Qt::LeftButton);
        EXPECT_NE(shot("band"), plain) << "the band shows";
        mouse(QEvent::MouseButtonRelease, {160, 420}, Qt::LeftButton, Qt::NoButton);
        ASSERT_EQ(theEngine.m_pieces[0]->all_plines_selected(), 1);
        const QImage selected = shot("selected");

        ASSERT_EQ(theEngine.set_edit_mode(1), 0);
        QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, {0, 400});
        mouse(QEvent::MouseMove, {60, 350}, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(theEngine.m_move_preview, 1);
        EXPECT_EQ(vorn_test::has_chinese(theEngine.m_mode_hint), lang == 1) << theEngine.m_mode_hint;
        EXPECT_NE(shot("move_preview"), selected);
        mouse(QEvent::MouseButtonPress, {0, 0}, Qt::RightButton, Qt::RightButton);
        mouse(QEvent::MouseButtonRelease, {0, 0}, Qt::RightButton, Qt::NoButton);

        ASSERT_EQ(theEngine.set_edit_mode(12), 0);
        // A real mouse moves onto each point before it clicks there: the move picks the vertex.
        for (QPoint at : {QPoint(0, 400), QPoint(100, 300)}) {
            mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
            QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, at);
        }
        shot("measure");
        const std::string expect = lang == 1 ? "xy对角长度(两点的距离) : 141.421" : "xy(distance) : 141.421";
        EXPECT_NE(status_text().find(expect), std::string::npos)
            << status_text() << " clicks " << theEngine.m_click_count << " mode " << theEngine.m_edit_mode;
        app.reset();
    }
}

}  // namespace

// The heads' feedback in the status bar: the view's timer hands every code that changed to the
// frame, which shows it in the head's pane and, while feedback is watched, logs it. And the
// notices the frame admits to a box: one box per text at a time.
#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <mutex>
#include <thread>
#include <vector>

#include "loopback.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui_fixture.h"

namespace {

void set_codes(const int (&codes)[4]) {
    std::lock_guard<std::mutex> lock(theEngine.m_lock_b);
    for (int k = 0; k < 4; ++k) theEngine.m_head_status[k].w[7] = codes[k];
}

// Lets the timers run until the pane reads as wanted, at most two minutes (a loaded machine).
bool pane_ends_with(CMainFrame& f, int pane, const std::string& tail) {
    uint32_t t0 = vorn::ticks_ms();
    while (!vorn::ticks_passed(t0, 120000)) {
        qt_app().processEvents();
        // A text longer than the pane shows elided; the pane's tooltip holds it whole.
        const QLabel* l = f.m_panes[pane];
        std::string t = (l->toolTip().isEmpty() ? l->text() : l->toolTip()).toStdString();
        if (t.size() >= tail.size() && t.compare(t.size() - tail.size(), tail.size(), tail) == 0) return true;
        vorn::sleep_ms(5);
    }
    return false;
}

}  // namespace

TEST_F(UiTest, EachHeadsFeedbackReachesItsPane) {
    Cengine& e = theEngine;
    e.m_beams = 4;
    e.m_feedback = 0;
    ASSERT_EQ(start(), 1);
    set_codes({3, 9, 105, 85});
    const char* want[4] = {"[3] start work", "[9] pause", "[105] have no graph", "[85] fbk85"};
    for (int head = 1; head <= 4; ++head) {
        SCOPED_TRACE(head);
        EXPECT_TRUE(pane_ends_with(frame(), head + 1, want[head - 1]));
        // The head's stamp comes first: "k [hh:mm:ss] ".
        EXPECT_EQ(frame().m_panes[head + 1]->text().toStdString().rfind(std::to_string(head) + " [", 0), 0u);
    }

    // A new code of head 2 replaces its text; the others stay.
    set_codes({3, 134, 105, 85});
    EXPECT_TRUE(pane_ends_with(frame(), 3, "[134] Emergency Stop"));
    EXPECT_TRUE(pane_ends_with(frame(), 2, "[3] start work"));
}

// A feedback text wider than its pane used to be cut at the pane's edge; it ends in an
// ellipsis inside the pane and the tooltip shows it whole. A short one shows as it is.
TEST_F(UiTest, LongFeedbackIsElidedWithATooltip) {
    theEngine.m_beams = 4;
    ASSERT_EQ(start(), 1);
    frame().show();
    qt_app().processEvents();
    const std::string long_text = "3 [12:00:00] [105] have no graph, and a very long explanation after it";
    frame().set_pane(4, long_text);
    const QLabel* l = frame().m_panes[4];
    EXPECT_EQ(l->toolTip().toStdString(), long_text);
    EXPECT_TRUE(l->text().endsWith("...")) << l->text().toStdString();
    EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width());
    frame().set_pane(4, "3 [12:00:00] [9] pause");
    EXPECT_EQ(l->text().toStdString(), "3 [12:00:00] [9] pause");
    EXPECT_TRUE(l->toolTip().isEmpty());
}

// A long line on the status line was cut at the pane's edge mid-word: the file name and the
// drawing's size, the point of the line, were lost, with no "..." and no tooltip. Every pane
// now cuts the middle of a path (keeping the file name and what follows it) or, without a
// path, the end, shows "...", and has the whole text as its tooltip; a message of several
// lines shows its first line. The cut follows the pane's width as the window changes.
TEST_F(UiTest, LongStatusLinesKeepTheirEndAndShowWholeAsTooltip) {
    theEngine.m_beams = 0;
    ASSERT_EQ(start(), 1);
    frame().show();
    qt_app().processEvents();
    const std::string folder = "/home/shop/" + std::string(150, 'f') + "_a_folder_with_a_rather_long_name/" +
                               std::string(150, 'g') + "_with_more_words";
    const std::string path_line = "open \"" + folder + "/drawing.plt\"(dX=200.00,dY=60.00); not read: 2 splines";
    std::string left_out = "sent in part, left out: ";
    for (int i = 1; i <= 30; ++i)
        left_out += vorn::count_text(i, "polyline", "polylines") + " (" + std::to_string(9 * i) +
                    " points) outside the work area; ";
    struct Case {
        const char* name;
        int pane;
        std::string text;
        std::string starts, ends;  // of what the pane shows
    };
    const Case cases[] = {
        {"long path", 1, path_line, "open \"/home/shop/", ".../drawing.plt\"(dX=200.00,dY=60.00); not read: 2 splines"},
        {"long left-out line", 1, left_out, "sent in part, left out: 1 polyline (9 points)", "..."},
        {"several lines", 1, "error 001: connect error,\n\ntry again in two minutes", "error 001: connect error,",
         "connect error, ..."},
        {"head pane path", 2, "1 [12:00:00] [105] " + folder + "/job.plt", "1 [12:00:00]", ".../job.plt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int width : {frame().width(), frame().width() * 3 / 4}) {
            frame().resize(width, frame().height());
            frame().set_pane(c.pane, c.text);
            qt_app().processEvents();
            const QLabel* l = frame().m_panes[c.pane];
            const std::string shown = l->text().toStdString();
            EXPECT_EQ(shown.rfind(c.starts, 0), 0u) << shown;
            EXPECT_TRUE(shown.ends_with(c.ends)) << shown;
            EXPECT_NE(shown.find("..."), std::string::npos) << shown;
            EXPECT_EQ(l->toolTip().toStdString(), c.text);
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width()) << shown;
        }
    }
    // A line that fits shows whole, with no tooltip.
    frame().resize(frame().width() * 4 / 3, frame().height());
    frame().set_pane(1, "open \"/tmp/a.plt\"");
    qt_app().processEvents();
    EXPECT_EQ(frame().m_panes[1]->text().toStdString(), "open \"/tmp/a.plt\"");
    EXPECT_TRUE(frame().m_panes[1]->toolTip().isEmpty());
}

// One head: only head 1 is shown; with feedback watched and instance mode 0 the day's CSV log
// gets the line.
TEST_F(UiTest, WatchedFeedbackIsLogged) {
    Cengine& e = theEngine;
    e.m_beams = 0;
    e.m_feedback = 1;
    ASSERT_EQ(start(), 1);
    e.m_instance_mode = 0;
    e.m_log_dir = e.m_exe_dir;
    set_codes({2, 9, 9, 9});
    ASSERT_TRUE(pane_ends_with(frame(), 2, "[2] origin succeed"));
    EXPECT_EQ(frame().m_panes[3]->text().toStdString(), "");
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &tm);
    std::string log;
    ASSERT_EQ(vorn::read_file(e.m_exe_dir + day + ".csv", &log), vorn::ReadResult::ok);
    EXPECT_NE(log.find("\"[2] origin succeed\"\r\n"), std::string::npos);
}

// A notice the worker raises on every poll opens one box; while it is open or waiting, the
// repeats go to the status line. Once it is closed the same notice may open a box again.
TEST_F(UiTest, RepeatedNoticeOpensOneBox) {
    ASSERT_EQ(start(), 1);
    vorn::set_message_sink(&frame());
    const std::string notice = "error 005: test network (recv) time out! ";
    int boxes = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            box->accept();
        }
    });
    closer.start(20);
    // Until the first box shows, then a while more, in which a second one would show too.
    auto settle = [&boxes] {
        for (uint32_t t0 = vorn::ticks_ms(); boxes == 0 && !vorn::ticks_passed(t0, 120000);) {
            qt_app().processEvents();
            vorn::sleep_ms(5);
        }
        uint32_t t0 = vorn::ticks_ms();
        while (!vorn::ticks_passed(t0, 600)) {
            qt_app().processEvents();
            vorn::sleep_ms(5);
        }
    };
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) vorn::message_box(notice, vorn::kMsgWarning);
    });
    worker.join();
    settle();
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(pane_ends_with(frame(), 1, notice));
    EXPECT_EQ(frame().m_box_gate.waiting(), 0u);
    vorn::message_box(notice, vorn::kMsgWarning);  // closed: shown again
    settle();
    EXPECT_EQ(boxes, 2);
    vorn::set_message_sink(&msgs);
}

// A failed link used to open a modal box that held the window until OK: the polls, the view's
// timers and the operator's next try waited behind it. Its text (kept exactly) now opens a box
// that leaves the window at work; a repeat while it is open goes to the status line, and
// once it is closed the next failure opens one again. Nothing listens on the address, so the
// connect is refused at once.
TEST_F(UiTest, LinkFailureBoxLeavesTheWindowAtWork) {
    Cengine& e = theEngine;
    e.m_language = 0;
    ASSERT_EQ(start(), 1);
    vorn::set_message_sink(&frame());
    const uint32_t ip = vorn_test::test_ip(30);
    vorn_test::put_address(e.m_machine_ip, ip);
    e.m_port = 5001;
    int modal = 0;
    QTimer closer;  // a modal box would stop the test here: count it and close it
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            ++modal;
            w->close();
        }
    });
    closer.start(20);
    auto notices = [] {
        std::vector<QMessageBox*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) out.push_back(b);
        return out;
    };
    const std::string want = "error 001: connect error,建立连接失败,\n\n两分钟后再试一下";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(e.send_machine_cmd("cmd(1002)", 10, 0), 1);
        qt_app().processEvents();
        auto open = notices();
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0]->text().toStdString(), want);
        EXPECT_FALSE(open[0]->isModal());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // The same failure again while the box is open: the status line tells it.
        EXPECT_EQ(e.send_machine_cmd("cmd(1002)", 10, 0), 1);
        qt_app().processEvents();
        EXPECT_EQ(notices().size(), 1u);
        EXPECT_TRUE(pane_ends_with(frame(), 1, want));
        open[0]->button(QMessageBox::Ok)->click();
        for (uint32_t t0 = vorn::ticks_ms(); !notices().empty() && !vorn::ticks_passed(t0, 120000);)
            qt_app().processEvents();
        EXPECT_TRUE(notices().empty());
        EXPECT_EQ(frame().m_box_gate.waiting(), 0u);
    }
    EXPECT_EQ(modal, 0);
    vorn::set_message_sink(&msgs);
}

// Long work in the window: between the steps of the after-open chain (and of any counted work)
// the window repaints, shows what runs with a progress bar and a busy cursor, refuses every
// other command and all input but Cancel; the chain's result is the chain's without a window.
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "app/ui/work_progress.h"
#include "commands/conti_commands.h"
#include "document_json.h"
#include "engine_fixture.h"
#include "flows/after_open.h"
#include "geometry/pt.h"
#include "machine/transfer.h"
#include "loopback.h"
#include "machine_sim.h"
#include "plt_fixture.h"
#include "platform/held_clock.h"
#include "platform/own_texts.h"
#include "platform/work.h"
#include "seeded_drawing.h"
#include "ui_fixture.h"
#include "view/vorn_view.h"

namespace {

// Rings of wavy outline, each cut into two open halves a little apart, so that the chain's
// gap linking, near-point and mid-point clean-ups and piece making all have work to do.
Pieces broken_rings(int count) {
    std::vector<Cpline> lines;
    for (int i = 0; i < count; ++i) {
        const double cx = 12 + 24 * (i % 60), cy = 12 + 24 * (i / 60);
        for (int half = 0; half < 2; ++half) {
            Cpline pl;
            pl.sp = i % 5;
            for (int k = 0; k <= 100; ++k) {
                const double a = kPi * (half + k / 100.0) + (half ? 0.002 : 0);
                const double r = 8 + 0.6 * std::sin(9 * a);
                pl.points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a), 0.0);
                if (k % 10 == 5) pl.points.emplace_back(cx + r * std::cos(a) + 0.001, cy + r * std::sin(a), 0.0);
            }
            lines.push_back(pl);
        }
    }
    return group_lines(lines, [] { return 0; });
}

void chain_settings(Cengine& e) {
    for (int* s : after_open_switches(e)) *s = 0;
    e.m_auto_del_near = 1;
    e.m_smooth_del_mid = 1;
    e.m_auto_merge_near = 1;
    e.m_auto_make_piece = 1;
    e.m_auto_anticlockwise = 1;
    e.m_auto_change_start = 1;
    e.m_near_dist = 0.05;
    e.m_merge_angle = 180;
    e.m_chord_tol = 0.01;
}

// What the window showed while the work ran, sampled from the event loop the work serves.
struct Seen {
    int serves = 0;
    int paints = 0;
    int max_bar = -1;
    bool menus_off = true;
    bool busy_cursor = true;
    bool cancel_shown = false;
    int refused = 0;
    std::string text;
};

class PaintCounter : public QObject {
public:
    int* count;
    explicit PaintCounter(int* c) : count(c) {}
    bool eventFilter(QObject*, QEvent* ev) override {
        if (ev->type() == QEvent::Paint) ++*count;
        return false;
    }
};

class WorkProgressTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        WorkProgress::s_show_after_ms = 0;
        vorn::clear_stop();
    }
    void TearDown() override {
        WorkProgress::s_show_after_ms = 300;
        vorn::clear_stop();
        UiTest::TearDown();
    }

    // Runs work while a zero timer samples the window each time the work serves the loop;
    // every sample also asks for a repaint and tries a second command, and may act.
    Seen watch(const std::function<void()>& work, const std::function<void(Seen&)>& act = {}) {
        Seen seen;
        PaintCounter counter(&seen.paints);
        frame().m_view->installEventFilter(&counter);
        QTimer sampler;
        sampler.setInterval(0);
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            WorkProgress& w = *frame().m_work;
            if (!w.busy()) return;
            ++seen.serves;
            seen.max_bar = std::max(seen.max_bar, w.m_bar->value());
            seen.menus_off = seen.menus_off && !frame().menuBar()->isEnabled();
            const QCursor* c = QApplication::overrideCursor();
            seen.busy_cursor = seen.busy_cursor && c && c->shape() == Qt::WaitCursor;
            seen.cancel_shown = seen.cancel_shown || w.m_cancel->isVisible();
            seen.text = w.m_text->text().toStdString();
            if (!frame().run_command(57600)) ++seen.refused;
            QTest::keyClick(frame().m_view, Qt::Key_N, Qt::ControlModifier);  // held back
            frame().m_view->update();
            if (act) act(seen);
        });
        sampler.start();
        work();
        sampler.stop();
        frame().m_view->removeEventFilter(&counter);
        return seen;
    }
};

TEST_F(WorkProgressTest, ChainShowsProgressRepaintsAndRefusesOtherCommands) {
    Cengine& e = theEngine;
    chain_settings(e);
    const Pieces drawing = broken_rings(1500);
    const int steps = after_open_steps(e);
    ASSERT_GE(steps, 8);

    // The chain as a batch run does it: no window.
    load_copy(drawing);
    e.after_open(0);
    e.end_edit(1);
    const std::string alone = document_json(e, true);

    ASSERT_EQ(start(), 1);
    load_copy(drawing);
    const size_t pieces_before = e.m_pieces.size();
    // Each look at the clock moves it on a report's interval: every step of the chain serves
    // the window, however fast or busy the machine.
    Seen seen = watch([&] {
        vorn::HeldClock clock(100);
        EXPECT_TRUE(frame().run_command(32773));  // toolbar "optimize"
    });
    EXPECT_EQ(document_json(e, true), alone);
    EXPECT_NE(e.m_pieces.size(), pieces_before);  // the gaps were linked: the chain ran

    ASSERT_GE(seen.serves, 2) << "the chain never served the event loop";
    EXPECT_GT(seen.max_bar, 0);
    EXPECT_GT(seen.paints, 0);
    EXPECT_EQ(seen.refused, seen.serves);
    EXPECT_TRUE(seen.menus_off);
    EXPECT_TRUE(seen.busy_cursor);
    EXPECT_TRUE(seen.cancel_shown);
    EXPECT_EQ(seen.text, "after-open processing");

    // Afterwards everything is back: cursor, menus, commands; the held-back keys did nothing.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(frame().menuBar()->isEnabled());
    EXPECT_FALSE(frame().m_work->m_bar->isVisible());
    EXPECT_FALSE(frame().m_work->busy());
    EXPECT_FALSE(e.m_pieces.empty());
    EXPECT_TRUE(frame().run_command(57600));
    EXPECT_TRUE(e.m_pieces.empty());
}

// Cancel in the middle of the chain: no further step runs and the drawing is put back as it
// was before the chain; the window's commands work again afterwards.
TEST_F(WorkProgressTest, CancelOfTheChainPutsTheDrawingBack) {
    Cengine& e = theEngine;
    chain_settings(e);
    ASSERT_EQ(start(), 1);
    load_copy(broken_rings(1500));
    e.end_edit(1);
    const std::string before = document_json(e, true);
    Seen seen = watch(
        [&] {
            vorn::HeldClock clock(100);  // every step serves the window
            EXPECT_TRUE(frame().run_command(32773));
        },
        [](Seen& s) {
                          if (s.serves == 2) QTest::mouseClick(theApp->m_frame->m_work->m_cancel, Qt::LeftButton);
                      });
    ASSERT_GE(seen.serves, 2) << "the chain never served the event loop";
    EXPECT_TRUE(seen.cancel_shown);
    EXPECT_EQ(document_json(e, true), before);
    EXPECT_FALSE(vorn::stop_requested());
    EXPECT_TRUE(frame().menuBar()->isEnabled());
    EXPECT_TRUE(frame().run_command(57600));
    EXPECT_TRUE(e.m_pieces.empty());
}

// The guard: work that ends before the moment passes shows nothing and serves nothing, though
// it reports its progress (at 100 and 200 ms of its 250, on a clock the test moves).
TEST_F(WorkProgressTest, ShortWorkShowsNothing) {
    ASSERT_EQ(start(), 1);
    WorkProgress::s_show_after_ms = 300;
    Seen seen = watch([] {
        vorn::HeldClock clock;
        vorn::WorkScope w("read", 10);
        for (int k = 1; k <= 10; ++k) {
            clock.advance(25);
            w.long_step(k);
        }
    });
    EXPECT_EQ(seen.serves, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(frame().m_work->m_bar->isVisible());
}

// A read or a send may be cancelled: the Cancel in the status bar stops it at its next poll,
// and the stop is cleared at its end so the next work runs whole. A stop by a signal stays.
TEST_F(WorkProgressTest, CancelStopsCancellableWorkOnly) {
    ASSERT_EQ(start(), 1);
    theEngine.m_language = 1;
    int polls = 0;
    bool stopped = false;
    Seen seen = watch(
        [&] {
            vorn::HeldClock clock;  // each poll's sleep moves it on 1 ms
            vorn::WorkScope w("读取文件", 1000000);
            for (int64_t done = 0; done < 1000000 && !stopped; done += 10) {
                vorn::sleep_ms(1);
                stopped = !w.step(done);
                ++polls;
            }
        },
        [](Seen& s) {
            if (s.serves == 2) QTest::mouseClick(theApp->m_frame->m_work->m_cancel, Qt::LeftButton);
        });
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(seen.cancel_shown);
    EXPECT_EQ(seen.text, "读取文件");
    EXPECT_EQ(frame().m_work->m_cancel->text().toStdString(), "取消");
    EXPECT_FALSE(vorn::stop_requested());
    EXPECT_LT(polls, 100000);

    // A signal's stop during work is not the operator's Cancel: it outlives the work.
    {
        vorn::WorkScope w("read", 10);
        vorn::request_stop(15);
    }
    EXPECT_EQ(vorn::stop_reason(), 15);
}

// The captions of a read and of a send are in the interface's language.
TEST_F(WorkProgressTest, CaptionsInBothLanguages) {
    ASSERT_EQ(start(), 1);
    const int after = WorkProgress::s_show_after_ms;
    WorkProgress::s_show_after_ms = 0;
    struct Case {
        int language;
        const char* shown;
    };
    for (const Case& c : {Case{0, "读取 a.plt"}, Case{2, "read a.plt"}}) {
        SCOPED_TRACE(c.shown);
        theEngine.m_language = c.language;
        frame().m_work->m_text->clear();
        {
            // The caption a reader gives, in the language of the moment.
            vorn::HeldClock clock;
            vorn::WorkScope work(vorn::own_format(vorn::Own::reading, "a.plt"), 10);
            // Progress is reported at most every 100 ms: the first step after them shows it.
            clock.advance(100);
            work.long_step(1);
            EXPECT_EQ(frame().m_work->m_text->text().toStdString(), c.shown);
        }
    }
    WorkProgress::s_show_after_ms = after;
    theEngine.m_language = 2;
}

// Cancel in the middle of opening a large file: the drawing on show and the caption stay as
// they were.
TEST_F(WorkProgressTest, CancelOfAReadKeepsTheDrawing) {
    Cengine& e = theEngine;
    ASSERT_EQ(start(), 1);
    const std::string big = e.m_exe_dir + "big.plt";
    ASSERT_TRUE(vorn::write_file_atomic(big, large_plt(400000)));
    load_copy(broken_rings(20));
    e.end_edit(1);
    const std::string before = document_json(e, true);
    const QString caption = frame().windowTitle();
    vorn::ScriptedOperator op;
    vorn::set_operator(&op);
    op.files.push_back([&big](vorn::FileDialog& d) {
        d.chosen = {big};
        return 1;
    });
    Seen seen = watch(
        [&] {
            vorn::HeldClock clock(100);  // the read serves the window at each look at the clock
            EXPECT_TRUE(frame().run_command(57601));
        },
        [](Seen& s) {
                          if (s.serves == 2) QTest::mouseClick(theApp->m_frame->m_work->m_cancel, Qt::LeftButton);
                      });
    vorn::set_operator(&frame());
    ASSERT_GE(seen.serves, 2) << "the read never served the event loop";
    EXPECT_TRUE(seen.cancel_shown);
    EXPECT_EQ(seen.text, "read big.plt");
    EXPECT_EQ(document_json(e, true), before);
    // No box calls the file bad: the status line says what happened.
    EXPECT_TRUE(msgs.shown.empty()) << msgs.shown.front().text;
    EXPECT_NE(frame().m_panes[1]->text().toStdString().find("read cancelled: the drawing is as it was"),
              std::string::npos)
        << frame().m_panes[1]->text().toStdString();
    frame().update_title();
    EXPECT_EQ(frame().windowTitle(), caption);
    EXPECT_FALSE(vorn::stop_requested());
}

// Head 1 at the loopback machine at this host number, jobs in the binary form over TCP, one
// job with no pages; the machine's options.
vorn_test::MachineSim::Options machine_for_sends(int host) {
    Cengine& e = theEngine;
    vorn_test::use_test_local_address();
    const uint32_t ip = vorn_test::test_ip(host);
    vorn_test::put_address(e.m_machine_ip, ip);
    e.m_port = 5001;
    e.m_send_binary = 1;
    e.m_paging_on = 0;
    e.m_delete_after_send = 0;
    vorn_test::MachineSim::Options o;
    o.base_ip = ip;
    return o;
}

// Cancel in the middle of a send to a machine that answers slowly: no packet goes after the
// one on its way, the machine holds no whole job, and the send is not reported done.
TEST_F(WorkProgressTest, CancelOfASendSendsNoFurtherPacket) {
    Cengine& e = theEngine;
    vorn_test::MachineSim sim(machine_for_sends(14));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.log_requests(false);
    ASSERT_EQ(start(), 1);
    load_copy(broken_rings(1500));
    e.end_edit(1);
    const int first = sim.job_messages();
    for (int m = first + 1; m < first + 400; ++m) sim.set_job_fault(m, vorn_test::JobFault::late_echo, 150);
    int at_cancel = -1;
    Seen seen = watch([&] { EXPECT_TRUE(frame().run_command(32808)); },
                      [&](Seen& s) {
                          if (s.serves != 3) return;
                          at_cancel = sim.job_messages();
                          QTest::mouseClick(theApp->m_frame->m_work->m_cancel, Qt::LeftButton);
                      });
    ASSERT_GE(at_cancel, first + 1) << "the send never served the event loop";
    EXPECT_TRUE(seen.cancel_shown);
    EXPECT_EQ(seen.text, "send to head 1");
    EXPECT_LE(sim.job_messages(), at_cancel + 1);
    EXPECT_TRUE(sim.completed_jobs(1).empty());
    EXPECT_EQ(frame().m_panes[1]->text().toStdString().find("finish"), std::string::npos);
    EXPECT_FALSE(vorn::stop_requested());
    e.close_all_links();
}

// "one page continue" watches the head for up to half a minute after the send: the watch used
// to sleep on the window's thread. Now the window is served while it waits, with the busy
// cursor, the command's caption and a Cancel (which ends the watch; the page sent stays).
TEST_F(WorkProgressTest, OnePageContinueWaitServesTheWindow) {
    Cengine& e = theEngine;
    vorn_test::MachineSim sim(machine_for_sends(15));
    ASSERT_TRUE(sim.ok()) << sim.error();
    ASSERT_EQ(start(), 1);
    e.m_language = 0;
    e.m_paging_on = 1;
    e.m_beams = 0;
    e.m_send_heads = 1;
    e.m_conti_extra_wait = 0;
    e.m_conti_wait_feedback_first = 1;
    e.m_board_date = 6241122;  // a board that knows the page run
    load_copy(broken_rings(4));
    e.end_edit(1);
    const OnePageTiming saved = g_one_page_timing;
    g_one_page_timing.receipt_ms = 1500;  // the head never reports the page: the watch runs out
    msgs.shown.clear();
    Seen seen = watch([&] { EXPECT_TRUE(frame().run_command(33501)); });
    g_one_page_timing = saved;
    EXPECT_GE(seen.serves, 2) << "the watch never served the event loop";
    EXPECT_EQ(seen.text, "单页连版");
    EXPECT_TRUE(seen.busy_cursor);
    EXPECT_TRUE(seen.cancel_shown);
    ASSERT_FALSE(msgs.shown.empty());
    EXPECT_EQ(msgs.shown.back().text.rfind("machine 1 error!", 0), 0u) << msgs.shown.back().text;
    e.m_language = 2;
    e.close_all_links();
}

// A send to a machine that has gone silent waits for each reply: the window keeps being
// served all through one wait (repaints, the Cancel), and Cancel ends the send at its next look
// at the window, with nothing more sent, no whole job at the machine and no "finish". The
// reply's deadline is made long, so the wait outlasts the serves however busy the machine.
TEST_F(WorkProgressTest, CancelOfASendToASilentMachine) {
    Cengine& e = theEngine;
    vorn_test::MachineSim sim(machine_for_sends(15));
    ASSERT_TRUE(sim.ok()) << sim.error();
    ASSERT_EQ(start(), 1);
    load_copy(broken_rings(20));
    e.end_edit(1);
    const TransferTiming timing = g_transfer_timing;
    g_transfer_timing.tcp_reply_ms = 120000;
    const int first = sim.job_messages();
    for (int m = first; m < first + 40; ++m) sim.set_job_fault(m, vorn_test::JobFault::no_echo);
    int paints_at_cancel = -1, messages_at_cancel = -1, serves_at_cancel = -1;
    int waiting_since = -1;  // the serve at which the handshake was out and its reply awaited
    Seen seen = watch([&] { EXPECT_TRUE(frame().run_command(32808)); },
                      [&](Seen& s) {
                          if (serves_at_cancel >= 0 || sim.job_messages() < first + 1) return;
                          if (waiting_since < 0) waiting_since = s.serves;
                          // Served again and again while the one reply is awaited.
                          if (s.serves < waiting_since + 4) return;
                          paints_at_cancel = s.paints;
                          messages_at_cancel = sim.job_messages();
                          serves_at_cancel = s.serves;
                          QTest::mouseClick(theApp->m_frame->m_work->m_cancel, Qt::LeftButton);
                      });
    g_transfer_timing = timing;
    ASSERT_GE(serves_at_cancel, 0) << "the send never served the event loop while it waited";
    EXPECT_EQ(messages_at_cancel, first + 1) << "the serves came from more than one wait";
    EXPECT_LE(seen.serves, serves_at_cancel + 1) << "the send went on after Cancel";
    EXPECT_GT(paints_at_cancel, 0);
    EXPECT_TRUE(seen.cancel_shown);
    EXPECT_EQ(seen.text, "send to head 1");
    EXPECT_EQ(sim.job_messages(), messages_at_cancel);
    EXPECT_EQ(sim.job(1).packets, 0);
    EXPECT_TRUE(sim.completed_jobs(1).empty());
    EXPECT_EQ(frame().m_panes[1]->text().toStdString().find("finish"), std::string::npos);
    EXPECT_FALSE(vorn::stop_requested());
    e.close_all_links();
}

}  // namespace

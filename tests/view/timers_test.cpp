// Timer 3 and timer 2 ticked by hand on the view of a shown window: the USB result, repaint
// requests and head moves counted in paint events, the projector spool after a mouse edit;
// the cut-order simulation's prompt, marking, pages and stops.
#include <QApplication>
#include <QEvent>
#include <QTest>

#include <filesystem>
#include <mutex>

#include "command_fixture.h"
#include "engine/page_table.h"
#include "page_fixture.h"
#include "platform/files.h"
#include "platform/operator.h"
#include "shown_view.h"

namespace fs = std::filesystem;

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* ev) override {
        if (ev->type() == QEvent::Paint) ++paints;
        return false;
    }
};

class TimersTest : public CommandTest<PagingTest> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        Cengine& e = theEngine;
        e.m_instance_mode = 1;
        e.m_param_prompt = 0;
        e.m_feedback = 0;
        e.m_run_display = 0;
        e.m_one_page_send = 0;
        e.m_beam2_mode = 0;
        e.m_inner_number_mode = 0;
        e.m_pen_filter = 0;
        e.m_sync_projector = 0;
        e.m_sync_cursor = 0;
        e.m_projector_count = 0;
        e.m_usb_send_result = 0;
        e.m_repaint_ticks = 0;
        set_heads({});
        view = shown_view(&doc);
        view->installEventFilter(&counter);
        settle();
    }
    void TearDown() override {
        view.reset();
        set_heads({});
        CommandTest::TearDown();
    }
    // Lets pending paints happen; the paints counted since.
    int settle() {
        counter.paints = 0;
        for (int k = 0; k < 5; ++k) QApplication::processEvents();
        return counter.paints;
    }
    // One timer-3 tick and the paints it caused.
    int tick3() {
        counter.paints = 0;
        view->OnTimer3();
        for (int k = 0; k < 5; ++k) QApplication::processEvents();
        return counter.paints;
    }
    static void set_heads(std::vector<std::array<double, 2>> pos) {
        std::lock_guard<std::mutex> lock(theEngine.m_lock_b);
        for (int k = 0; k < 4; ++k) {
            theEngine.m_head_status[k].x = k < static_cast<int>(pos.size()) ? pos[k][0] : 0;
            theEngine.m_head_status[k].y = k < static_cast<int>(pos.size()) ? pos[k][1] : 0;
        }
    }
    std::vector<std::string> general_lines() const {
        std::vector<std::string> out;
        for (const auto& p : status.panes()) {
            const size_t at = p.text.find("] ");
            out.push_back(at == std::string::npos ? p.text : p.text.substr(at + 2));
        }
        return out;
    }
    // The indices of the polylines of a send list that are selected.
    static std::vector<int> marked(size_t list) {
        std::vector<int> out;
        const auto& l = theEngine.m_head_lists[list];
        for (size_t j = 0; j < l.size(); ++j)
            if (l[j]->selected) out.push_back(static_cast<int>(j));
        return out;
    }

    PaintCounter counter;
    std::unique_ptr<CvornView> view;
};

// A USB result is reported once, in the operator's language, and the cell cleared.
TEST_F(TimersTest, UsbResultShownOnce) {
    const struct {
        int language, result;
        const char* text;
    } cases[] = {
        {2, 1, "send to usb finished"},
        {2, -1, "send to usb failed"},
        {0, 1, "发送图形给USB完成"},
        {1, -1, "发送给USB失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        theEngine.m_language = c.language;
        const size_t before = general_lines().size();
        theEngine.m_usb_send_result = c.result;
        tick3();
        EXPECT_EQ(theEngine.m_usb_send_result, 0);
        tick3();
        const auto lines = general_lines();
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_EQ(lines.back(), c.text);
    }
}

// A line or box shown inside a tick lets the event loop run, and timer 3 with it: the nested
// tick does nothing, and what arrived meanwhile is reported by the next tick.
TEST_F(TimersTest, NestedTickDoesNothing) {
    struct Reentering : vorn::StatusSink {
        CvornView* view = nullptr;
        int lines = 0;
        void set_pane(int, const std::string&) override {
            if (++lines > 1) return;
            theEngine.m_usb_send_result = -1;
            view->OnTimer3();
        }
        void insert_line(int, const std::string&) override {}
    } sink3;
    sink3.view = view.get();
    vorn::set_status_sink(&sink3);
    theEngine.m_usb_send_result = 1;
    view->OnTimer3();
    EXPECT_EQ(sink3.lines, 1);
    EXPECT_EQ(theEngine.m_usb_send_result, -1);
    view->OnTimer3();
    EXPECT_EQ(sink3.lines, 2);
    EXPECT_EQ(theEngine.m_usb_send_result, 0);
    vorn::set_status_sink(&status);
}

// A repaint request of 4 repaints on four ticks, 1 on one, any other value once.
TEST_F(TimersTest, RepaintTicks) {
    for (int request : {4, 1, 9}) {
        SCOPED_TRACE(request);
        theEngine.m_repaint_ticks = request;
        std::vector<int> paints;
        for (int k = 0; k < 5; ++k) paints.push_back(tick3() > 0 ? 1 : 0);
        const int n = request >= 1 && request <= 5 ? request : 1;
        std::vector<int> want(5, 0);
        for (int k = 0; k < n; ++k) want[k] = 1;
        EXPECT_EQ(paints, want);
        EXPECT_EQ(theEngine.m_repaint_ticks, 0);
    }
}

// A mouse edit with the projector cursor followed marks the spool; the next tick writes it
// once, the one after writes nothing.
TEST_F(TimersTest, SpoolWrittenOnceAfterMouseEdit) {
    Cengine& e = theEngine;
    const std::string folder = vorn::join_path(e.m_projector_dir, "1");
    ASSERT_TRUE(vorn::make_dir(folder));
    e.m_projector_count = 1;
    e.m_zone_x1[1] = 0, e.m_zone_x2[1] = 2400, e.m_zone_y1[1] = 0, e.m_zone_y2[1] = 1500;
    e.m_sync_cursor = 1;
    add_rect(10, 10, 110, 60);
    auto files = [&] {
        int n = 0;
        for (const auto& f : fs::directory_iterator(folder))
            if (f.path().extension() == ".arr") ++n;
        return n;
    };
    ASSERT_EQ(files(), 0);
    // Deleting a corner as the mouse does in its delete-point mode.
    ASSERT_EQ(e.delete_vertex(0, 0, 2), 0);
    e.end_edit(1);
    EXPECT_EQ(files(), 0);  // the edit alone writes nothing with the projector not synced
    view->m_spool_pending = 1;
    tick3();
    EXPECT_EQ(files(), 1);
    EXPECT_EQ(view->m_spool_pending, 0);
    tick3();
    EXPECT_EQ(files(), 1);
}

// Head 2 moving 0.9 mm is neither copied nor repainted; 1.1 mm is both; during a drag it is
// copied without a repaint; with no head display it is copied only.
TEST_F(TimersTest, HeadMovesCopiedAndRepainted) {
    Cengine& e = theEngine;
    e.m_feedback = 1;
    set_heads({{0, 0}, {0.9, 0}});
    EXPECT_EQ(tick3(), 0);
    EXPECT_EQ(view->m_head_pos[1][0], 0);
    set_heads({{0, 0}, {0, 1.1}});
    EXPECT_GT(tick3(), 0);
    EXPECT_EQ(view->m_head_pos[1][1], 1.1);
    EXPECT_EQ(tick3(), 0);  // no new move

    view->m_drag_start = {12, 34};
    set_heads({{0, 0}, {1.2, 2.3}});
    EXPECT_EQ(tick3(), 0);
    EXPECT_EQ(view->m_head_pos[1][0], 1.2);
    EXPECT_EQ(view->m_head_pos[1][1], 2.3);
    view->m_drag_start = {0, 0};

    e.m_feedback = 0;
    set_heads({{5, 0}, {1.2, 2.3}});
    EXPECT_EQ(tick3(), 0);
    EXPECT_EQ(view->m_head_pos[0][0], 5);
    for (int shown = 0; shown < 2; ++shown) {
        SCOPED_TRACE(shown);
        if (shown == 0) e.m_beams = 2;
        else e.m_run_display = 1;
        set_heads({{10.0 + shown * 10, 0}});
        EXPECT_GT(tick3(), 0);
        e.m_beams = 0;
        e.m_run_display = 0;
    }
}

// View > "simulate" is a built command that asks the view to play.
TEST_F(TimersTest, SimulateCommandStartsTheView) {
    EXPECT_TRUE(doc.HasCommand(32792));
    EXPECT_TRUE(doc.OnCommand(32792));
    EXPECT_EQ(op.simulations, 1);
}

// The delay prompt: its caption by language, Cancel starts nothing, a value is the period.
TEST_F(TimersTest, DelayPrompt) {
    Cengine& e = theEngine;
    e.m_param_prompt = 1;
    add_rect(10, 10, 110, 60);
    op.prompts.push_back([](vorn::ParamDialog&) { return 0; });
    EXPECT_EQ(view->StartSimulation(), 1);
    EXPECT_FALSE(view->m_timer2.isActive());
    EXPECT_EQ(e.m_paging_mode, 0);
    EXPECT_EQ(view->m_sim_delay, 40);
    ASSERT_EQ(op.asked.size(), 1u);
    EXPECT_EQ(op.asked[0].value_captions[0], "delay(ms)");
    EXPECT_EQ(op.asked[0].values[0], 40);

    e.m_language = 0;
    op.prompts.push_back([](vorn::ParamDialog& d) {
        d.values[0] = 25.9;
        return 1;
    });
    EXPECT_EQ(view->StartSimulation(), 0);
    EXPECT_EQ(op.asked[1].value_captions[0], "延时(毫秒)");
    EXPECT_EQ(view->m_sim_delay, 25);
    EXPECT_TRUE(view->m_timer2.isActive());
    EXPECT_EQ(view->m_timer2.interval(), 25);
    EXPECT_EQ(e.m_paging_mode, 1);
    EXPECT_EQ(e.m_run_index, 0);
}

// A typed delay below 1 ms, or one no int holds, is refused with the range message; nothing
// starts and the delay is kept. 1 ms is taken.
TEST_F(TimersTest, DelayBelowOneMillisecondRefused) {
    Cengine& e = theEngine;
    e.m_param_prompt = 1;
    add_rect(10, 10, 110, 60);
    for (double typed : {0.9, 0.0, -5.0, 1e12, -1e12, 1.0}) {
        SCOPED_TRACE(typed);
        sink.shown.clear();
        op.prompts.push_back([typed](vorn::ParamDialog& d) {
            d.values[0] = typed;
            return 1;
        });
        const bool ok = typed == 1.0;
        EXPECT_EQ(view->StartSimulation(), ok ? 0 : 1);
        EXPECT_EQ(sink.saw("value out of range"), !ok);
        EXPECT_EQ(view->m_timer2.isActive(), ok);
        EXPECT_EQ(e.m_paging_mode, ok ? 1 : 0);
        EXPECT_EQ(view->m_sim_delay, ok ? 1 : 40);
    }
}

// One head: each tick marks the send list up to the run index; past the end the timer stops,
// the index is 0 and nothing stays selected.
TEST_F(TimersTest, SimulationMarksAndStops) {
    Cengine& e = theEngine;
    add_rect(10, 10, 110, 60);
    add_rect(200, 10, 300, 60);
    add_rect(400, 10, 500, 60);
    ASSERT_EQ(view->StartSimulation(), 0);
    ASSERT_EQ(e.m_head_lists[0].size(), 3u);
    EXPECT_EQ(view->m_timer2.interval(), 40);
    for (int i = 0; i < 3; ++i) {
        view->OnTimer2();
        std::vector<int> want;
        for (int j = 0; j <= i; ++j) want.push_back(j);
        EXPECT_EQ(marked(0), want) << i;
        EXPECT_EQ(e.m_run_index, i + 1);
    }
    EXPECT_TRUE(view->m_timer2.isActive());
    view->OnTimer2();
    EXPECT_FALSE(view->m_timer2.isActive());
    EXPECT_EQ(e.m_run_index, 0);
    EXPECT_TRUE(marked(0).empty());

    // Leaving the preview display mode stops it at the next tick.
    ASSERT_EQ(view->StartSimulation(), 0);
    view->OnTimer2();
    e.set_paging_mode(0);
    view->OnTimer2();
    EXPECT_FALSE(view->m_timer2.isActive());
    EXPECT_EQ(e.m_run_index, 0);
}

// Two beams by pen: head 1's and head 2's lists are marked side by side, and the run lasts as
// long as the longer list.
TEST_F(TimersTest, TwoBeamsMarkBothLists) {
    Cengine& e = theEngine;
    e.m_paging_on = 1;
    e.m_beams = 2;
    e.m_beam2_mode = 2;
    add_lines({{1, 10, 20}, {2, 30, 40}, {3, 50, 60}});
    add_lines({{1, 200, 210}});
    ASSERT_EQ(view->StartSimulation(), 0);
    ASSERT_EQ(e.m_head_lists[0].size(), 2u);  // pens 2 and 3
    ASSERT_EQ(e.m_head_lists[2].size(), 2u);  // pen 1
    EXPECT_EQ(e.m_beam_sel_count[0], 2);
    EXPECT_EQ(e.m_beam_sel_count[1], 2);
    view->OnTimer2();
    EXPECT_EQ(marked(0), std::vector<int>{0});
    EXPECT_EQ(marked(2), std::vector<int>{0});
    view->OnTimer2();
    EXPECT_EQ(marked(0), (std::vector<int>{0, 1}));
    EXPECT_EQ(marked(2), (std::vector<int>{0, 1}));
    view->OnTimer2();
    EXPECT_FALSE(view->m_timer2.isActive());
}

// One head with paging: the view follows the page of the polyline shown, back to the first
// page at the start and on to the next as the index passes a page's last polyline.
TEST_F(TimersTest, SimulationFollowsThePages) {
    Cengine& e = theEngine;
    e.m_paging_on = 1;
    add_rect(10, 10, 1000, 100);
    add_rect(2000, 10, 2600, 100);
    add_rect(3000, 10, 4000, 100);
    add_rect(4300, 10, 5000, 100);
    ASSERT_EQ(view->StartSimulation(), 0);
    const auto& table = e.m_page_tables[0];
    ASSERT_EQ(table.size(), 3u);
    ASSERT_EQ(table[0].plines, 1);
    ASSERT_EQ(table[1].plines, 3);
    EXPECT_EQ(e.m_now_page, 2);  // the build stepped through every page
    // Polyline by polyline: pages 0, 1, 1, 2.
    const int want[] = {0, 1, 1, 2};
    for (int i = 0; i < 4; ++i) {
        view->OnTimer2();
        EXPECT_EQ(e.m_now_page, want[i]) << i;
    }
    view->OnTimer2();
    EXPECT_FALSE(view->m_timer2.isActive());
}

// Page errors start nothing: two beams on a job whose pages cannot be set up, and a paged job
// whose page is not set up.
TEST_F(TimersTest, PageErrorsStartNothing) {
    Cengine& e = theEngine;
    e.m_beams = 2;
    e.m_paging_on = 0;
    add_rect(10, 10, 110, 60);
    // Paging off: the pages cannot be split, and the command ends without a word.
    EXPECT_EQ(view->StartSimulation(), 1);
    EXPECT_FALSE(view->m_timer2.isActive());
    EXPECT_EQ(e.m_paging_mode, 0);

    // Four heads with paging on and no page set up.
    e.m_beams = 4;
    e.m_paging_on = 1;
    e.m_page_step = 0;
    for (int language : {2, 0}) {
        SCOPED_TRACE(language);
        e.m_language = language;
        sink.shown.clear();
        EXPECT_EQ(view->StartSimulation(), 1);
        EXPECT_TRUE(sink.saw(language ? "page error: click first page or next page first" : "分页错误, 先点第一页或者下一页"));
        EXPECT_FALSE(view->m_timer2.isActive());
        EXPECT_EQ(e.m_paging_mode, 0);
    }

    // One head: a job whose second page would start inside a polyline cannot be paged.
    e.new_document(nullptr);
    e.m_beams = 0;
    e.m_language = 2;
    add_rect(2350.05, 10, 2500, 100);
    add_rect(2350, 10, 5000, 100);
    sink.shown.clear();
    EXPECT_EQ(view->StartSimulation(), 1);
    EXPECT_TRUE(sink.saw("page error"));
    EXPECT_FALSE(view->m_timer2.isActive());
}

}  // namespace

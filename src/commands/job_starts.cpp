// The machine job starts: cut, label, print, and print and cut, each linking the cutter,
// checking that it is ready, sending the job and starting it; and the print handed to an
// external print unit through its folders.
#include "commands/job_starts.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <string>

#include "commands/handler_common.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "machine/label_out.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"
#include "machine/feedback.h"
#include "machine/label_steps.h"
#include "machine/my_eth.h"
#include "platform/files.h"
#include "platform/operator.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "platform/write_report.h"

// Carries a job to the machine in steps: link, check, send, then start or switch. Commands go out
// as text, and where a step waits for their effect it queries the machine again and looks at the
// state held in theEngine or theMyEth(). That state is shared by these functions and is as old as
// the last query, so a query has to come between a command and the test of its effect. StartPrint
// and StartPrintCut share start_print, which chooses the route by m_print_type and falls back to
// StartCut when a print and cut has nothing to print. Bounds for several waits come from this
// object.
JobStartTiming g_job_start_timing;

// Maps a Windows path to a folder below the program folder, with the drive letter in lower case as
// the first level: "c:\\hpfile\\" becomes "c" and then "hpfile/" under m_exe_dir. A path without a
// drive goes straight below m_exe_dir.
std::string drive_folder(const std::string& windows_form) {
    std::string rest = windows_form;
    std::string out = theEngine.m_exe_dir;
    if (rest.size() >= 2 && rest[1] == ':') {
        out = vorn::join_path(out, std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])))));
        rest = rest.substr(2);
    }
    // Leading slashes go after the conversion, so the rest is joined as a relative path; a slash
    // at the end stays.
    for (char& c : rest)
        if (c == '\\') c = '/';
    while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    return vorn::join_path(out, rest);
}

namespace {
using vorn::handlers::box_in_language;

// Makes a folder below the program folder with the folders above it (the drive's first).
bool make_below_program(const std::string& folder) {
    const std::string& base = theEngine.m_exe_dir;
    // A folder that does not begin with the program folder's path gets a single make_dir, without
    // its parents.
    if (folder.compare(0, base.size(), base) != 0) return vorn::make_dir(folder);
    // Each slash from the end of the base onward marks one parent, made from the top down because
    // a folder needs its parent first. Parents that exist already are asked for again, so this
    // works only while make_dir reports success for them.
    for (size_t at = folder.find('/', base.size()); at != std::string::npos; at = folder.find('/', at + 1))
        if (!vorn::make_dir(folder.substr(0, at))) return false;
    return vorn::make_dir(folder);
}

// The cutter's refusal in words the operator can act on: what the cutter reports it is doing
// (its state, and the print-before-cut flag that holds a ready cutter), and what to do.
void cutter_not_ready(int state, int print_first) {
    struct Said {
        int state;
        const char* en;
        const char* zh;
    };
    static const Said kStates[] = {
        {0, "it reports it is not cutting", "它报告没有在切割"},
        {5, "it has started a job", "它已经开始了一个作业"},
        {6, "it is cutting", "它正在切割"},
        {7, "it is paused", "它切割暂停了"},
        {100, "it is switched to the printer", "它已切换到喷墨机"},
        {101, "it is printing", "它正在喷墨"},
        {102, "its printing is paused", "它喷墨暂停了"},
    };
    // The text for an unlisted state is the default, replaced below when something more exact is
    // known. State 4, for example, is not in the table and keeps it.
    std::string en = vorn::c_format("it reports a state it does not name (%d)", state);
    std::string zh = vorn::c_format("它报告了一个未知状态 (%d)", state);
    // State 3 is the ready state, so it is missing from the table; the callers come here with it
    // only when the print-first flag is what holds the start back.
    if (state == 3 && print_first != 0) {
        en = "it still waits to print before it cuts";
        zh = "它还在等待先喷墨再切割";
    }
    for (const Said& s : kStates)
        if (s.state == state) en = s.en, zh = s.zh;
    box_in_language("the cutter is not ready: " + en + "; make it ready at the machine and try again",
                    "切割机没有准备好: " + zh + "; 请在机器上让它就绪后再试");
}

constexpr const char* kSendGraphErrorEn = "send graph error";
constexpr const char* kSendGraphErrorZh = "切割机图形发送失败";
constexpr const char* kZeroErrorEn = "set zero error";
constexpr const char* kZeroErrorZh = "机器触摸屏上先把 自定零点 改成 原始零点";


// Head number (1..4) the starts talk to: head 2 when the machine has two beams.
int start_head(const Cengine& e) { return e.m_beams == 2 ? 2 : 1; }
// The kind goes with each query of the cut and print starts: 14 for print types 1 to 3, 13 for the
// others. The label start uses 7 instead.
int start_kind(const Cengine& e) { return e.m_print_type >= 1 && e.m_print_type <= 3 ? 14 : 13; }

// The state the cut, print and print-and-cut starts begin from.
void prepare_start(Cengine& e) {
    // Old timeouts of the heads are cleared before the first query. When a print and cut falls
    // back to StartCut this runs a second time, which does no harm as it only sets fixed values.
    for (auto& t : e.m_head_timeout) t = 0;
    theMyEth().m_job_started = 1;
    theMyEth().m_given_up = 0;
    e.m_run_display = 0;
    e.m_feedback = 1;
}

// Sends the job with a pen filter and, unless keep_beams, the beam assignment set to 4 (and
// one page when paging is on); both are put back whatever the send gave. 0 sent.
int send_filtered(CvornDoc& doc, Cengine& e, int pen_filter, bool keep_beams) {
    // Only the beam mode is saved: the pen filter goes back to 0 whatever it was before, and
    // m_one_page_send stays set after the send.
    const int beam_mode = e.m_beam2_mode;
    e.m_pen_filter = pen_filter;
    if (!keep_beams) {
        e.m_beam2_mode = 4;
        if (e.m_paging_on) e.m_one_page_send = 1;
    }
    int r = doc.SendToMachine(0, 0);
    e.m_pen_filter = 0;
    e.m_beam2_mode = beam_mode;
    return r;
}

// A call reads the shared state afresh, so a loop sees what its latest query brought; a copy taken
// before the loop would never change.
int cutsts() { return theMyEth().cutsts; }
int bprintcut() { return theMyEth().bprintcut; }

double cut_x(const Cengine& e) { return e.m_latest_status.x; }
double cut_y(const Cengine& e) { return e.m_latest_status.y; }
// The print start is the laser offset plus the third offset, both from the latest status, so it
// can move with a new query just as the cut position can.
double print_start_x(const Cengine& e) { return e.m_latest_status.laser[0] + e.m_latest_status.offset3[0]; }
double print_start_y(const Cengine& e) { return e.m_latest_status.laser[1] + e.m_latest_status.offset3[1]; }
bool near(double a, double b) { return std::fabs(a - b) <= 0.1; }

// Polls the head every 50 ms until done() holds or ms passed; true when it holds.
template <class F>
bool poll_until(Cengine& e, int head, int kind, uint32_t ms, F done) {
    uint32_t t0 = vorn::ticks_ms();
    for (;;) {
        // The condition is tested before the time, so one that holds already costs no query, and
        // an answer from the last query still counts when the time has run out during it.
        if (done()) return true;
        if (vorn::ticks_passed(t0, ms)) return false;
        vorn::sleep_ms(50);
        // The query is what can change the outcome of done(). The last round may run past ms by
        // its sleep and its query.
        e.query_que(head, head, kind);
    }
}

// Writes the print path list as "hp.plt" into folder (made when missing). 0 written.
int write_print_file(Cengine& e, const std::string& folder, const std::string& make_fail, const std::string& made_en,
                     const std::string& made_zh, std::string* path) {
    // The box about a new folder is shown only when it had to be made; later prints find it and go
    // on without a message.
    if (!vorn::dir_exists(folder)) {
        if (!make_below_program(folder)) {
            box_in_language(make_fail, make_fail);
            return 1;
        }
        box_in_language(made_en, made_zh);
    }
    // The list is built again right before the write, so the file does not depend on what an
    // earlier step left in it.
    e.build_path_list(1, 0);
    *path = vorn::join_path(folder, "hp.plt");
    // write_reported has to follow the write directly: it is handed errno, which another call in
    // between could overwrite.
    const bool ok = e.write_plt(*path, 1) == 0;
    return vorn::write_reported(*path, ok, errno) ? 0 : 1;
}

}  // namespace

// Returns 0 when the cut has started, or for print types 2 and 3 when the job and its start
// command went out; 1 after a message. The send uses no pen filter and leaves the beam mode as it
// is.
int CvornDoc::StartCut() {
    Cengine& e = theEngine;
    prepare_start(e);
    const int head = start_head(e);
    const int kind = start_kind(e);
    if (!link_cutter(e, head, kind, 20)) {
        box_in_language("link cutter fail", "切割机连接失败");
        return 1;
    }
    // With print types 2 and 3 the job is sent and started at once: the zero and ready checks
    // below are not made and no state is awaited.
    if (e.m_print_type == 2 || e.m_print_type == 3) {
        int r = send_filtered(*this, e, 0, true);
        if (r == 0) {
            vorn::sleep_ms(20);
            // Heads count from 1 in the queries but from 0 when text is sent, hence head - 1; head
            // 2 is addressed as 1.
            e.send_machine_text("cmd(1002)", head - 1);
            return 0;
        }
        box_in_language(kSendGraphErrorEn, kSendGraphErrorZh);
        return 1;
    }
    if (theMyEth().m_zero_error) {
        box_in_language(kZeroErrorEn, kZeroErrorZh);
        return 1;
    }
    // State 3 alone is not enough: a cutter that still waits to print first also reports 3, and
    // the flag tells the two apart.
    if (cutsts() != 3 || bprintcut() != 0) {
        cutter_not_ready(cutsts(), bprintcut());
        return 1;
    }
    vorn::sleep_ms(20);
    if (send_filtered(*this, e, 0, true) != 0) {
        box_in_language(kSendGraphErrorEn, kSendGraphErrorZh);
        return 1;
    }
    vorn::sleep_ms(200);
    uint32_t t0 = vorn::ticks_ms();
    // The start command is repeated until the cutter reports 5 (job started) or 6 (cutting). The
    // state is tested before the command, so no further one goes to a cutter that has begun.
    while (!vorn::ticks_passed(t0, g_job_start_timing.start_wait_ms)) {
        if (cutsts() == 5) return 0;
        if (cutsts() == 6) break;
        e.send_machine_text("cmd(1049)", head - 1);
        vorn::sleep_ms(100);
        e.query_que(head, head, kind);
        vorn::sleep_ms(20);
    }
    // Tested once more because the last query may have brought 5 or 6 just as the time ran out.
    if (cutsts() == 5 || cutsts() == 6) return 0;
    box_in_language("cutter start failed", "切割机没开始加工");
    return 1;
}

// Tries the query twice with pause_ms between, so one lost answer does not refuse the start. True
// as soon as one query gives 0.
bool link_cutter(Cengine& e, int head, int kind, int pause_ms) {
    if (e.query_que(head, head, kind) == 0) return true;
    vorn::sleep_ms(pause_ms);
    return e.query_que(head, head, kind) == 0;
}

// Accepts board numbers from 6240527 to 7000000, both ends included, and names the bound that was
// missed. StartLabel asks only once the cutter is linked.
bool label_board_ok(const Cengine& e) {
    const int date = e.m_board_date;
    if (date < 6240527) {
        box_in_language(vorn::c_format("machine soft %d < 6240527", date), vorn::c_format("主板软件版本号太老 %d < 6240527", date));
        return false;
    }
    if (date > 7000000) {
        box_in_language(vorn::c_format("machine soft %d > 7000000", date), vorn::c_format("主板软件版本号太大 %d > 7000000", date));
        return false;
    }
    return true;
}

// Returns 0 when the label run has begun, 8 when the job was sent but no label step follows, and
// -1 on a refusal, which has shown its message here except when Repaginate fails. The checks that
// need no cutter link come first.
int CvornDoc::StartLabel() {
    Cengine& e = theEngine;
    const int type = e.m_label_type;
    e.set_edit_mode(0);
    if (e.m_pieces.empty()) {
        box_in_language("have no graph", "have no graph 没图形");
        return -1;
    }
    // Types 100 to 199 take their labels from the texts, so a drawing without texts is refused for
    // them; other types pass.
    if (type >= 100 && type <= 199 && e.m_remarks.empty()) {
        box_in_language(vorn::c_format("have no text, label type = %d", type), vorn::c_format("没文字, 贴标类型 = %d", type));
        return -1;
    }
    // With link 1 there must be exactly one accepted connection: none and two are both refused.
    if (e.m_label_link == 1 && (e.m_sockaccept <= 0 || e.m_sockcount != 1)) {
        std::string en, zh;
        label_link_texts(e, &en, &zh);
        box_in_language(en, zh);
        return -1;
    }
    if (e.m_label_check_status && label_status(e, 0, e.m_label_link) != 0) {
        box_in_language("a label is still at the outlet: take it away, then start again", "出纸口有标签: 取走后再开始");
        return -1;
    }
    // The counters are cleared before the send because the search for the first label below starts
    // from m_label_index.
    e.m_label_busy = 0;
    e.m_label_index = 0;
    e.m_label_count = 0;
    e.m_feedback = 1;
    e.m_one_page_send = 1;
    for (auto& t : e.m_head_timeout) t = 0;
    if (!link_cutter(e, 1, 7, 200)) {
        box_in_language("link cutter error", "切割机连接失败");
        return -1;
    }
    if (!label_board_ok(e)) return -1;
    if (e.m_head_status[0].origin_found() == 0) {
        box_in_language("the machine has not gone to its origin: send it to the origin, then start again",
                        "机器还没回原点: 回原点后再开始");
        return -1;
    }
    // The extents are refreshed first, since the height test below relies on m_ext_max_y.
    e.update_extents(1);
    // The offset counts by its size, whatever its sign: an offset of -50 with a drawing up to 980
    // needs 1030 and is refused on a work area of 1000. The message shows the offset with its sign
    // and without decimals.
    if (std::fabs(e.m_laser_offset[1]) + e.m_ext_max_y > e.m_work_y) {
        const int y = static_cast<int>(e.m_laser_offset[1]);
        box_in_language(vorn::c_format("machine_zero Y %d + gmaxy > workrecty", y), vorn::c_format("定零点的Y位置:%d 太大导致超出Y幅面", y));
        return -1;
    }
    // Pages are computed only when paging is on and the step is under 0.1, that is, not set to a
    // usable length.
    if (e.m_paging_on && e.m_page_step < 0.1 && Repaginate() != 0) {
        e.end_edit(kEditSelectionOnly);
        if (vorn::Operator* op = vorn::the_operator()) {
            op->redraw();
            op->focus_view();
        }
        return -1;
    }
    if (SendToMachine(0, 0) != 0) {
        box_in_language(kSendGraphErrorEn, kSendGraphErrorZh);
        return -1;
    }
    int item = e.m_label_index;
    // The range is tested before in_page, so an index past the end is never looked up there. An
    // item on another page is passed over for the next one on this page.
    if (!e.label_index_out_of_range(item) && !e.in_page(item)) item = e.next_in_page(item);
    // Tested again because the search may have run out of items. Types from 200 up take this
    // branch even when an item was found, so they never reach the label steps.
    if (e.label_index_out_of_range(item) || type >= 200) {
        e.m_label_busy = 0;
        e.m_label_index = 0;
        e.m_label_count = 0;
        // The command goes out three times, 10 ms apart, with no query between, so nothing here
        // confirms that it was taken.
        auto three_starts = [&e] {
            for (int i = 0; i < 3; ++i) {
                e.send_machine_text("cmd(1002)", 0);
                vorn::sleep_ms(10);
            }
        };
        if (e.m_paging_on) {
            // m_now_page counts from 0 and the operator's pages from 1: 0 is shown as page 1.
            const int page = e.m_now_page + 1;
            const std::string en = vorn::c_format("have no label in this page: %d", page);
            const std::string zh = vorn::c_format("当前页[ %d ]没有要贴的标签", page);
            if (e.m_label_mode == 0) {
                box_in_language(en, zh);
            } else {
                // In the label modes other than 0 a page without labels gives only a status line,
                // since a box would hold up a run that is to go on; mode 2 also sets continuous
                // cutting.
                show_status(e.lang_text(en.c_str(), zh.c_str()), 0);
                if (e.m_label_mode == 2) e.m_conti_cutting = 1;
                three_starts();
            }
        } else {
            box_in_language("have no label in workrect", "幅面内没有要贴的标签");
            if (e.m_label_mode != 0) three_starts();
        }
        return 8;
    }
    e.m_label_index = item;
    double x = 0, y = 0;
    label_position(e, type, item, &x, &y);
    // The position is sent in whole numbers: %.0f rounds 120.6 to 121.
    const std::string cmd = vorn::c_format("cmd(1086,1,%.0f,%.0f)", x, y);
    // The machine has taken the label command when head 1's feedback is 48 or 51. The wait comes
    // before the query to leave time for the answer; if neither value comes, the same command is
    // sent once more.
    auto answered = [&e] {
        vorn::sleep_ms(g_job_start_timing.label_feedback_ms);
        e.query_que(1, 1, 7);
        return e.m_fbk_head1 == 48 || e.m_fbk_head1 == 51;
    };
    e.send_machine_text(cmd, 0);
    if (!answered()) {
        e.send_machine_text(cmd, 0);
        if (!answered()) {
            // A failure message goes with -1, as every other refusal of the start.
            box_in_language("cutter label error", "切割机启动贴标失败");
            return -1;
        }
    }
    e.m_one_page_send = 1;
    e.m_label_run_type = type;
    e.mfunc_step = 0;
    // The busy flag is raised last, with the index, type and step already set, and only after the
    // machine has answered; a refused start does not raise it.
    e.m_label_busy = 1;
    return 0;
}

namespace {

// The external print unit (print types 2 and 3): board, pen register, start position, the
// hand-over and the registered job sent and started. pen_filter 4 prints, 3 prints and cuts.
int print_external(CvornDoc& doc, Cengine& e, int head, int kind, int pen_filter) {
    const int date = e.m_board_date;
    // Both ends belong to the range: 6241114 and 7220101 pass.
    if (date < 6241114 || date > 7220101) {
        box_in_language("machine is too old", "主板软件版本号太老");
        return 1;
    }
    int tool = 0;
    // The register is 1600 plus the print pen's number, so pen 1 reads 1601. A failed read and a
    // value other than 1 are refused alike.
    if (e.get_register(1600 + e.m_print_sp, &tool, 0, 1) != 0 || tool != 1) {
        const std::string sp = vorn::c_format(" SP%d ", e.m_print_sp);
        box_in_language(sp + "tool type must be pen1", sp + "要设置成笔画1,设置好后机器要重启才生效");
        return 1;
    }
    if (!near(cut_x(e), print_start_x(e)) || !near(cut_y(e), print_start_y(e))) {
        // The command takes hundredths as whole numbers: a start at 12.34 is sent as 1234. It is
        // sent twice, 50 ms apart, and the poll then compares fresh values of both positions.
        const std::string cmd =
            vorn::c_format("cmd(1036,%.0f,%.0f)", print_start_x(e) * 100, print_start_y(e) * 100);
        e.send_machine_text(cmd, head - 1);
        vorn::sleep_ms(50);
        e.send_machine_text(cmd, head - 1);
        if (!poll_until(e, head, kind, g_job_start_timing.position_wait_ms,
                        [&e] { return near(cut_x(e), print_start_x(e)) && near(cut_y(e), print_start_y(e)); })) {
            const std::string p = vorn::c_format(" cutpos (%.2f,%.2f) != (%.2f,%.2f)", cut_x(e), cut_y(e),
                                                 print_start_x(e), print_start_y(e));
            box_in_language("pos dismatch" + p, "坐标位置不一样" + p);
            return 1;
        }
    }
    // The print must be handed over and answered with a file before the job goes out; if it fails,
    // the cutter has been sent no job.
    if (doc.PrintViaFolder() != 0) return 1;
    vorn::sleep_ms(20);
    if (send_filtered(doc, e, pen_filter, false) != 0) {
        box_in_language(kSendGraphErrorEn, kSendGraphErrorZh);
        return 1;
    }
    vorn::sleep_ms(20);
    auto fbk = [&e] { return e.m_latest_status.feedback(); };
    // The start command waits for feedback 8, which says the cutter has received the whole job.
    if (!poll_until(e, head, kind, g_job_start_timing.received_wait_ms, [&] { return fbk() == 8; })) {
        box_in_language("fbk is not [8]send finish", "切割机没有提示 [8]接收完成");
        return 1;
    }
    uint32_t t0 = vorn::ticks_ms();
    while (!vorn::ticks_passed(t0, g_job_start_timing.received_wait_ms)) {
        e.send_machine_text("cmd(1002)", head - 1);
        vorn::sleep_ms(50);
        e.query_que(head, head, kind);
        vorn::sleep_ms(20);
        // Here any feedback other than 8 counts as started: the cutter has moved on from
        // "received". The loop is bounded by the same limit as the wait before it.
        if (fbk() != 8) return 0;
    }
    box_in_language("machine run failed, fbk is [8]send finish", "切割机没有启动加工,还在提示 [8]接收完成");
    return 1;
}

// Links the second controller (once more after 50 ms) and checks that it is ready (once more
// after recheck_ms); false after the failure message.
bool printer_ready(const char* link_en, int recheck_ms) {
    CMyEth& eth = theMyEth();
    if (eth_query_status() != 0) {
        vorn::sleep_ms(50);
        if (eth_query_status() != 0) {
            box_in_language(link_en, "喷墨机连接失败");
            return false;
        }
    }
    // State 3 means ready. A printer in another state gets one more query after a pause, so that a
    // short change of state does not refuse the print.
    if (eth.printsts != 3) {
        vorn::sleep_ms(recheck_ms);
        eth_query_status();
    }
    if (eth.printsts != 3) {
        const std::string st = vorn::c_format(" printsts=%d", eth.printsts);
        box_in_language("printer is no ready" + st, "喷墨机没有准备好(3:就绪,6:正在喷墨,7:喷墨暂停)" + st);
        return false;
    }
    return true;
}

// The second controller beside the cutter (print types 0 and 1); cut set for print and cut.
int print_beside(CvornDoc& doc, Cengine& e, int head, int kind, bool cut) {
    CMyEth& eth = theMyEth();
    // Print type 1 starts from position 0,0: a cutter within 0.1 of it stays, any other is sent
    // there and waited for.
    if (e.m_print_type == 1 && (!near(cut_x(e), 0) || !near(cut_y(e), 0))) {
        e.send_machine_text("cmd(1040)", head - 1);
        vorn::sleep_ms(50);
        e.send_machine_text("cmd(1040)", head - 1);
        if (!poll_until(e, head, kind, g_job_start_timing.position_wait_ms,
                        [&e] { return near(cut_x(e), 0) && near(cut_y(e), 0); })) {
            const std::string p = vorn::c_format(" cutpos x=%.2f, cutpos y=%.2f", cut_x(e), cut_y(e));
            box_in_language("pos dismatch,need=0" + p, "坐标位置不一样,需要=0" + p);
            return 1;
        }
    }
    auto ready = [] { return cutsts() == 3 && bprintcut() == 0; };
    // Print and cut gives a cutter that is not ready two more chances, after 500 ms and then 2000
    // ms; a print alone is refused on the state already held.
    if (cut) {
        if (!ready()) {
            vorn::sleep_ms(500);
            e.query_que(head, head, kind);
        }
        if (!ready()) {
            vorn::sleep_ms(2000);
            e.query_que(head, head, kind);
        }
    }
    if (!ready()) {
        cutter_not_ready(cutsts(), bprintcut());
        return 1;
    }
    if (cut) {
        // Print and cut links the printer before the cut job goes out.
        if (e.m_print_type == 0 && !printer_ready("link printer fail", 300)) return 1;
    }
    vorn::sleep_ms(20);
    // Print and cut sends with pen filter 1, print alone with 2; both use beam mode 4, since
    // keep_beams is false.
    if (send_filtered(doc, e, cut ? 1 : 2, false) != 0) {
        box_in_language(kSendGraphErrorEn, kSendGraphErrorZh);
        return 1;
    }
    if (e.m_print_type == 0) {
        // A print alone checks the printer only now, after the send; print and cut has done so
        // before it.
        if (!cut) {
            vorn::sleep_ms(100);
            if (!printer_ready("link printer error", 200)) return 1;
        }
        vorn::sleep_ms(20);
        const char* pos_en = cut ? "set printer pos fail" : "set printer pos error";
        // The printer is told the cutter's position so that both work from the same point. What it
        // then reports is compared within 0.1, and one mismatch is met with a second move before
        // the start is refused.
        if (eth_move_to(cut_x(e), cut_y(e)) != 0) {
            box_in_language(pos_en, "设置喷墨机位置失败");
            return 1;
        }
        vorn::sleep_ms(150);
        eth_query_status();
        if (!near(eth.m_x, cut_x(e)) || !near(eth.m_y, cut_y(e))) {
            eth_move_to(cut_x(e), cut_y(e));
            vorn::sleep_ms(150);
            eth_query_status();
            if (!near(eth.m_x, cut_x(e)) || !near(eth.m_y, cut_y(e))) {
                const std::string p =
                    vorn::c_format(" cut pos x=%.2f, cut pos y=%.2f, Printer pos x=%.2f, Printer pos y=%.2f", cut_x(e),
                                   cut_y(e), eth.m_x, eth.m_y);
                box_in_language("pos dismatch" + p, "坐标位置不一样" + p);
                return 1;
            }
        }
    }
    vorn::sleep_ms(150);
    const int second = 2;
    // Up to three queries go to head 2, which the switch command below also addresses. The result
    // of the last is not tested; the ready check that follows decides on the state.
    if (e.query_que(second, second, kind) != 0) {
        vorn::sleep_ms(20);
        if (e.query_que(second, second, kind) != 0) {
            vorn::sleep_ms(20);
            e.query_que(second, second, kind);
        }
    }
    // Asked again because the send and the moves took time and the cutter may have left state 3
    // since the first check.
    if (!ready()) {
        cutter_not_ready(cutsts(), bprintcut());
        return 1;
    }
    const std::string sw = cut ? "cmd(1051)" : "cmd(1050)";
    uint32_t t0 = vorn::ticks_ms();
    const uint32_t limit = cut ? g_job_start_timing.switch_cut_wait_ms : g_job_start_timing.switch_wait_ms;
    // The switch is repeated until the cutter reports 100 (switched to the printer) or 101
    // (printing already). Print and cut has a limit of its own.
    while (cutsts() != 100 && cutsts() != 101 && !vorn::ticks_passed(t0, limit)) {
        e.send_machine_text(sw, second - 1);
        vorn::sleep_ms(100);
        e.query_que(second, second, kind);
        vorn::sleep_ms(20);
    }
    if (cutsts() != 100 && cutsts() != 101) {
        const std::string st = vorn::c_format(" cutsts=%d", cutsts());
        box_in_language((cut ? "switch to printer fail" : "switch to printer error") + st,
            std::string("切割机没切换到喷墨机(3:就绪,6:正在切割,7:切割暂停,101:正在喷墨,102:喷墨暂停)") + st);
        return 1;
    }
    std::string path;
    const std::string folder = drive_folder("c:\\hpfile\\");
    // The print file is written last, once the cutter has switched; a start that fails earlier
    // writes no hp.plt into this folder.
    if (write_print_file(e, folder, cut ? "创建喷墨监控目录失败create pfile fail" : "创建喷墨监控目录失败create hpfile error",
                         "create  c:\\hpfile", "创建喷墨监控目录成功, C盘下的hpfile", &path) != 0)
        return 1;
    show_output_line(path);
    return 0;
}

int start_print(CvornDoc& doc, bool cut) {
    Cengine& e = theEngine;
    prepare_start(e);
    // Built before the link, so a drawing with nothing to print is found without asking the
    // machine.
    e.build_path_list(1, 0);
    if (e.m_lines.empty() && e.m_remarks.empty()) {
        // Nothing to print is no error for print and cut: it becomes a plain cut and returns
        // StartCut's result.
        if (cut) return doc.StartCut();
        box_in_language("nothing to print: no SP1 lines or QR code texts in the work area",
                        "幅面内没有sp1的图形和二维码字符");
        return 1;
    }
    const int head = start_head(e);
    const int kind = start_kind(e);
    if (!link_cutter(e, head, kind, 20)) {
        if (cut) box_in_language("link cutter fail", "切割机连接失败");
        else box_in_language("link cutter error", "切割机连接失败");
        return 1;
    }
    // Print types 2 and 3 leave here, before the zero check, which applies only to the printer
    // beside the cutter.
    if (e.m_print_type == 2 || e.m_print_type == 3) return print_external(doc, e, head, kind, cut ? 3 : 4);
    if (theMyEth().m_zero_error) {
        box_in_language(kZeroErrorEn, kZeroErrorZh);
        return 1;
    }
    return print_beside(doc, e, head, kind, cut);
}

}  // namespace

int CvornDoc::StartPrint() { return start_print(*this, false); }
int CvornDoc::StartPrintCut() { return start_print(*this, true); }

// Writes the print as "hp.plt" into the input folder and waits for the print unit's answer, a file
// in the output folder, which is then read in and deleted. Returns 0 once that file was found, 1
// after a message; print_external sends the job only on 0.
int CvornDoc::PrintViaFolder() {
    Cengine& e = theEngine;
    const std::string out_dir = drive_folder("d:\\pltOutput\\");
    const std::string in_dir = drive_folder("d:\\pltInput\\");
    // The answer's name depends on the print type: "out.plt" for 3, "output.plt" for the others.
    const std::string out = vorn::join_path(out_dir, e.m_print_type == 3 ? "out.plt" : "output.plt");
    if (!vorn::dir_exists(out_dir)) {
        if (!make_below_program(out_dir)) {
            box_in_language("创建喷墨目录失败create d:\\pltOutput\\ error", "创建喷墨目录失败create d:\\pltOutput\\ error");
            return 1;
        }
        box_in_language("create  d:\\pltOutput\\", "创建喷墨目录成功, d:\\pltOutput\\");
    }
    std::string in_path;
    if (!vorn::dir_exists(in_dir)) {
        if (!make_below_program(in_dir)) {
            box_in_language("创建喷墨监控目录失败create d:\\pltInput\\ error", "创建喷墨监控目录失败create d:\\pltInput\\ error");
            return 1;
        }
        box_in_language("create  d:\\pltInput\\", "创建喷墨监控目录成功, d:\\pltInput\\");
    }
    // The last job's answer must be gone before the new print is written, or the wait below would
    // take it for the new one; if it cannot be deleted, the print is refused.
    std::remove(out.c_str());
    if (vorn::file_exists(out)) {
        box_in_language("have file," + out, "喷墨文件已经存在," + out);
        return 1;
    }
    e.build_path_list(1, 0);
    in_path = vorn::join_path(in_dir, "hp.plt");
    const bool written = e.write_plt(in_path, 1) == 0;
    if (!vorn::write_reported(in_path, written, errno)) return 1;  // the printer would wait for nothing
    show_output_line("save to  " + in_path);
    vorn::sleep_ms(200);
    bool found = false;
    // Waits at most output_tries times output_step_ms, plus the 200 ms above, and stops at the
    // first look that finds the file.
    for (int i = 0; i < g_job_start_timing.output_tries && !found; ++i) {
        found = vorn::file_exists(out);
        if (!found) vorn::sleep_ms(g_job_start_timing.output_step_ms);
    }
    if (!found) {
        box_in_language("have no file," + out, "喷墨文件不存在," + out);
        return 1;
    }
    show_output_line("find print file " + out);
    e.read_hpgl(out, 2);
    show_output_line((e.m_aux_pieces.empty() ? "read print file failed " : "read print file ") + out);
    std::remove(out.c_str());
    // A file that stays is only reported, as this print has been read; the next print tries to
    // delete it again before it writes.
    if (vorn::file_exists(out)) box_in_language("delet file failed," + out, "删除文件失败," + out);
    return 0;
}

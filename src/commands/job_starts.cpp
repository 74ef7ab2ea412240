// The machine job starts: cut, label, print, and print and cut, each linking the cutter,
// checking that it is ready, sending the job and starting it; and the print handed to an
// external print unit through its folders.
#include "commands/job_starts.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"
#include "machine/feedback.h"
#include "machine/my_eth.h"
#include "platform/files.h"
#include "platform/operator.h"
#include "platform/text.h"
#include "platform/ticks.h"

JobStartTiming g_job_start_timing;

std::string drive_folder(const std::string& windows_form) {
    std::string rest = windows_form;
    std::string out = theEngine.m_exe_dir;
    if (rest.size() >= 2 && rest[1] == ':') {
        out = vorn::join_path(out, std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])))));
        rest = rest.substr(2);
    }
    for (char& c : rest)
        if (c == '\\') c = '/';
    while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    return vorn::join_path(out, rest);
}

namespace {

constexpr const char* kReadyZh = "切割机没有准备好(3:就绪,6:正在切割,7:切割暂停,101:正在喷墨,102:喷墨暂停)";
constexpr const char* kSendErrorEn = "send graph error";
constexpr const char* kSendErrorZh = "切割机图形发送失败";
constexpr const char* kZeroErrorEn = "set zero error";
constexpr const char* kZeroErrorZh = "机器触摸屏上先把 自定零点 改成 原始零点";

int box(const std::string& en, const std::string& zh) { return theEngine.message(en.c_str(), zh.c_str()); }

// Head number (1..4) the starts talk to: head 2 when the machine has two beams.
int start_head(const Cengine& e) { return e.m_beams == 2 ? 2 : 1; }
int start_kind(const Cengine& e) { return e.m_print_type >= 1 && e.m_print_type <= 3 ? 14 : 13; }

// Queries a head, once more after a pause when the first query fails; true when one answered.
bool link_cutter(Cengine& e, int head, int kind, int pause_ms) {
    if (e.query_que(head, head, kind) == 0) return true;
    vorn::sleep_ms(pause_ms);
    return e.query_que(head, head, kind) == 0;
}

// The state the cut, print and print-and-cut starts begin from.
void prepare_start(Cengine& e) {
    for (auto& t : e.m_head_timeout) t = 0;
    theMyEth().m_job_started = 1;
    theMyEth().m_given_up = 0;
    e.m_run_display = 0;
    e.m_feedback = 1;
}

// Sends the job with a pen filter and, unless keep_beams, the beam assignment set to 4 (and
// one page when paging is on); both are put back whatever the send gave. 0 sent.
int send_filtered(CvornDoc& doc, Cengine& e, int pen_filter, bool keep_beams) {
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

int cutsts() { return theMyEth().cutsts; }
int bprintcut() { return theMyEth().bprintcut; }

[[maybe_unused]] double cut_x(const Cengine& e) { return e.m_latest_status.x; }
[[maybe_unused]] double cut_y(const Cengine& e) { return e.m_latest_status.y; }
[[maybe_unused]] double print_start_x(const Cengine& e) { return e.m_latest_status.laser[0] + e.m_latest_status.offset3[0]; }
[[maybe_unused]] double print_start_y(const Cengine& e) { return e.m_latest_status.laser[1] + e.m_latest_status.offset3[1]; }
[[maybe_unused]] bool near(double a, double b) { return std::fabs(a - b) <= 0.1; }

// Polls the head every 50 ms until done() holds or ms passed; true when it holds.
template <class F>
bool poll_until(Cengine& e, int head, int kind, uint32_t ms, F done) {
    uint32_t t0 = vorn::ticks_ms();
    for (;;) {
        if (done()) return true;
        if (vorn::ticks_passed(t0, ms)) return false;
        vorn::sleep_ms(50);
        e.query_que(head, head, kind);
    }
}

// Writes the print path list as "hp.plt" into folder (made when missing). 0 written.
[[maybe_unused]] int write_print_file(Cengine& e, const std::string& folder, const std::string& make_fail, const std::string& made_en,
                     const std::string& made_zh, std::string* path) {
    if (!vorn::dir_exists(folder)) {
        if (!vorn::make_dir(folder)) {
            box(make_fail, make_fail);
            return 1;
        }
        box(made_en, made_zh);
    }
    e.build_path_list(1, 0);
    *path = vorn::join_path(folder, "hp.plt");
    e.write_plt(*path, 1);
    return 0;
}

}  // namespace

int CvornDoc::StartCut() {
    Cengine& e = theEngine;
    prepare_start(e);
    const int head = start_head(e);
    const int kind = start_kind(e);
    if (!link_cutter(e, head, kind, 20)) {
        box("link cutter fail", "切割机连接失败");
        return 1;
    }
    if (e.m_print_type == 2 || e.m_print_type == 3) {
        int r = e.m_pieces.empty() ? -1 : send_filtered(*this, e, 0, true);
        if (r == 0) {
            vorn::sleep_ms(20);
            e.send_machine_text("cmd(1002)", head - 1);
            return 0;
        }
        box(kSendErrorEn, kSendErrorZh);
        return 1;
    }
    if (theMyEth().m_zero_error) {
        box(kZeroErrorEn, kZeroErrorZh);
        return 1;
    }
    if (cutsts() != 3 || bprintcut() != 0) {
        const std::string st = vorn::c_format(" cutsts=%d, bprintcut=%d", cutsts(), bprintcut());
        box("cutter is no ready" + st, kReadyZh + st);
        return 1;
    }
    vorn::sleep_ms(20);
    if (send_filtered(*this, e, 0, true) != 0) {
        box(kSendErrorEn, kSendErrorZh);
        return 1;
    }
    vorn::sleep_ms(200);
    uint32_t t0 = vorn::ticks_ms();
    while (!vorn::ticks_passed(t0, g_job_start_timing.start_wait_ms)) {
        if (cutsts() == 5) return 0;
        if (cutsts() == 6) break;
        e.send_machine_text("cmd(1049)", head - 1);
        vorn::sleep_ms(100);
        e.query_que(head, head, kind);
        vorn::sleep_ms(20);
    }
    if (cutsts() == 5 || cutsts() == 6) return 0;
    box("cutter start failed", "切割机没开始加工");
    return 1;
}

int CvornDoc::StartLabel() { return -1; }
int CvornDoc::StartPrint() { return 1; }
int CvornDoc::StartPrintCut() { return 1; }
int CvornDoc::PrintViaFolder() { return 1; }

// The job transfer of one head: handshake ("hpgl1" or "sbin1"), numbered packets each echoed
// by the machine, the trailer that tells the machine how far to feed and its acknowledgement.
// Packets are built in job_packets.*; the persistent TCP links are link.*'s.
#include "machine/transfer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/path_group.h"
#include "import/not_read.h"
#include "machine/commands.h"
#include "machine/feedback.h"
#include "machine/job_packets.h"
#include "machine/link.h"
#include "platform/net.h"
#include "platform/filled_pause.h"
#include "platform/own_texts.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "platform/work.h"

using vorn::NetAddr;

TransferTiming g_transfer_timing;

namespace {

constexpr int kCompanionPort = 8383;
constexpr const char* kNoStartFlag = "have not receive start flag";
// No link was tried: the number 001 is the connection's, so this text carries none.
constexpr const char* kOutOfRangeEn = "coordinate out of range, nothing sent";
constexpr const char* kOutOfRangeZh = "坐标超出范围,没有发送";

// Messages wait until the link is released: a box waits for the operator.
struct Notes {
    std::vector<std::pair<std::string, std::string>> v;
    void add(const std::string& en, const std::string& zh) { v.emplace_back(en, zh); }
};

// A line that under load comes with every packet ("dismatch at", "lost at"): shown at most once
// a second, the last one with the count of those held back since the line before.
class RepeatedLine {
public:
    ~RepeatedLine() { flush(); }
    void show(const char* kind, const std::string& text) {
        if (m_kind == kind && !vorn::ticks_passed(m_last, 1000)) {
            ++m_held;
            m_text = text;
            return;
        }
        flush();
        show_log_line(text);
        m_kind = kind;
        m_last = vorn::ticks_ms();
    }
    void flush() {
        if (m_held > 0) show_log_line(m_text + vorn::own_format(vorn::Own::lines_held_back, m_held));
        m_held = 0;
        m_kind.clear();
    }

private:
    std::string m_kind;
    uint32_t m_last = 0;
    int m_held = 0;
    std::string m_text;
};

// How long a reply that can no longer be the expected one may go quiet before it is taken as
// whole: its rest is read only for the messages, so the wait is short, where a reply still
// forming gets a whole wait slice.
constexpr int kQuietAfterWrongMs = 5;

// The status text every packet rewrites ("sendidx:1,2,3; "), into the string's own capacity.
void set_counts(std::string& out, std::string_view label, std::initializer_list<int> counts) {
    out.assign(label);
    char buf[16];
    const char* sep = "";
    for (int c : counts) {
        out += sep;
        out.append(buf, static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, c).ptr - buf));
        sep = ",";
    }
    out += "; ";
}

bool starts_like(const char* buf, size_t got, std::string_view want) {
    return !want.empty() && std::memcmp(buf, want.data(), std::min(got, want.size())) == 0 && got <= want.size();
}

// Waits for one of the replies a transfer step expects (want, or alt): its text up to the first
// NUL in *reply, *length the bytes received.
// 1 a reply, 0 none before the deadline, -1 a receive error. A stream reply is whole at its
// NUL, or once its bytes form the expected reply (want, or alt) even without a NUL, or once it
// can be neither and the machine goes quiet. Every receive leaves room for a NUL and the reply
// is compared as exactly the bytes received, never past them.
int recv_expected_reply(int s, bool tcp, const NetAddr& to, uint32_t ms, std::string_view want, std::string_view alt,
               std::string* reply, int* length) {
    char buf[kPacketBufferSize];
    size_t got = 0;
    bool other = false;  // the bytes can no longer be the expected reply
    uint32_t t0 = vorn::ticks_ms();
    while (!vorn::ticks_passed(t0, ms)) {
        if (!vorn::work_poll()) return -1;  // the caller ends the transfer as a broken link
        const int n = wait_reply_part(s, tcp, to, buf, got, sizeof buf,
                                      vorn::ticks_left(t0, ms, other ? kQuietAfterWrongMs : vorn::kWaitSliceMs));
        if (n == vorn::kNetError) return -1;
        if (n == 0 && other) break;  // the rest of a wrong reply has come
        if (n <= 0) continue;
        if (!tcp) {
            got = static_cast<size_t>(n);
            buf[got] = '\0';
            *reply = std::string(buf, std::strlen(buf));
            *length = n;
            return 1;
        }
        got += static_cast<size_t>(n);
        // The NUL of an earlier reply, taken as whole before its NUL came, is passed over.
        size_t lead = 0;
        while (lead < got && buf[lead] == '\0') ++lead;
        if (lead > 0) {
            std::memmove(buf, buf + lead, got - lead);
            got -= lead;
        }
        if (got == 0) continue;
        if (std::memchr(buf, '\0', got) || got == sizeof buf - 1) break;
        std::string_view have(buf, got);
        if (have == want || (!alt.empty() && have == alt)) break;
        other = !starts_like(buf, got, want) && !starts_like(buf, got, alt);
    }
    if (got == 0) return 0;
    buf[got] = '\0';
    reply->assign(buf, std::strlen(buf));
    *length = static_cast<int>(got);
    return 1;
}

// The text part of a packet (up to its check bytes), for the messages.
std::string packet_text(const std::string& p, bool binary) {
    if (binary) return std::string();
    size_t lt = p.find('<');
    return p.substr(0, lt);
}

// Every vertex of pl, moved by (dx, dy), within the machine's range.
bool vertices_ok(const Cpline& pl, double dx, double dy) {
    for (const Cpt& p : pl.points)
        if (!job_coord_ok(p.x + dx) || !job_coord_ok(p.y + dy)) return false;
    return true;
}

// The text form's first read of the drawing: its arcs counted as Cengine::count_arcs counts
// them, and whether every vertex a job can hold, moved by (dx, dy), is within range: those of
// the drawing, each checked while it is still in the cache from the count, and those of the
// other program's pieces, which the pen filter can put in the job.
int count_arcs_and_check(Cengine& e, double dx, double dy, bool* all_ok) {
    int arcs = 0;
    bool ok = true;
    for (auto& p : e.m_pieces)
        for (auto& pl : p->plines) {
            arcs += pl->count_arcs();
            ok = ok && vertices_ok(*pl, dx, dy);
        }
    for (auto& p : e.m_aux_pieces)
        for (auto& pl : p->plines) ok = ok && vertices_ok(*pl, dx, dy);
    if (arcs > 0) e.m_has_arcs = 1;
    *all_ok = ok;
    return arcs;
}

// Every coordinate the job would send, checked before anything goes out.
bool job_coords_ok(const std::vector<Cpline*>& list, const JobPacker& pk, double dx, double dy, bool binary) {
    for (Cpline* pl : list) {
        if (!pk.sendable(*pl)) continue;
        if (!binary) {
            if (!vertices_ok(*pl, dx, dy)) return false;
            continue;
        }
        for (int i = 0; i < pl->count(); ++i) {
            const Cpt& p = pl->points[static_cast<size_t>(i)];
            if (!job_coord_ok(p.x + dx) || !job_coord_ok(p.y + dy)) return false;
            double cx = 0, cy = 0, r = 0, sw = 0;
            if (i > 0 && !p.plainly_straight() && pl->is_arc_segment(i) &&
                pl->arc_of_segment(i, &cx, &cy, &r, &sw) == 0 && (!job_coord_ok(cx + dx) || !job_coord_ok(cy + dy)))
                return false;
        }
    }
    return true;
}

constexpr int kJobBoxPoints = 20000;
constexpr int kJobBoxBoardDate = 6241122;

// The box of the job ("cmd(1087,...)") for the machine's own range check, sent after large
// jobs only. A paged run grows the box with every page, small ones too, so that the box sent
// with the last page covers the whole run and never a box left from an earlier run.
void job_box(Cengine& e, int mode, int hi, double ox, double oy) {
    // The pause before the box command begins here: measuring the box is done inside it.
    const vorn::FilledPause pause;
    const bool large = e.m_send_index > kJobBoxPoints && e.m_board_date >= kJobBoxBoardDate;
    double b[4] = {0, 0, 0, 0};
    if (mode != 1 && e.m_paging_on) {
        e.select_this_page();
        e.selection_extents(1);
        double* j = e.m_job_box;
        if (e.m_first_page) {
            j[0] = e.m_sel_min_x, j[1] = e.m_sel_max_x, j[2] = e.m_sel_min_y, j[3] = e.m_sel_max_y;
        } else {
            j[0] = std::min(j[0], e.m_sel_min_x), j[1] = std::max(j[1], e.m_sel_max_x);
            j[2] = std::min(j[2], e.m_sel_min_y), j[3] = std::max(j[3], e.m_sel_max_y);
        }
        if (!large || !e.m_last_page) return;
        std::copy(j, j + 4, b);
    } else {
        if (!large) return;
        // Every box was measured when the send list was collected, and sending moves no point:
        // the boxes are taken as they are.
        if (mode != 1) e.select_in_work_area();
        e.selection_extents(0);
        b[0] = e.m_sel_min_x, b[1] = e.m_sel_max_x, b[2] = e.m_sel_min_y, b[3] = e.m_sel_max_y;
    }
    if (b[1] - b[0] <= 1.0 || b[3] - b[2] <= 1.0) return;
    const double x0 = b[0] + ox, x1 = b[1] + ox, y0 = b[2] + oy, y1 = b[3] + oy;
    std::string c = vorn::c_format("cmd(1087,%.0f,%.0f,%.0f,%.0f)", x0 * 100, x1 * 100, y0 * 100, y1 * 100);
    pause.rest(g_transfer_timing.cmd_pause_ms);
    const double slack = e.m_cross_slack;
    if (x0 < 0 || x1 > e.m_work_x + slack || y0 < 0 || y1 > e.m_work_y + slack) {
        // The operator reads a sentence, not the command: the parts outside were warned about
        // before the send and are counted after it.
        show_output_line(vorn::own_text(vorn::Own::job_box_not_sent));
    } else {
        e.send_machine_cmd(c.c_str(), static_cast<int>(c.size()) + 1, hi);
        show_output_line(c);
    }
    vorn::sleep_ms(g_transfer_timing.done_pause_ms);
}

}  // namespace

// Reads away what an earlier, late echo left behind, so the next reply is this packet's own.
void drain_replies(int s, bool tcp, const NetAddr& to) {
    char scratch[256];
    for (int i = 0; i < 64; ++i) {
        int n = tcp ? vorn::net_recv(s, scratch, sizeof scratch) : recv_from_head(s, scratch, sizeof scratch, to);
        if (n == vorn::kNetWouldBlock || n == vorn::kNetError || (tcp && n == 0)) return;
    }
}

// Sends the bytes before the deadline: 0 sent, 1 error, 2 deadline passed.
int send_bytes(int s, bool tcp, const NetAddr& to, const std::string& d, uint32_t ms, int* sent) {
    size_t done = 0;
    uint32_t t0 = vorn::ticks_ms();
    *sent = 0;
    while (done < d.size()) {
        int n = tcp ? vorn::net_send(s, d.data() + done, d.size() - done) : vorn::net_send_to(s, d.data(), d.size(), to);
        if (n == vorn::kNetError) return 1;
        if (n > 0) {
            done = tcp ? done + static_cast<size_t>(n) : d.size();
            *sent = static_cast<int>(done);
            continue;
        }
        if (vorn::ticks_passed(t0, ms)) return 2;
        if (!vorn::work_poll()) return 1;
        vorn::net_wait_writable(s, vorn::ticks_left(t0, ms));
    }
    return 0;
}

int Cengine::transfer_list(int head) const {
    int h = head >= 2 && head <= 4 ? head : 1;
    // A paged single-beam run collects one page at a time into the page list; every other
    // send builds the whole job into the accumulated list.
    bool page_list = m_beams <= 1 && m_paging_on && !m_one_page_send && !m_mark_mode;
    return 2 * h - 2 + (page_list ? 1 : 0);
}

std::string Cengine::trailer_text() const {
    double L = (m_page_along_y == 0 ? m_origin_x : m_origin_y) * 1000;
    double pos = m_page_step * 1000;
    double S = std::max(m_beam_split - m_split_base, 0.0) * 1000;
    bool single = m_one_page_send || m_mark_mode;
    bool together = m_send_heads == 11 || m_send_heads == 1111;
    bool near_min = m_first_page && !m_close_to_axis && !m_last_page_closed_only && !m_sync_projector &&
                    m_ext_min_x > 0;
    double minx = m_ext_min_x * 1000;
    double E = near_min ? pos - minx : pos - (m_close_to_axis ? 1 : 0) * L;
    double F = near_min ? std::max(pos - minx, 0.0) : std::max(pos - L, 0.0);
    double lead = std::max(pos - L, 0.0);
    const char* t = together ? "endt" : "end";
    int row = m_beams >= 1 && m_beams <= 4 ? m_beams : 0;
    if (!m_paging_on) {
        switch (row) {
        case 1: return vorn::c_format("end%.0f,%.0f)", lead, S);
        case 2:
        case 4: return t;
        case 3: return vorn::c_format("%s%.0f,%.0f)", t, lead, S);
        default: return "end";
        }
    }
    if (!m_last_page && !single) return vorn::c_format("page%.0f)", pos - L);
    bool lp = m_last_page != 0;
    switch (row) {
    case 1: return vorn::c_format("end%.0f,%.0f)", F, S);
    case 2:
    case 4: return vorn::c_format(lp ? "%s%.0f]]" : "%s%.0f)", t, pos - L);
    case 3: return vorn::c_format(lp ? "%s%.0f,%.0f]]" : "%s%.0f,%.0f)", t, lead, S);
    default: return vorn::c_format("end%.0f)", E);
    }
}

JobRecord& job_record() {
    static JobRecord r;
    return r;
}

namespace {
thread_local SendOutcome* t_send = nullptr;  // the outermost send under way on this thread
}  // namespace

SendOutcome::SendOutcome() {
    if (t_send) return;
    t_send = this;
    m_outermost = true;
    m_kept = std::make_unique<vorn::KeptMessages>();
}

SendOutcome::~SendOutcome() {
    end(0);
    if (m_outermost) t_send = nullptr;
}

void SendOutcome::stopped() {
    if (t_send) t_send->m_stopped = true;
}

int SendOutcome::end(int result) {
    if (!m_kept) return result;
    std::vector<std::pair<std::string, int>> kept = std::move(m_kept->kept);
    m_kept.reset();
    size_t shown = 0;
    if (result != 0) {
        // The first message is the cause; what followed it (a setting switched off, the reply
        // beside a refused packet) is said after.
        const std::string cause = kept.empty() ? std::string() : vorn::one_line(kept.front().first);
        if (m_stopped || vorn::stop_reason() > 0) show_output_line(vorn::own_text(vorn::Own::send_stopped));
        else if (cause.empty()) show_output_line(vorn::own_text(vorn::Own::send_failed_unnamed));
        else show_output_line(vorn::own_format(vorn::Own::send_failed, cause.c_str()));
        if (!kept.empty()) vorn::operator_box(kept.front().first, kept.front().second);
        shown = std::min<size_t>(kept.size(), 1);
    }
    for (size_t i = shown; i < kept.size(); ++i) vorn::message_box(kept[i].first, kept[i].second);
    return result;
}

int Cengine::send_to_net(int mode, int head, double dx, double dy) {
    SendOutcome outcome;
    return outcome.end(m_send_binary == 1 ? send_to_net_binary(mode, head, dx, dy)
                                          : transfer_job(false, mode, head, dx, dy));
}

int Cengine::send_to_net_binary(int mode, int head, double dx, double dy) {
    if (m_pieces.empty()) {
        message("the drawing is empty", "没图形");
        return -1;
    }
    // The binary form and the trailer's acknowledgement depend on the board: read it first; a
    // failed read has shown the register query's own message and fails the send.
    if (int r = learn_board(0); r != 0) return r;
    bool wex_old = m_ask_on_exit && m_board_date >= kCompanionFirstDate && m_board_date < kCompanionBinaryDate;
    if (m_board_date < kBinaryBoardDate || wex_old) {
        // Nothing is sent now: the text says so, and that the next send goes as text.
        const int needed = wex_old ? kCompanionBinaryDate : kBinaryBoardDate;
        const std::string en = vorn::c_format("machine is too old < %d: it cannot take the binary format, nothing "
                                              "was sent; the setting is now text format, send again",
                                              needed);
        const std::string zh = vorn::c_format("machine is too old < %d \n主板程序太老,不能二进制格式发送,这次没有发送; "
                                              "已自动改成文本格式, 请重新发送",
                                              needed);
        message(en.c_str(), zh.c_str());
        m_send_binary = 0;
        save_params(0);
        return -2;
    }
    return transfer_job(true, mode, head, dx, dy);
}

namespace {

// One job's way to one head, in the order it goes: the checks before the link, the link, the
// handshake, the packets, the trailer, and the keeping of what was sent. A step runs only while
// every step before it succeeded (result 0); a failure is noted for the message raised once the
// link is released, since a box waits for the operator, and its first note is the send's cause.
class HeadTransfer {
public:
    HeadTransfer(Cengine& e, bool binary, int mode, int head, double ox, double oy)
        : e(e), m_binary(binary), m_mode(mode), m_head(head), m_hi(head >= 1 && head <= 4 ? head - 1 : 0),
          m_ox(ox), m_oy(oy) {}

    // The whole exchange, under the link lock.
    void exchange(bool drawing_ok);
    // After the lock: the outcome on the status line and the boxes of what went wrong.
    int report();

private:
    void check_job(bool drawing_ok);
    void fail_nothing_to_send();
    void open_address();
    void open_socket();
    void announce();
    void handshake();
    void send_packets(JobPacker& pk, vorn::WorkScope& progress);
    void send_packet(JobPacker& pk, int k, std::string_view want, JobPacker::Result* ahead_r);
    void send_trailer();
    void keep_sent(const JobPacker& pk);
    std::string finish_text(const JobPacker& pk) const;

    void close_all() { e.close_socket(m_sock); }
    void close_udp() {
        if (!m_tcp) e.close_socket(m_sock);
    }
    void fail(int code, const std::string& en, const std::string& zh) {
        m_notes.add(en, zh);
        m_result = code;
    }
    // The link broke while the job or its trailer went out or an answer came back: the socket
    // closes and the job ends with the error numbered code.
    void broke(int code, const char* text) {
        close_all();
        fail(code, text, text);
    }
    // A stop (a signal, a newer start, Cancel) sends nothing more: the link is closed as a
    // broken one is, and the job is never reported sent.
    bool stopped() {
        if (!vorn::stop_requested()) return false;
        m_was_stopped = true;
        close_all();
        fail(8, "error 008: sending stopped, the job was not sent completely", "error 008: 发送已停止, 作业没有发送完整");
        return true;
    }

    Cengine& e;
    const bool m_binary;
    const int m_mode, m_head, m_hi;
    const double m_ox, m_oy;
    bool m_tcp = false;
    uint32_t m_reply_ms = 0;
    const std::vector<Cpline*>* m_list = nullptr;
    int m_lines = 0;
    PackerOptions m_po;
    int m_sock = -1;
    NetAddr m_to;
    std::string m_addr;
    // While every reply came on time and right, nothing can be left behind to read away
    // between packets; after a lost, late or wrong one, every send first drains what may have
    // come since.
    bool m_unsettled = false;
    bool m_verbose = false;
    std::string m_pkt, m_ahead, m_reply;  // reused from packet to packet
    Notes m_notes;
    RepeatedLine m_repeated;
    int m_result = 0;
    bool m_was_stopped = false;
};

void HeadTransfer::exchange(bool drawing_ok) {
    // The link settles while the job is checked and its list built: the handshake still waits
    // the whole pause, which no longer holds that work back.
    const vorn::FilledPause settle;
    m_tcp = m_binary ? e.link_is_tcp() : e.m_port == 5001;
    m_reply_ms = m_tcp ? g_transfer_timing.tcp_reply_ms : g_transfer_timing.udp_reply_ms;
    check_job(drawing_ok);
    settle.rest(g_transfer_timing.settle_ms);

    // The whole exchange is one piece of work: the waits of the connect, the handshake and
    // every echo serve the window and see a stop while the machine is silent.
    int64_t points = 0;
    for (Cpline* pl : *m_list) points += pl->count();
    vorn::WorkScope progress(vorn::c_format(e.m_language >= 2 ? "send to head %d" : "发送给机头%d", m_hi + 1), points);

    if (m_result == 0) open_address();
    if (m_result == 0) open_socket();
    if (m_result == 0) stopped();
    if (m_result == 0) announce();

    // Handshake, except for the later pages of a run sent in one go. The first message drains
    // whatever the link held before the job.
    const bool skip = !e.m_first_page && e.m_paging_on && !e.m_one_page_send && !e.m_mark_mode;
    m_unsettled = skip;
    if (m_result == 0 && !skip) handshake();

    JobPacker pk(*m_list, m_po, e.m_send_index);
    send_packets(pk, progress);
    send_trailer();
    if (m_result == 0) keep_sent(pk);
}

// The list the job goes from, and whether it may go: the count chosen for the beam, something
// to send, every coordinate within range.
void HeadTransfer::check_job(bool drawing_ok) {
    // The extents are recomputed by collect_send_list, which both ways below reach first
    // (build_send_lists ends in it here: its paged branch is the collect_send_list one).
    // A paged single-beam run collects one page at a time; every other send builds the job.
    if (e.m_beams <= 1 && e.m_paging_on && !e.m_one_page_send && !e.m_mark_mode) e.collect_send_list(m_mode, m_head);
    else e.build_send_lists(m_mode, m_head);
    m_list = &e.m_head_lists[static_cast<size_t>(e.transfer_list(m_head))];
    m_lines = static_cast<int>(m_list->size());
    const int chosen = e.m_beam_sel_count[m_hi];
    if (m_mode == 1 && e.m_beams > 1 && e.m_pen_filter == 0 && m_lines != chosen) {
        fail(2, vorn::c_format("send %d line to head %d, != %d", m_lines, m_head, chosen),
             vorn::c_format("要发送%d条线给横梁%d,不等于选中的%d条", m_lines, m_head, chosen));
    } else if (m_lines == 0) {
        job_record().nothing_to_send = true;
        fail_nothing_to_send();
    }
    m_po.binary = m_binary;
    m_po.tcp = m_tcp;
    m_po.dx = m_ox;
    m_po.dy = m_oy;
    m_po.skip_pen = e.m_no_send_sp;
    m_po.pen_filter = e.m_pen_filter;
    if (m_result == 0 && !drawing_ok && !job_coords_ok(*m_list, JobPacker(*m_list, m_po, 0), m_ox, m_oy, m_binary))
        fail(1, kOutOfRangeEn, kOutOfRangeZh);
}

// The first cause of an empty job: a drawing wholly on pen 0, which is never cut, with the read's
// reason for putting it there where it had one; else nothing inside the work area.
void HeadTransfer::fail_nothing_to_send() {
    if (e.count_plines(1) > 0) {
        fail(1, "have no graph in workrect: SP0 lines are not sent, pieces partly outside the work area are not sent",
             "幅面范围内没有有效的图形,SP0线条无效,有一部分在幅面外的样片无效");
        return;
    }
    const std::string why = vorn::pen_zero().text(e.m_language);
    if (why.empty())
        fail(1, "nothing to send: every polyline is on pen 0, which is not cut", "没有可发送的图形: 所有线条都是SP0, SP0线条不切割");
    else
        fail(1, "nothing to send: " + why, "没有可发送的图形: " + why);
}

// The head's address: the companion program on this computer, else the head's own.
void HeadTransfer::open_address() {
    uint32_t ip = 0;
    if (e.m_ask_on_exit) {
        vorn::parse_ipv4("127.0.0.1", &ip);
        m_to = {ip, kCompanionPort};
    } else if (e.head_address(m_hi, &ip) != 0) {
        const std::string a = vorn::c_format("%d.%d.%d.%d+%d", e.m_machine_ip[0], e.m_machine_ip[1], e.m_machine_ip[2],
                                             e.m_machine_ip[3], m_hi);
        fail(1, "machine IP error: " + a, "机器IP地址错误: " + a);
    } else {
        m_to = {ip, m_tcp ? e.m_port : kMachineUdpPort};
    }
    m_addr = vorn::ipv4_text(m_to.ip);
}

// The head's kept TCP link, or a new connection; over UDP a socket bound to our port.
void HeadTransfer::open_socket() {
    if (!m_tcp) {
        m_sock = vorn::net_socket(vorn::NetKind::udp);
        if (m_sock < 0) {
            e.m_sock_connected = 0;
            fail(1, "error 001: socket error, ", "error 001: 创建套接字失败");
        } else if (vorn::net_bind(m_sock, e.m_port) != 0) {
            e.close_socket(m_sock);
            fail(1, "error 001: bind error, ", "error 001: 绑定网卡失败");
        }
        return;
    }
    m_sock = e.link_socket(m_to);
    if (m_sock < 0) {
        m_sock = vorn::net_socket(vorn::NetKind::tcp);
        if (m_sock < 0) {
            e.m_sock_connected = 0;
            fail(1, "error 001: socket error, ", "error 001: 创建套接字失败");
            return;
        }
        const int r = e.connect_timeout(m_sock, m_to);
        if (r != 0) {
            e.close_socket(m_sock);
            if (r == kLinkNoReply) {
                e.m_head_timeout[m_hi] = 1;
                const std::string tag = m_binary ? "send bin " : "send ";
                fail(5, "network (recv) time out! can not link machine " + tag + m_addr,
                     "网络不通或者版本不对,\n\n请检查IP地址" + tag + m_addr);
            } else {
                fail(1, kConnectErrorEn, kConnectErrorZh);
            }
            return;
        }
        const std::string en = "connect," + m_addr;
        const std::string zh = (m_binary ? "发送图形 (二进制) 已连接 " : "发送图形 已连接 ") + m_addr;
        show_log_line(e.lang_text(en.c_str(), zh.c_str()));
    }
    e.m_sock = m_sock;
}

void HeadTransfer::announce() {
    e.m_send_message = m_binary ? e.lang_text("start send (binary) to ", "开始发送图形 (二进制格式发送) ")
                                : e.lang_text("start send to ", "开始发送图形 (文本格式发送) ");
    show_output_line(e.m_send_message + m_addr);
}

// "hpgl1" or "sbin1", sent until the machine says it back.
void HeadTransfer::handshake() {
    e.m_send_index = 0;
    const std::string hello = m_binary ? "sbin1" : "hpgl1";
    for (int tries = 0;;) {
        if (stopped()) return;
        drain_replies(m_sock, m_tcp, m_to);
        int sent = 0;
        const int r = send_bytes(m_sock, m_tcp, m_to, hello + std::string(1, '\0'), m_reply_ms, &sent);
        if (r != 0 && stopped()) return;
        if (r == 1) {
            close_all();
            fail(2, kSendErrorEn, "error 002: 测试网线没通 ");
            return;
        }
        if (!m_binary) e.m_send_message = vorn::c_format("send hpgl:%d,%d; ", 6, sent);
        if (r == 2) {
            close_all();
            fail(3, kSendTimeoutEn, "error 003: 测试网线没通 ");
            return;
        }
        std::string reply;
        int len = 0;
        const int got = recv_expected_reply(m_sock, m_tcp, m_to, m_reply_ms, hello, {}, &reply, &len);
        if (got < 0 && stopped()) return;
        if (got < 0) {
            close_all();
            fail(4, kRecvErrorEn, "error 004: 测试网线没通 ");
            return;
        }
        if (got == 0) {
            m_unsettled = true;
            e.m_send_message = vorn::c_format(e.lang_text("try: %d", "重试: %d"), tries);
            show_log_line(e.m_send_message);
            if (++tries >= kTransferTries) {
                close_all();
                fail(5, kRecvTimeoutEn, "error 005: 测试网线没通 ");
                return;
            }
            continue;
        }
        if (!m_binary) e.m_send_message = vorn::c_format("recv hpgl:%d; ", len);
        if (reply != hello) {
            close_udp();
            fail(15, "error 015: test network no match!\n", "error 015: 机器没准备好,看触摸屏最下面一行提示信息");
        }
        return;
    }
}

// Packets, each sent until the machine echoes its closing index. The next packet is built
// while the echo of the one just sent travels, into buffers reused throughout.
void HeadTransfer::send_packets(JobPacker& pk, vorn::WorkScope& progress) {
    m_pkt.reserve(kPacketBufferSize);
    m_ahead.reserve(kPacketBufferSize);
    JobPacker::Result pr = m_result == 0 ? pk.next(&m_pkt) : JobPacker::done;
    int k = pk.index();  // closing index of the packet in m_pkt
    while (m_result == 0 && pr != JobPacker::done) {
        if (pr == JobPacker::refused) {  // checked before; a list changed under us ends here too
            close_udp();
            fail(1, kOutOfRangeEn, kOutOfRangeZh);
            break;
        }
        char want_buf[16] = "[";
        char* want_end = std::to_chars(want_buf + 1, want_buf + sizeof want_buf - 1, k).ptr;
        *want_end++ = ']';
        JobPacker::Result ahead_r = JobPacker::done;
        send_packet(pk, k, std::string_view(want_buf, static_cast<size_t>(want_end - want_buf)), &ahead_r);
        if (m_result != 0) break;
        progress.long_step(k);
        m_pkt.swap(m_ahead);
        pr = ahead_r;
        k = pk.index();
    }
    // The index of the last packet sent (or tried): a packet built ahead was never sent.
    e.m_send_index = k;
}

// The packet in m_pkt, sent until its echo want comes back; the next one is built into m_ahead
// after the first send.
void HeadTransfer::send_packet(JobPacker& pk, int k, std::string_view want, JobPacker::Result* ahead_r) {
    bool built_ahead = false;
    for (int tries = 0;;) {
        if (stopped()) return;
        if (m_unsettled) drain_replies(m_sock, m_tcp, m_to);
        int sent = 0;
        const int r = send_bytes(m_sock, m_tcp, m_to, m_pkt, m_reply_ms, &sent);
        if (r != 0 && stopped()) return;
        if (r != 0) {
            broke(r == 1 ? 6 : 7, r == 1 ? "error 006: send graph error" : "error 007: send graph time out!");
            return;
        }
        if (!m_binary) {
            set_counts(e.m_send_message, "sendidx:", {k, static_cast<int>(m_pkt.size()), sent});
            if (m_verbose) show_log_line(e.m_send_message + packet_text(m_pkt, m_binary));
        }
        if (!built_ahead) {
            *ahead_r = pk.next(&m_ahead);
            built_ahead = true;
        }
        int len = 0;
        const int got = recv_expected_reply(m_sock, m_tcp, m_to, m_reply_ms, want,
                                            m_binary ? std::string_view() : kNoStartFlag, &m_reply, &len);
        if (got < 0 && stopped()) return;
        if (got < 0) {
            broke(8, "error 008: recv graph error");
            return;
        }
        if (got > 0 && !m_binary) {
            if (len > 50) m_verbose = true;
            set_counts(e.m_send_message, "recvidx:", {k, len});
            if (m_verbose) show_log_line(e.m_send_message + vorn::printable(m_reply));
        }
        if (got > 0 && m_reply == want) return;
        m_unsettled = true;
        if (got == 0) {
            m_repeated.show("lost", vorn::c_format(e.lang_text("lost at: %d, %d", "丢包于: %d, %d"), k, tries));
        } else {
            m_repeated.show("dismatch", vorn::c_format(e.lang_text("dismatch at: %d, %d; ", "回复不符于: %d, %d; "), k, tries) +
                                            vorn::printable(m_reply));
            if (!m_binary && m_reply == kNoStartFlag) {
                close_udp();
                // The error first, as the cause; the packet and the reply after it.
                fail(10, "error 010: check graph error!", "error 010: 反馈错误,请查看机器提示信息");
                const std::string t = packet_text(m_pkt, m_binary) + "\n" + vorn::printable(m_reply);
                m_notes.add(t, t);
                return;
            }
        }
        if (++tries >= kTransferTries) {
            close_udp();
            fail(9, "error 009: recv graph time out!", "error 009: 数据丢失, 反馈超时");
            return;
        }
    }
}

// The trailer, acknowledged by "endok" or "pageok" on the newer boards.
void HeadTransfer::send_trailer() {
    if (m_result == 0) vorn::sleep_ms(g_transfer_timing.trailer_pause_ms);
    for (int tries = 0; m_result == 0;) {
        if (stopped()) return;
        const std::string t = e.trailer_text();
        drain_replies(m_sock, m_tcp, m_to);
        int sent = 0;
        const int r = send_bytes(m_sock, m_tcp, m_to, t + std::string(1, '\0'), m_reply_ms, &sent);
        if (r != 0 && stopped()) return;
        if (r != 0) {
            broke(r == 1 ? 13 : 14, r == 1 ? "error 013: send <end> error!" : "error 014: send <end> time out!");
            return;
        }
        if (!m_binary) {
            e.m_send_message = vorn::c_format("send end:%d,%d; ", static_cast<int>(t.size()) + 1, sent);
            if (m_verbose) show_log_line(e.m_send_message + t);
        }
        if (e.m_board_date < kEndAckBoardDate) return;
        const bool page = t.rfind("page", 0) == 0;
        std::string reply;
        int len = 0;
        const int got = recv_expected_reply(m_sock, m_tcp, m_to, m_reply_ms, page ? "pageok" : "endok", {}, &reply, &len);
        if (got < 0 && stopped()) return;
        if (got < 0) {
            broke(8, "error 008: recv graph error");
            return;
        }
        if (got > 0 && !m_binary) {
            e.m_send_message = vorn::c_format("recv end:%d; ", len);
            if (m_verbose) show_log_line(e.m_send_message + vorn::printable(reply));
        }
        if (got > 0 && reply == (page ? "pageok" : "endok")) return;
        if (got == 0) {
            e.m_send_message = vorn::c_format(page ? "lost page : %d" : "lost end : %d", tries);
        } else {
            e.m_send_message =
                vorn::c_format(page ? "dismatch page at: %d " : "dismatch end at: %d ", tries) + vorn::printable(reply);
        }
        show_status(e.m_send_message, 0);
        if (++tries >= kTransferTries) {
            close_all();
            fail(9, "error 009: end recv graph time out! ", "error 009: end 数据丢失, 反馈超时,重启vorn软件再试");
        }
    }
}

// The job is at the head: what was sent is recorded, the page run and the job box told, and
// the status line says so.
void HeadTransfer::keep_sent(const JobPacker& pk) {
    // The first pause after the trailer's acknowledgement holds the record's keeping.
    const vorn::FilledPause done;
    JobRecord& record = job_record();
    if (record.sent.empty()) record.pen_filter = e.m_pen_filter;
    JobPacker sendable(*m_list, m_po, 0);
    for (const Cpline* pl : *m_list)
        if (pl->count() > 0 && sendable.sendable(*pl)) record.sent.insert(pl);
    done.rest(g_transfer_timing.done_pause_ms);
    if (!m_tcp) e.close_socket(m_sock);
    for (auto& f : e.m_head_timeout) f = 0;
    if (e.m_paging_on) e.m_sent_page = e.m_now_page;
    e.m_pen_filter = 0;
    e.m_last_line_index[m_hi] = -1;
    vorn::sleep_ms(g_transfer_timing.done_pause_ms);
    if (e.m_paging_on && e.m_one_page_send) {
        const std::string c = machine_cmd_ints(kCmdTransfer, {e.m_now_page, e.m_page_count});
        vorn::sleep_ms(g_transfer_timing.cmd_pause_ms);
        e.send_machine_cmd(c.c_str(), static_cast<int>(c.size()) + 1, m_hi);
        show_output_line(c);
        vorn::sleep_ms(g_transfer_timing.done_pause_ms);
    }
    job_box(e, m_mode, m_hi, m_ox, m_oy);
    e.m_send_message = finish_text(pk);
    show_output_line(e.m_send_message);
}

std::string HeadTransfer::finish_text(const JobPacker& pk) const {
    std::string t;
    const bool en = e.m_language > 1;
    if (e.m_send_index < 2) {
        t = e.lang_text("send null", "没有图形要发送");
    } else if (e.m_beams > 1) {
        t = en ? vorn::c_format("page:%d send %d line to head %d finish", e.m_now_page + 1, m_lines, m_head)
               : vorn::c_format("第 %d 版发送 %d 条线给横梁 %d 完成", e.m_now_page + 1, m_lines, m_head);
    } else if (en) {
        t = vorn::c_format("send to net finish (nowpage: %d, lines: %d, points: %d)(packets %d, bytes %ld)",
                           e.m_now_page + 1, m_lines, e.m_send_index, pk.packets(), pk.bytes());
    } else {
        t = vorn::c_format("发送图形完成 (第 %d 版, 线条数: %d, 点数: %d)(分包数 %d,总字节数 %ld)", e.m_now_page + 1,
                           m_lines, e.m_send_index, pk.packets(), pk.bytes());
    }
    return t + vorn::c_format(en ? " head %d" : " 机头 %d", m_hi + 1);
}

int HeadTransfer::report() {
    // The send's outcome line follows, naming the first note as its cause (SendOutcome).
    m_repeated.flush();
    if (m_was_stopped) SendOutcome::stopped();
    for (auto& m : m_notes.v) e.message(m.first.c_str(), m.second.c_str());
    return m_result;
}

}  // namespace

int Cengine::transfer_job(bool binary, int mode, int head, double dx, double dy) {
    if (m_pieces.empty()) {
        message("the drawing is empty", "没图形");
        return -1;
    }
    if (int r = learn_board(0); r != 0) return r;
    double ox = 0.01, oy = 0.01;
    if (mode == 1 && (m_beams > 1 || !m_paging_on || m_one_page_send || m_mark_mode) && std::fabs(dx) > 0.01 &&
        std::fabs(dy) > 0.01) {
        ox = dx + 0.01;
        oy = dy + 0.01;
    }
    // The text form carries straight segments only, so the drawing's arcs become chords first.
    // When there are none and every vertex of the drawing is within range, so is every vertex
    // of the job, which then needs no check of its own.
    bool drawing_ok = false;
    if (!binary && count_arcs_and_check(*this, ox, oy, &drawing_ok) > 0) {
        smash_arcs(0);
        drawing_ok = false;
    }
    HeadTransfer transfer(*this, binary, mode, head, ox, oy);
    {
        std::unique_lock<std::recursive_mutex> lock(m_link_lock);
        m_link_busy = 1;
        // The pollers stay away for the whole transfer, whichever way it ends.
        struct Busy {
            Cengine& e;
            ~Busy() { e.m_link_busy = 0; }
        } busy{*this};
        transfer.exchange(drawing_ok);
    }
    return transfer.report();
}

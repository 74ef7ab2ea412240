// Status polling: the dispatcher that picks each head's query by the controller's board date
// code, the status queries and their reply fields, the line-index, page and register reads,
// and the lookups from a head's progress to a polyline or page. Each query is one exchange of
// link.cpp; the values are stored under the head-position lock.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/page_table.h"
#include "geometry/pline.h"
#include "machine/feedback.h"
#include "machine/link.h"
#include "machine/my_eth.h"
#include "platform/net.h"
#include "platform/text.h"
#include "platform/ticks.h"

namespace {

constexpr int kQueryPortBase = 1220;  // status queries bind 1220 + head number
// How long the polls leave a head alone after it failed to answer: a connect that cannot
// succeed costs nothing, one that times out holds the link 3 s, so this is the same again.
constexpr uint32_t kFlaggedRetryMs = 3000;

// A reply may close with fewer values than were asked for and still parse; the missing ones read
// as 0 instead of running past the vector.
int at(const std::vector<int>& v, size_t i) { return i < v.size() ? v[i] : 0; }

uint32_t reply_ms(const Cengine& e, uint32_t udp, uint32_t tcp) { return e.link_is_tcp() ? tcp : udp; }

std::string head_text(const Cengine& e, int head) {
    uint32_t ip = 0;
    return e.head_address(std::clamp(head, 1, 4) - 1, &ip) == 0 ? vorn::ipv4_text(ip) : std::string();
}

// Closes the TCP link of one head, as a query that finds no graphics in the machine does.
void close_head_link(Cengine& e, int head) {
    uint32_t ip = 0;
    if (!e.link_is_tcp() || e.head_address(std::clamp(head, 1, 4) - 1, &ip) != 0) return;
    int s = e.link_socket({ip, e.m_port});
    if (s >= 0) e.close_socket(s);
}

// Reply positions 0..n-1 of a status block; x and y in hundredths (thousandths for the
// printer-aware kinds).
void store_block(Cengine::Cheadstatus& b, const std::vector<int>& v, size_t n, double xy_scale) {
    b.x = at(v, 0) / xy_scale;
    b.y = at(v, 1) / xy_scale;
    // n is the number of values the query asks for, not the number that came. Fields beyond n keep
    // what an earlier, longer reply stored: with n 15 the laser offset is updated, but cut_count
    // needs 16 and stays.
    for (size_t i = 2; i <= 12 && i < n; ++i) b.w[i] = at(v, i);
    if (n > 14) {
        b.laser[0] = at(v, 13) / 100.0;
        b.laser[1] = at(v, 14) / 100.0;
    }
    if (n > 15) b.cut_count = at(v, 15);
    if (n > 17) {
        b.offset2[0] = at(v, 16) / 100.0;
        b.offset2[1] = at(v, 17) / 100.0;
    }
    if (n > 19) {
        b.origin_off[0] = at(v, 18) / 100.0;
        b.origin_off[1] = at(v, 19) / 100.0;
    }
}

// Head 1's block is also read through the engine's own head-1 members.
void mirror_head1(Cengine& e) {
    // Has to run with m_lock_b held, since head1() copies the same members under that lock.
    const Cengine::Cheadstatus& b = e.m_head_status[0];
    e.m_head_pos[0] = b.x;
    e.m_head_pos[1] = b.y;
    e.m_laser_offset[0] = b.laser[0];
    e.m_laser_offset[1] = b.laser[1];
    e.m_origin_offset[0] = b.origin_off[0];
    e.m_origin_offset[1] = b.origin_off[1];
    e.m_fbk_head1 = b.feedback();
}

void show_marks(const Cengine& e, int table) {
    if (e.m_conti_extra_wait) return;
    const double* x = table == 0 ? e.m_cam_src_x : e.m_cam_dst_x;
    const double* y = table == 0 ? e.m_cam_src_y : e.m_cam_dst_y;
    std::string t = vorn::c_format("markcount: %d\n\n mark1:( %.2f , %.2f )\n mark2:( %.2f , %.2f )\n mark3:( %.2f , %.2f )\n"
                                   " mark4:( %.2f , %.2f )\n mark5:( %.2f , %.2f )\n mark6:( %.2f , %.2f )\n",
                                   e.m_cam_mark_count, x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3], x[4], y[4], x[5],
                                   y[5]);
    e.message(t.c_str(), t.c_str());
}

// A status query with the fields every one of them shares.
MachineQuery status_query(const Cengine& e, const std::string& text, int head, int local_port, uint32_t udp_ms,
                          uint32_t tcp_ms, const std::string& tag, int max_values) {
    MachineQuery q;
    q.text = text;
    q.head = head;
    q.local_port = local_port;
    q.timeout_ms = reply_ms(e, udp_ms, tcp_ms);
    q.tag = tag;
    q.grammar.max_values = max_values;
    return q;
}

// The run display goes off with the message of a machine that holds no graphics.
int no_graphics(Cengine& e, int head, const char* en, const char* zh) {
    // Called once the head-position lock is released, because a message is shown here. The result
    // 5 makes poll_machines count the poll as failed.
    e.m_run_display = 0;
    close_head_link(e, head);
    e.message(en, zh);
    return 5;
}

}  // namespace

Cengine::Chead1 Cengine::head1() {
    // Copied under the lock so that the position and both offsets come from the same stored reply.
    std::lock_guard<std::mutex> lock(m_lock_b);
    return {{m_head_pos[0], m_head_pos[1]}, {m_laser_offset[0], m_laser_offset[1]}, {m_origin_offset[0], m_origin_offset[1]}};
}

// Sends queN(K) and accepts only a reply that starts with qbkNK, so head 1 with kind 7 needs
// qbk17. The kind then decides which fields the numbers fill. On any failure the function returns
// before storing, and the last good values stay in place.
int Cengine::query_que(int head, int head_number, int kind) {
    std::string text;
    // Kind 13 also carries the printer's state and position, the latter times 1000, in the
    // question itself.
    if (kind == 13) {
        CMyEth& eth = theMyEth();
        text = vorn::c_format("que%d(%d)(%d,%.0f,%.0f)", head_number, kind, eth.printsts, eth.m_x * 1000, eth.m_y * 1000);
    } else {
        text = vorn::c_format("que%d(%d)", head_number, kind);
    }
    int port = head_number >= 1 && head_number <= 9 ? kQueryPortBase + head_number : m_port;
    std::string expect = vorn::c_format("qbk%d%d", head_number, kind);
    MachineQuery q = status_query(*this, text, head, port, 50, 80, "que", 50);
    q.grammar.prefix = expect;
    q.skip_empty = true;
    q.keep_link_on_busy = true;
    q.flag_head_on_bad = true;
    q.bad_en = nullptr;  // told apart below: a reply for another head or kind, or a format error
    std::string reply;
    q.reply_out = &reply;
    std::vector<int> v;
    int r = machine_exchange(q, &v);
    if (r == kLinkCannotConnect) m_run_display = 0;
    if (r == kLinkBusyOrBad && !reply.empty() && reply != kBusyReply) {
        int rh = -1, rk = -1;
        // The reply is read again by hand: one digit for the head, the rest for the kind. For
        // que1(7), the text qbk27( gives head 2 and kind 7 and is reported as a mismatch; anything
        // else is reported as unreadable.
        bool shaped = reply.size() > 4 && reply.compare(0, 3, "qbk") == 0 && reply[3] >= '0' && reply[3] <= '9';
        size_t i = 4;
        if (shaped) {
            rh = reply[3] - '0';
            // Digits stop being taken once the number reaches 100000, so a long run of them cannot
            // overflow the int; the bracket test after the loop then fails.
            rk = 0;
            while (i < reply.size() && reply[i] >= '0' && reply[i] <= '9' && rk < 100000) rk = rk * 10 + (reply[i++] - '0');
            shaped = i > 4 && i < reply.size() && reply[i] == '(';
        }
        if (shaped && (rh != head_number || rk != kind)) {
            message(vorn::c_format("dismatch! qbk%d%d   que%d(%d)", rh, rk, head_number, kind).c_str(),
                    vorn::c_format("dismatch! qbk%d%d不匹配que%d(%d)", rh, rk, head_number, kind).c_str());
        } else {
            message("the machine's status reply could not be read", "无法读取机器的状态回复");
        }
    }
    if (r != 0) return r;

    int hi = std::clamp(head, 1, 4) - 1;
    // Kinds 6, 13 and 14 tell heads 1 and 2 apart only, so any other head lands in block 0; kind 7
    // uses all four blocks.
    int h12 = head == 2 ? 1 : 0;
    {
        // Stored under the head-position lock; the boxes below wait until it is released.
        std::lock_guard<std::mutex> lock(m_lock_b);
        switch (kind) {
        case 6:
            store_block(m_head_status[h12], v, 18, 100.0);
            // Kept as a lasting mark: w[7] is overwritten by the next reply, while code70 is not
            // set back here.
            if (at(v, 7) == 70) m_head_status[h12].code70 = 1;
            break;
        case 7:
            store_block(m_head_status[hi], v, 20, 100.0);
            if (at(v, 7) == 70) m_head_status[hi].code70 = 1;
            m_latest_status = m_head_status[hi];
            break;
        case 8:
        case 18: {
            // A count of 0 leaves the earlier marks alone. The points follow the count as x, y
            // pairs, so the mark at index 2 is read from values 5 and 6.
            if (at(v, 0) >= 1) {
                double* x = kind == 8 ? m_cam_src_x : m_cam_dst_x;
                double* y = kind == 8 ? m_cam_src_y : m_cam_dst_y;
                m_cam_mark_count = at(v, 0);
                for (size_t i = 0; i < 6; ++i) {
                    x[i] = at(v, 2 * i + 1) / 100.0;
                    y[i] = at(v, 2 * i + 2) / 100.0;
                }
            }
            break;
        }
        case 10:
            m_origin_x = at(v, 0) / 100.0;
            m_origin_y = at(v, 1) / 100.0;
            break;
        case 13:
        case 14: {
            Cheadstatus& b = m_head_status[h12];
            store_block(b, v, 20, 1000.0);
            b.offset3[0] = at(v, 27) / 100.0;
            b.offset3[1] = at(v, 28) / 100.0;
            m_latest_status = b;
            CMyEth& eth = theMyEth();
            // A 0 here leaves the old scale in force, so a short reply cannot wipe it; 10050
            // becomes 1.005.
            if (at(v, 20) != 0) eth.m_scale_x = at(v, 20) / 10000.0;
            if (at(v, 21) != 0) eth.m_scale_y = at(v, 21) / 10000.0;
            eth.bprintcut = at(v, 22);
            eth.cutsts = at(v, 23);
            eth.m_value24 = at(v, 24);
            eth.m_value25 = at(v, 25);
            eth.m_zero_error = at(v, 26);
            // Only a nonzero value from kind 13 reaches m_pending, so a later 0 does not erase the
            // earlier one.
            if (kind == 13 && at(v, 25) != 0) eth.m_pending = at(v, 25);
            break;
        }
        case 16:
            for (size_t i = 0; i < 20; ++i) m_machine_counters[i] = at(v, i);
            break;
        default: break;
        }
        mirror_head1(*this);
    }
    if (kind == 10) save_params(0);
    if ((kind == 8 && at(v, 0) >= 1) || (kind == 18 && at(v, 0) > 0)) show_marks(*this, kind == 8 ? 0 : 1);
    return 0;
}

int Cengine::query_ms2(int head) {
    MachineQuery q = status_query(*this, head == 2 ? "ms22" : "ms21", head, kQueryPortBase + head, 40, 80, "msg2", 15);
    std::vector<int> v;
    if (int r = machine_exchange(q, &v); r != 0) {
        if (r == kLinkCannotConnect) m_run_display = 0;
        return r;
    }
    {
        std::lock_guard<std::mutex> lock(m_lock_b);
        store_block(m_head_status[std::clamp(head, 1, 4) - 1], v, 15, 100.0);
        mirror_head1(*this);
    }
    // Value 12 decides only while the run display is on. A reply with fewer than 13 values reads
    // as 0 there and also ends as no drawing.
    if (m_run_display && at(v, 12) <= 0) return no_graphics(*this, head, head == 2 ? "graph error: machine 2 holds no drawing" : "graph error: machine 1 holds no drawing",
                       head == 2 ? "机器2里面没图形" : "机器1里面没图形");
    return 0;
}

int Cengine::query_msg(int head) {
    // Each head learns where the other one is: its position and eight of its words.
    std::unique_lock<std::mutex> lock(m_lock_b);
    const Cheadstatus& o = m_head_status[head == 2 ? 0 : 1];
    // x and y go back to hundredths, the unit in which msg replies bring them, so 12.34 is sent as
    // 1234. The words go out in the order 4, 2, 3, 6, 5, 8, 9, 10, which is part of the message
    // and not a plain run of indexes.
    std::string text = vorn::c_format(head == 2 ? "msg2(%.0f,%.0f,%d,%d,%d,%d,%d,%d,%d,%d)" : "msg1(%.0f,%.0f,%d,%d,%d,%d,%d,%d,%d,%d)",
                                      o.x * 100, o.y * 100, o.w[4], o.w[2], o.w[3], o.w[6], o.w[5], o.w[8], o.w[9], o.w[10]);
    // Released before the exchange: storing the answer takes the same std::mutex again, which the
    // thread must not already hold, and other readers need not wait for the network.
    lock.unlock();
    MachineQuery q = status_query(*this, text, head, kQueryPortBase + head, 40, 80, "get msg", 13);
    std::vector<int> v;
    if (int r = machine_exchange(q, &v); r != 0) {
        if (r == kLinkCannotConnect) m_run_display = 0;
        return r;
    }
    {
        std::lock_guard<std::mutex> lock(m_lock_b);
        store_block(m_head_status[std::clamp(head, 1, 4) - 1], v, 13, 100.0);
        mirror_head1(*this);
    }
    if (m_run_display && at(v, 12) <= 0) return no_graphics(*this, head, head == 2 ? "graph error: machine 2 holds no drawing" : "graph error: machine 1 holds no drawing",
                       head == 2 ? "机器2里面没图形" : "机器1里面没图形");
    return 0;
}

// Collects one status from three exchanges, pos, sts and idx, and stops at the first that fails.
// Parts already stored stay stored.
int Cengine::query_msg_old(int head) {
    Cheadstatus& b = m_head_status[std::clamp(head, 1, 4) - 1];
    auto ask = [&](const char* text, int n, bool sign, std::vector<int>* v) {
        MachineQuery q = status_query(*this, text, head, 0, 50, 80, "get msg old", n);
        q.grammar.allow_sign = sign;
        q.bind_en = kBindErrorEn;
        q.bind_zh = kBindErrorZh;
        q.recv_error_en = kRecvErrorEn;
        q.recv_error_zh = kRecvErrorZh;
        int r = machine_exchange(q, v);
        if (r == kLinkCannotConnect) m_run_display = 0;
        return r;
    };
    std::vector<int> v;
    if (int r = ask("pos", 5, true, &v); r != 0) return r;
    {
        std::lock_guard<std::mutex> lock(m_lock_b);
        b.x = at(v, 0) / 100.0;
        b.y = at(v, 1) / 100.0;
        for (size_t i = 0; i < 3; ++i) b.pos_extra[i] = at(v, i + 2) / 100.0;
    }
    if (int r = ask("sts", 6, false, &v); r != 0) return r;
    {
        std::lock_guard<std::mutex> lock(m_lock_b);
        // The six sts values fill w[2] to w[7], the same slots that store_block fills from
        // positions 2 to 7 of a newer reply.
        for (size_t i = 0; i < 6; ++i) b.w[i + 2] = at(v, i);
    }
    if (int r = ask("idx", 10, true, &v); r != 0) return r;
    {
        std::lock_guard<std::mutex> lock(m_lock_b);
        b.w[11] = at(v, 0);
        b.w[12] = at(v, 2);
        // Head 1's own members change only now, when all three answers are in.
        mirror_head1(*this);
    }
    if (at(v, 2) <= 0) return no_graphics(*this, head, "graph error: the machine holds no drawing", "机器里面没图形");
    return 0;
}

int Cengine::query_sts(int head) {
    MachineQuery q = status_query(*this, "sts", head, 0, 300, 300, "sts", 6);
    q.grammar.allow_sign = false;
    q.bind_en = "error 001: bind error,";
    q.bind_zh = "error 001: bind error,绑定网卡失败";
    std::vector<int> v;
    int r = machine_exchange(q, &v);
    if (r == kLinkRecvError) {
        std::string a = head_text(*this, head);
        message(("error 004: test network (recv) error!sts " + a).c_str(), ("error 004: test network (recv) error! 测试网线没通sts " + a).c_str());
    }
    if (r != 0) {
        if (r == kLinkCannotConnect) m_run_display = 0;
        return r;
    }
    std::lock_guard<std::mutex> lock(m_lock_b);
    Cheadstatus& b = m_head_status[head == 2 ? 1 : 0];
    for (size_t i = 0; i < 6; ++i) b.w[i + 2] = at(v, i);
    mirror_head1(*this);
    return 0;
}

int Cengine::query_idx(int head) {
    if (m_pieces.empty()) {
        message("graph error: the drawing is empty", "没图形");
        return -100;
    }
    MachineQuery q = status_query(*this, "idx", head, 0, 50, 80, "idx", 10);
    q.bind_en = "error 001: bind error, ";
    q.bind_zh = "error 001: bind error, 绑定网卡失败";
    q.recv_error_en = kRecvErrorEn;
    q.recv_error_zh = kRecvErrorZh;
    q.bad_result = 1;
    std::vector<int> v;
    int r = kLinkNoReply;
    // Silence alone is retried, with five attempts in all, and the timeout message waits until the
    // last has failed; any other result ends the loop at once.
    for (int tries = 0; tries < 5 && r == kLinkNoReply; ++tries) r = machine_exchange(q, &v);
    if (r == kLinkNoReply) message(kRecvTimeoutEn, kRecvTimeoutZh);
    if (r != 0) {
        // Any failure turns the run display off here, while query_sts does so only when the link
        // cannot be made.
        m_run_display = 0;
        return r;
    }
    {
        std::lock_guard<std::mutex> lock(m_lock_b);
        Cheadstatus& b = m_head_status[head == 2 ? 1 : 0];
        b.w[11] = at(v, 0);
        b.w[12] = at(v, 2);
        b.idx4 = at(v, 4);
        mirror_head1(*this);
    }
    if (at(v, 2) <= 0) return no_graphics(*this, head, head == 2 ? "graph error: machine 2 holds no drawing" : "graph error: machine 1 holds no drawing",
                       head == 2 ? "机器2里面没图形" : "机器1里面没图形");
    return 0;
}

// Asks head 1 for its page and keeps only the first of the two values. The kinds of failure have
// their own messages, while a busy reply stays silent because it does not begin with a bracket.
int Cengine::query_pg0() {
    MachineQuery q = status_query(*this, "pg0", 1, 0, 300, 800, "pg0", 2);
    q.grammar.allow_sign = false;
    q.skip_empty = true;
    q.bad_en = nullptr;
    q.flag_head_on_timeout = true;
    q.flag_head_on_bad = true;
    std::string reply;
    q.reply_out = &reply;
    std::vector<int> v;
    int r = machine_exchange(q, &v);
    std::string a = head_text(*this, 1);
    if (r == kLinkCannotConnect) {
        m_head_timeout[0] = 1;
        message("error 001: bind error,pg", "error 001: bind error,绑定网卡失败pg");
    } else if (r == kLinkRecvError) {
        message(("error 004: test network (recv) error! pg " + a).c_str(), ("error 004: test network (recv) error! 测试网线没通pg " + a).c_str());
    } else if (r == kLinkNoReply) {
        message(("network (recv) time out! pg " + a).c_str(), ("network (recv) time out! 网络不通或者版本不对,\n\n请检查IP地址pg " + a).c_str());
    } else if (r == kLinkBusyOrBad && !reply.empty() && reply[0] == '(') {
        message("the machine's page reply could not be read (pg0)", "无法读取机器的分页回复 (pg0)");
    }
    if (!reply.empty())
        show_log_line(vorn::c_format(lang_text("recv pg:%d; ", "收到 pg 回复 %d 字节; "), static_cast<int>(reply.size())) +
                      (link_is_tcp() ? vorn::printable(reply) : std::string()));
    if (r != 0) return r;
    m_machine_page = at(v, 0);
    // One good answer clears the flags of all heads, so poll_machines stops holding back.
    for (auto& f : m_head_timeout) f = 0;
    return 0;
}

int Cengine::get_register(int reg, int* value, int local_port, int head) {
    return read_register(reg, value, local_port, head, 0);
}

int Cengine::read_register(int reg, int* value, int local_port, int head, int quiet) {
    // An unusable port is corrected in the member itself, so close_head_link and later queries see
    // the same value.
    if (m_port < 1025 || m_port > 9999) m_port = 1234;
    int port = local_port >= 1025 && local_port <= 9999 ? local_port : m_port;
    MachineQuery q = status_query(*this, vorn::c_format("greg(%d)", reg), head, port, 300, 800, "get reg", 2);
    // The first three characters may be anything; the two numbers after the bracket are the
    // register and its value. For greg(12), three characters followed by (12,345) give 345.
    q.grammar.skip = 3;
    q.grammar.allow_sign = false;
    q.skip_empty = true;
    q.keep_link_on_busy = true;
    q.bad_en = nullptr;
    q.flag_head_on_bad = true;
    q.bind_en = "error 001: bind error,";
    q.bind_zh = "error 001: bind error,绑定网卡失败";
    q.quiet = quiet != 0;
    // The boxes of a quiet read are left out; its state changes are the same.
    auto box = [&](const std::string& en, const std::string& zh) {
        if (!quiet) message(en.c_str(), zh.c_str());
    };
    std::string a = head_text(*this, head), a_zh = a;
    // The question goes to a program on this computer instead of the head, and the messages name
    // it in place of the head's address.
    if (m_ask_on_exit) {
        vorn::parse_ipv4("127.0.0.1", &q.dest_ip);
        q.dest_port = 8383;
        a = " 127.0.0.1 wex online";
        a_zh = " 127.0.0.1 wex 联机版";
    }
    std::string reply;
    q.reply_out = &reply;
    std::vector<int> v;
    int r = machine_exchange(q, &v);
    int hi = std::clamp(head, 1, 4) - 1;
    if (r == kLinkCannotConnect || (r == kLinkBusyOrBad && reply == kBusyReply)) m_head_timeout[hi] = 1;
    // A well-formed answer for another register counts as a failure: the head is flagged, a TCP
    // link is closed so that leftover data cannot answer the next question, and the caller's value
    // is not touched.
    if (r == 0 && at(v, 0) != reg) {
        m_head_timeout[hi] = 1;
        close_head_link(*this, head);
        box(std::string(kUnreadableReplyEn) + ": it answers for another register",
            std::string(kUnreadableReplyZh) + ": regidx反馈不对");
        r = -1;
    } else if (r == kLinkBusyOrBad && reply != kBusyReply) {
        box(kUnreadableReplyEn, kUnreadableReplyZh);
    } else if (r == kLinkRecvError) {
        box(kRecvErrorEn + a, kRecvErrorZh + a_zh);
    } else if (r == kLinkNoReply) {
        box("network (recv) time out! can not link machine reg " + a, "网络不通或者版本不对,\n\n请检查IP地址reg " + a_zh);
    }
    // When the local program does not answer, m_ask_on_exit is dropped, so the next read goes to
    // the head itself; the special mode kSpecialLocalWex keeps it.
    if ((r == kLinkRecvError || r == kLinkNoReply) && m_ask_on_exit && m_special_mode != kSpecialLocalWex) {
        m_ask_on_exit = 0;
        box("sending to wex will be unticked, unless the special mode is set to 13",
            "将会取消勾选发送到wex,除非把特殊处理改成13");
    }
    if (!reply.empty())
        show_log_line(vorn::c_format(lang_text("recv greg:%d; ", "收到 greg 回复 %d 字节; "), static_cast<int>(reply.size())) +
                      (link_is_tcp() ? vorn::printable(reply) : std::string()));
    // The caller's value is written only past this point, so the result must be checked before the
    // value is used.
    if (r != 0) return r;
    *value = at(v, 1);
    for (auto& f : m_head_timeout) f = 0;
    return 0;
}

// Gives 1 when the link is busy and -1 when no head is due to be asked. Otherwise the flags, the
// run state and the board date are looked at in that order, and the result of each head that is
// asked is left in m_poll_result.
int Cengine::poll_machines(int force) {
    if (m_link_busy) return 1;
    bool flagged = false;
    for (auto& f : m_head_timeout) flagged = flagged || f != 0;
    if (!flagged) {
        m_poll_held = false;
    } else {
        // A head that did not answer is left alone for a while, then asked again: a machine
        // switched on after the window opened is found without the operator's help.
        const uint32_t now = vorn::ticks_ms();
        // The wait starts at the first poll that sees a flag, not when the flag was set, and later
        // polls keep the same start.
        if (!m_poll_held) {
            m_poll_held = true;
            m_poll_held_since = now;
        }
        if (!vorn::ticks_passed(m_poll_held_since, kFlaggedRetryMs)) {
            // Skipped polls are not failures, so the failure counts are cleared while the head is
            // left alone.
            for (auto& c : m_poll_failures) c = 0;
            return -1;
        }
        // The wait is over: this same call goes on to ask, and a head that is flagged again starts
        // a new wait on the next poll.
        m_poll_held = false;
        for (auto& f : m_head_timeout) f = 0;
    }
    CMyEth& eth = theMyEth();
    // The feedback switch is the window's; this thread reads and sets it whole.
    std::atomic_ref<int> feedback(m_feedback);
    // A single head is asked only when something needs its status; with two or more beams this
    // test does not hold the poll back.
    if (!m_run_display && !feedback.load() && !force && m_beams <= 1 && !eth.m_job_started) return -1;
    const bool two = m_beams == 2 || m_beams == 3;
    int r[4] = {0, 0, 0, 0};
    auto count = [&](int k, int result) {
        r[k - 1] = result;
        m_poll_result[k - 1] = result;
        if (result != 0) ++m_poll_failures[k - 1];
        else m_poll_failures[k - 1] = 0;
    };
    // Which query the firmware understands follows from its board date: until that is read,
    // nothing is dispatched, and a failed read counts as a failed poll of head 1, quietly.
    if (!board_known()) {
        if (int lr = learn_board(1); lr != 0) {
            count(1, lr);
            return lr;
        }
    }
    const int d = m_board_date;
    auto too_old = [&](const char* en, const char* zh, int result) {
        message(en, zh);
        m_run_display = 0;
        return result;
    };
    // Older boards: one query kind for heads 1 and 2.
    auto pair = [&](auto query, int pause) {
        count(1, (this->*query)(1));
        if (two) {
            vorn::sleep_ms(pause);
            count(2, (this->*query)(2));
        }
    };
    auto pair_que = [&](int kind, int pause) {
        count(1, query_que(1, 1, kind));
        if (two) {
            vorn::sleep_ms(pause);
            count(2, query_que(2, 2, kind));
        }
    };
    // The number reads as a leading digit followed by a yymmdd date, as 3190416 beside the
    // message's 20190416 shows. Each test relies on the ones above having ruled out the smaller
    // numbers, so their order matters: 4200601 fails every test up to 4200528 and gets kind 6.
    if (d < 3190416) return too_old("20190416 machine too old: boards older than 20190416 do not support this", "20190416以前的主板不支持这个功能", 10);
    if (d < 3191022) {
        // Head 1 is polled before the refusal, so its status is still asked for when a second beam
        // makes the result 9.
        count(1, query_msg_old(1));
        if (two) return too_old("20191021 machine too old: boards older than 20191021 do not support this", "20191021以前的主板不支持这个功能", 9);
    } else if (d < 3200328) {
        pair(&Cengine::query_msg, 30);
    } else if (d <= 4000000) {
        pair(&Cengine::query_ms2, 30);
    } else if (d < 4191110) {
        return too_old("20191110 machine too old: boards older than 20191110 do not support this", "20191110以前的主板不支持这个功能", 10);
    } else if (d < 4200105) {
        pair(&Cengine::query_msg, 30);
    } else if (d < 4200528) {
        pair(&Cengine::query_ms2, 30);
    } else if (d < 4200818) {
        pair_que(6, 30);
    } else if (d <= 5000000) {
        pair_que(7, 20);
    } else if (d < 5200818) {
        pair_que(6, 30);
    } else {
        // Newest boards: while a job with the printer runs, the printer-aware kinds and the
        // printer's own position query.
        auto printer_kind = [&] { return m_print_type >= 1 && m_print_type <= 3 ? 14 : 13; };
        auto printer_poll = [&] {
            if (eth.m_given_up) return;
            vorn::sleep_ms(20);
            if (eth.QueryPosition() != 0) {
                // Only failures in a row count: the 101st sets m_given_up, which stops these
                // position queries for as long as it stays set, and one success starts the count
                // at 0 again.
                if (++eth.m_fail_run > 100) eth.m_given_up = 1;
            } else {
                ++eth.m_good_queries;
                eth.m_fail_run = 0;
            }
        };
        // During a printer job with one beam, head 1 gets the printer-aware kind; with two or
        // three beams it stays on 7 and head 2 gets it; with four no head does.
        int k1 = eth.m_job_started && m_beams < 2 ? printer_kind() : 7;
        count(1, query_que(1, 1, k1));
        if (r[0] == 0) {
            ++m_poll_successes;
            if (m_special_mode == kSpecialTouchLog && !feedback.load()) feedback.store(1);
        }
        if (k1 == 13) printer_poll();
        if (m_beams >= 2 && m_beams <= 4) {
            vorn::sleep_ms(20);
            int k2 = eth.m_job_started && m_beams < 4 ? printer_kind() : 7;
            count(2, query_que(2, 2, k2));
            if (k2 == 13) printer_poll();
        }
        if (m_beams == 4) {
            vorn::sleep_ms(20);
            count(3, query_que(3, 3, 7));
            vorn::sleep_ms(20);
            count(4, query_que(4, 4, 7));
        }
    }
    if (two) return r[0] + r[1];
    if (m_beams == 4) return r[0] + r[1] + r[2] + r[3];
    return r[0];
}

int Cengine::send_list_points(int head_type) {
    int h = head_type >= 2 && head_type <= 4 ? head_type : 1;
    int n = 0;
    // Index 2h - 2 is the head's total list, so the count covers all that build_send_lists
    // gathered rather than the page last collected; the progress lookups below run over the same
    // lists.
    for (const Cpline* pl : m_head_lists[static_cast<size_t>(2 * h - 2)]) n += pl->count();
    return n;
}

namespace {

// The polyline of a send list that holds point n: the first at which the running count of
// points passes n; the list size when n reaches the total.
int pline_of_point(const std::vector<Cpline*>& list, int n) {
    // With polylines of 4 and 3 points, n 3 gives 0, n 4 gives 1 and n 7 gives 2, which is the
    // list size, so the result must be checked before it is used as an index.
    int sum = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        sum += list[i]->count();
        if (sum > n) return static_cast<int>(i);
    }
    return static_cast<int>(list.size());
}

}  // namespace

int Cengine::progress_pline_head1(int n) { return pline_of_point(m_head_lists[0], n); }
int Cengine::progress_pline_head2(int n) { return pline_of_point(m_head_lists[2], n); }
int Cengine::progress_pline_head3(int n) { return pline_of_point(m_head_lists[4], n); }
int Cengine::progress_pline_head4(int n) { return pline_of_point(m_head_lists[6], n); }

int Cengine::progress_page_index(int n, int) {
    const std::vector<mpage>& t = m_page_tables[0];
    if (t.empty()) return -1;
    int found = static_cast<int>(t.size()) - 1;
    // Runs from the end so that the lowest index that fits wins; a page also owns an n equal to
    // its count. With points 100, 250 and 400, 100 gives 0, 180 gives 1 and 500 stays on the last
    // page, 2.
    for (int i = static_cast<int>(t.size()) - 1; i >= 0; --i)
        if (t[static_cast<size_t>(i)].points >= n) found = i;
    return found;
}

// The table-height map as CvornDoc methods: its check, its ".het" file, and its upload from and
// download to head 1 with a request/reply loop of its own on the machine link (link.* keeps the
// persistent TCP links and the link lock). The commands that call these are machine_commands.cpp.
#include "machine/height_map.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "machine/feedback.h"
#include "machine/link.h"
#include "machine/transfer.h"
#include "platform/binio.h"
#include "platform/files.h"
#include "platform/net.h"
#include "platform/text.h"
#include "platform/ticks.h"

HeightTiming g_height_timing;

namespace {

constexpr int kSliceMs = 20;  // longest single wait inside a deadline
// A TCP reply without its NUL is taken as whole once the machine has been quiet this long.
constexpr int kQuietMs = 20;
// Replies are read into a buffer of this size, at most one byte less, so they end in NUL.
constexpr size_t kHeightReplyBuffer = 1000;

int slice_left(uint32_t t0, uint32_t limit) {
    uint32_t used = vorn::ticks_ms() - t0;
    return used >= limit ? 0 : static_cast<int>(std::min<uint32_t>(limit - used, kSliceMs));
}

// Sends a request before the deadline: 0 sent, 1 error, 2 still blocked at the deadline.
int send_request(int s, bool tcp, const vorn::NetAddr& to, const std::string& d, uint32_t ms) {
    int sent = 0;
    return send_bytes(s, tcp, to, d, ms, &sent);
}

// Reads away the rest of a stream reply that did not fit the buffer, up to its NUL, so that the
// next reply starts in step.
void skip_rest(int s, uint32_t t0, uint32_t ms) {
    char scratch[256];
    while (!vorn::ticks_passed(t0, ms)) {
        if (!vorn::net_wait_readable(s, std::min(slice_left(t0, ms), kQuietMs))) return;
        int n = vorn::net_recv(s, scratch, sizeof scratch);
        if (n == vorn::kNetWouldBlock) continue;
        if (n <= 0 || std::memchr(scratch, '\0', static_cast<size_t>(n))) return;
    }
}

// Waits for one reply, its text up to the first NUL in *reply: 1 a reply, 0 none before the
// deadline, -1 a receive error. At most one byte less than the buffer is read, so a long reply
// is cut, never written past the buffer; a stream reply is whole at its NUL, at a full buffer,
// or once the machine goes quiet.
int recv_reply(int s, bool tcp, uint32_t ms, std::string* reply) {
    char buf[kHeightReplyBuffer];
    size_t got = 0;
    uint32_t t0 = vorn::ticks_ms();
    while (!vorn::ticks_passed(t0, ms)) {
        int wait = got > 0 ? std::min(slice_left(t0, ms), kQuietMs) : slice_left(t0, ms);
        if (!vorn::net_wait_readable(s, wait)) {
            if (got > 0) break;
            continue;
        }
        int n = tcp ? vorn::net_recv(s, buf + got, sizeof buf - 1 - got) : vorn::net_recv_from(s, buf, sizeof buf - 1, nullptr);
        if (n == vorn::kNetWouldBlock) continue;
        if (n == vorn::kNetError || (tcp && n == 0)) return -1;
        if (!tcp) {
            got = static_cast<size_t>(n);
            break;
        }
        got += static_cast<size_t>(n);
        if (std::memchr(buf, '\0', got)) break;
        if (got == sizeof buf - 1) {
            skip_rest(s, t0, ms);
            break;
        }
    }
    if (got == 0) return 0;
    buf[got] = '\0';
    reply->assign(buf, std::strlen(buf));
    return 1;
}

// The texts of the opening handshake, which the upload and the download word differently.
struct OpenTexts {
    const char* tag;
    const char* handshake;
    const char* bind_en;
    const char* bind_zh;
    const char* send_error_en;
    const char* send_timeout_en;
    const char* recv_timeout_en;
    const char* busy_zh;
    const char* no_match;
};

constexpr OpenTexts kUploadTexts = {
    "get height",
    "gpr(0)",
    "error 001: bind error,",
    "error 001: 绑定网卡端口失败",
    "error 002: test network (send) error!",
    "error 003: test network (send) time out! ",
    "error 005: test network (recv) time out! ",
    "机器正在加工或者暂停中,不能上传参数",
    "error 015: test network no match! 2018年5月以前的主板不能上传",
};
constexpr OpenTexts kDownloadTexts = {
    "set height",
    "spr(0)",
    "error 001: bind error, ",
    "error 001:绑定网卡端口失败",
    "error 002: test network (send) error! ",
    "error 003: test network (send) time out!",
    "error 005: test network (recv) time out!",
    "机器正在加工或者暂停中,不能设置参数",
    "error 015: test network no match! 2018年5月以前的主板不能设置",
};

// Holds the link and keeps the pollers away for a whole transfer, whichever way it ends. The
// lock is held from the handshake to the last point so that no poll comes between two
// requests; messages wait for its release (see HeldLink).
class TransferHold {
public:
    explicit TransferHold(Cengine& e) : m_e(e), m_busy(set_busy(e)), m_held(e) {}
    ~TransferHold() { m_e.m_link_busy = 0; }
    TransferHold(const TransferHold&) = delete;
    TransferHold& operator=(const TransferHold&) = delete;

private:
    // Set before the lock is taken: a poll already under way finishes, no new one starts.
    static int set_busy(Cengine& e) {
        e.m_link_busy = 1;
        return 1;
    }
    Cengine& m_e;
    int m_busy;
    HeldLink m_held;
};

void note(const std::string& en, const std::string& zh) { link_note(theEngine, en, zh); }

// Ends a transfer after a failure: a TCP link is closed (the next transfer connects again).
void close_height_link(CvornDoc& d) {
    if (d.m_height_sock < 0) return;
    if (d.m_height_tcp) theEngine.close_socket(d.m_height_sock);
    else vorn::net_close(d.m_height_sock);
    d.m_height_sock = -1;
}

// Ends a successful transfer: the UDP socket closes, a TCP link stays up for the next exchange.
void finish_height_link(CvornDoc& d) {
    if (!d.m_height_tcp && d.m_height_sock >= 0) vorn::net_close(d.m_height_sock);
    d.m_height_sock = -1;
}

// Opens the link to head 1 and makes the handshake: 0, or the error number after its message.
int open_height_link(CvornDoc& d, const OpenTexts& t) {
    Cengine& e = theEngine;
    d.m_height_sock = -1;
    d.m_height_tcp = e.link_is_tcp();
    if (e.head_address(0, &d.m_height_ip) != 0) {
        std::string addr = vorn::c_format("%d.%d.%d.%d", e.m_machine_ip[0], e.m_machine_ip[1], e.m_machine_ip[2],
                                          e.m_machine_ip[3]);
        note("machine IP error: " + addr, "机器IP地址错误: " + addr);
        return 1;
    }
    const vorn::NetAddr to{d.m_height_ip, kHeightPort};
    const std::string addr = vorn::ipv4_text(d.m_height_ip);
    auto socket_error = [&] {
        e.close_all_links();
        e.m_link_busy = 0;
        note("error 001: socket error, ", "error 001: 创建套接字失败");
        return 1;
    };
    int s = -1;
    if (d.m_height_tcp) {
        // Head 1's link when it is up, whichever port it went to; else one to the height port.
        s = e.link_socket({d.m_height_ip, e.m_port});
        if (s < 0) s = e.link_socket(to);
        if (s < 0) {
            int r = open_link(e, to, 0, t.tag, &s);
            if (r == -1) return socket_error();
            if (r != 0) return r;
        }
        e.m_sock = s;
    } else {
        s = vorn::net_socket(vorn::NetKind::udp);
        if (s < 0) return socket_error();
        if (vorn::net_bind(s, e.m_port) != 0) {
            vorn::net_close(s);
            note(t.bind_en, t.bind_zh);
            return 1;
        }
    }
    d.m_height_sock = s;

    const uint32_t deadline = d.m_height_tcp ? g_height_timing.tcp_open_ms : g_height_timing.udp_open_ms;
    const std::string hello(t.handshake, std::strlen(t.handshake) + 1);
    auto fail = [&](int result, const char* en, const char* zh) {
        close_height_link(d);
        note(en + addr, zh + addr);
        return result;
    };
    std::string reply;
    bool replied = false;
    for (int k = 0; k < kHeightTries && !replied; ++k) {
        drain_replies(s, d.m_height_tcp);
        int sr = send_request(s, d.m_height_tcp, to, hello, deadline);
        if (sr == 1) return fail(2, t.send_error_en, "error 002: 测试网线没通");
        if (sr == 2) return fail(3, t.send_timeout_en, "error 003: 测试网线没通");
        int rr = recv_reply(s, d.m_height_tcp, deadline, &reply);
        if (rr < 0) return fail(4, "error 004: test network (recv) error!", "error 004: 测试网线没通");
        replied = rr > 0;
    }
    if (!replied) return fail(5, t.recv_timeout_en, "error 005: 测试网线没通");
    if (reply == "ok") return 0;
    close_height_link(d);
    if (reply == "machine is busy") note("machine is busy! ", t.busy_zh);
    else note(t.no_match, t.no_match);
    return 15;
}

}  // namespace

void parse_height_values(std::string_view reply, int values[10]) {
    std::fill(values, values + 10, 0);
    size_t pos = 4;
    for (int k = 0; k < 10; ++k) {
        if (pos >= reply.size()) return;
        size_t digit = pos + (reply[pos] == '-' ? 1 : 0);
        if (digit >= reply.size() || reply[digit] < '0' || reply[digit] > '9') {
            values[0] = 0;
            return;
        }
        int v = 0;
        auto [end, ec] = std::from_chars(reply.data() + pos, reply.data() + reply.size(), v);
        if (ec != std::errc()) {  // beyond the int range
            values[0] = 0;
            return;
        }
        values[k] = v;
        pos = static_cast<size_t>(end - reply.data());
        if (pos >= reply.size() || reply[pos] == ')') return;
        ++pos;  // the single separator
    }
}

int check_height_map(int rows, int cols, const double* grid, const char** en, const char** zh) {
    if (!height_size_ok(rows, cols)) {
        *en = "param error!";
        *zh = " 参数有错误";
        return 1;
    }
    // The extremes start from the first point: fixed starting values would hide a table that
    // lies wholly below or above them.
    double lo = grid[0], hi = grid[0];
    for (int i = 0; i <= rows; ++i) {
        for (int j = 0; j <= cols; ++j) {
            double h = grid[height_index(i, j)];
            if (!std::isfinite(h)) {  // its comparisons are all false: it would pass as a number
                *en = "height error2! ";
                *zh = "台面数据有错误,误差太大";
                return 2;
            }
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
    }
    const double spread = std::fabs(hi - lo);
    if (spread < kHeightMinSpread) {
        *en = "height error1! ";
        *zh = "台面数据有错误,没测台面";
        return 1;
    }
    if (spread > kHeightMaxSpread) {
        *en = "height error2! ";
        *zh = "台面数据有错误,误差太大";
        return 2;
    }
    return 0;
}

int CvornDoc::ValidateHeightMap() {
    const char* en = "";
    const char* zh = "";
    int r = check_height_map(m_height_rows, m_height_cols, m_height.data(), &en, &zh);
    if (r == 0) return 0;
    if (!height_size_ok(m_height_rows, m_height_cols)) m_height_rows = 0;  // a map of a bad size is dropped
    note(en, zh);
    return r;
}

int CvornDoc::LoadHeightMap(const std::string& path) {
    // The file is read into a candidate; only a whole and valid one replaces the map.
    std::string bytes;
    vorn::ReadResult rr = vorn::read_file(path, &bytes, 2 * kHeightFileSize);
    if (rr != vorn::ReadResult::ok || bytes.size() < kHeightFileSize) {
        theEngine.message("open file failed", "打开文件失败");
        return 1;
    }
    vorn::ByteReader cur(bytes);
    int32_t rows = 0, cols = 0;
    std::vector<double> grid(kHeightGridPoints);
    if (!cur.skip(4) || !cur.i32(&rows) || !cur.i32(&cols) ||
        !cur.f64(grid.data(), static_cast<int>(kHeightGridPoints))) {
        theEngine.message("open file failed", "打开文件失败");
        return 1;
    }
    const char* en = "";
    const char* zh = "";
    if (check_height_map(rows, cols, grid.data(), &en, &zh) != 0) {
        theEngine.message(en, zh);
        return 1;
    }
    m_height = std::move(grid);
    m_height_rows = rows;
    m_height_cols = cols;
    theEngine.message(vorn::c_format("read: \n X %d  \n Y %d", rows, cols).c_str(),
                      vorn::c_format("读出: \n X行数 %d  \n Y行数 %d", rows, cols).c_str());
    return 0;
}

int CvornDoc::SaveHeightMap(const std::string& path) {
    if (ValidateHeightMap() != 0) return 1;
    vorn::ByteWriter w;
    w.i32(1);
    w.i32(m_height_rows);
    w.i32(m_height_cols);
    w.f64(m_height.data(), static_cast<int>(kHeightGridPoints));
    if (!vorn::write_file_atomic(path, w.data())) {
        theEngine.message(("save file failed: " + path).c_str(), ("保存文件失败: " + path).c_str());
        return 2;
    }
    return 0;
}

int CvornDoc::ReceiveHeightReply(int accept_any) {
    const vorn::NetAddr to{m_height_ip, kHeightPort};
    const std::string request = m_height_request + std::string(1, '\0');
    const uint32_t ms = g_height_timing.reply_ms;
    auto fail = [&](int result, const char* en, const char* zh) {
        close_height_link(*this);
        note(en, zh);
        return result;
    };
    for (int k = 0; k < kHeightTries; ++k) {
        drain_replies(m_height_sock, m_height_tcp);
        int sr = send_request(m_height_sock, m_height_tcp, to, request, ms);
        if (sr == 1) return fail(6, "error 006: send graph error", "error 006: send graph error");
        if (sr == 2) return fail(7, "error 007: send graph time out!", "error 007: send graph time out!");
        int rr = recv_reply(m_height_sock, m_height_tcp, ms, &m_height_reply);
        if (rr < 0) return fail(8, "error 008: recv graph error", "error 008: recv graph error");
        if (rr == 0) continue;
        if (accept_any || m_height_reply == "ok") return 0;
        return fail(10, "error 010: check graph error!", "error 010: 反馈错误,请查看机器提示信息");
    }
    return fail(9, "error 009: recv graph time out! ", "error 009: 数据丢失, 反馈超时");
}

int CvornDoc::UploadHeightMap() {
    TransferHold hold(theEngine);
    if (int r = open_height_link(*this, kUploadTexts); r != 0) return r;
    auto refuse = [&](const char* en, const char* zh) {
        close_height_link(*this);
        note(en, zh);
        return 1;
    };
    m_height_request = "ghs";
    if (ReceiveHeightReply(1) != 0) return 1;
    parse_height_values(m_height_reply, m_height_values);
    const int* v = m_height_values;
    // A grid step of 0 or less says nothing of the grid; it is refused before dividing by it.
    if (v[2] <= 0 || v[3] <= 0) return refuse("machine param error! ", "机器那边参数有错误");
    const int rows = v[0] / v[2], cols = v[1] / v[3];
    if (v[4] == 0 || !height_size_ok(rows, cols)) return refuse("machine param error! ", "机器那边参数有错误");
    // The points go into a candidate: an interrupted upload leaves the map as it was.
    std::vector<double> grid = m_height;
    for (int i = 0; i <= rows; ++i) {
        for (int j = 0; j <= cols; ++j) {
            m_height_request = vorn::c_format("ght(%d,%d)", i, j);
            if (ReceiveHeightReply(1) != 0) return 1;
            parse_height_values(m_height_reply, m_height_values);
            if (v[0] != i || v[1] != j) return refuse("fbk param error! ", "反馈有错误");
            grid[height_index(i, j)] = v[2] * 0.01;
        }
    }
    m_height = std::move(grid);
    m_height_rows = rows;
    m_height_cols = cols;
    note(vorn::c_format("get: \n X %d  \n Y %d", rows, cols), vorn::c_format("获取: \n X行数 %d  \n Y行数 %d", rows, cols));
    finish_height_link(*this);
    return 0;
}

int CvornDoc::DownloadHeightMap() {
    TransferHold hold(theEngine);
    if (int r = open_height_link(*this, kDownloadTexts); r != 0) return r;
    if (ValidateHeightMap() != 0) {
        close_height_link(*this);
        return 1;
    }
    for (int i = 0; i <= m_height_rows; ++i) {
        for (int j = 0; j <= m_height_cols; ++j) {
            m_height_request = vorn::c_format("sht(%d,%d,%.0f)", i, j, m_height[height_index(i, j)] * 100);
            if (ReceiveHeightReply(0) != 0) return 1;
        }
    }
    note(vorn::c_format("set: \n X %d  \n Y %d", m_height_rows, m_height_cols),
         vorn::c_format("设置: \n X行数 %d  \n Y行数 %d", m_height_rows, m_height_cols));
    finish_height_link(*this);
    return 0;
}

// The table-height map as CvornDoc methods: its check, its ".het" file, and its upload from and
// download to head 1 with a request/reply loop of its own on the machine link (link.* keeps the
// persistent TCP links and the link lock). The commands that call these are machine_commands.cpp.
#include <cmath>
#include <vector>

#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "machine/height_map.h"
#include "machine/link.h"
#include "machine/link_exchange.h"
#include "machine/transfer.h"
#include "platform/binio.h"
#include "platform/files.h"
#include "platform/net.h"
#include "platform/text.h"

namespace {

constexpr HandshakeTexts kUploadTexts = {
    "gpr(0)",
    {
        "error 002: test network (send) error!", "error 002: 测试网线没通",
        "error 003: test network (send) time out! ", "error 003: 测试网线没通",
        "error 004: test network (recv) error!", "error 004: 测试网线没通",
        "error 005: test network (recv) time out! ", "error 005: 测试网线没通",
    },
    "machine is busy! it is cutting or paused, nothing can be uploaded", "机器正在加工或者暂停中,不能上传参数",
    "error 015: test network no match! boards older than May 2018 cannot upload",
    "error 015: test network no match! 2018年5月以前的主板不能上传",
    true,
};
constexpr HandshakeTexts kDownloadTexts = {
    "spr(0)",
    {
        "error 002: test network (send) error! ", "error 002: 测试网线没通",
        "error 003: test network (send) time out!", "error 003: 测试网线没通",
        "error 004: test network (recv) error!", "error 004: 测试网线没通",
        "error 005: test network (recv) time out!", "error 005: 测试网线没通",
    },
    "machine is busy! it is cutting or paused, nothing can be set", "机器正在加工或者暂停中,不能设置参数",
    "error 015: test network no match! boards older than May 2018 cannot be set",
    "error 015: test network no match! 2018年5月以前的主板不能设置",
    true,
};
constexpr NetTexts kHeightRequestTexts = {
    "error 006: send graph error",      "error 006: send graph error",
    "error 007: send graph time out!",  "error 007: send graph time out!",
    "error 008: recv graph error",      "error 008: recv graph error",
    "error 009: recv graph time out! ", "error 009: 数据丢失, 反馈超时",
};

void note(const std::string& en, const std::string& zh) { link_note(theEngine, en, zh); }

ExchangeLink height_link(const CvornDoc& d) {
    ExchangeLink l;
    l.sock = d.m_height_sock;
    l.tcp = d.m_height_tcp;
    l.to = {d.m_height_ip, kHeightPort};
    return l;
}

void keep_link(CvornDoc& d, const ExchangeLink& l) {
    d.m_height_sock = l.sock;
    d.m_height_tcp = l.tcp;
    d.m_height_ip = l.to.ip;
}

// Ends a transfer after a failure: a TCP link is closed (the next transfer connects again).
void close_height_link(CvornDoc& d) {
    ExchangeLink l = height_link(d);
    close_exchange_link(theEngine, &l);
    keep_link(d, l);
}

// Ends a successful transfer: the UDP socket closes, a TCP link stays up for the next exchange.
void finish_height_link(CvornDoc& d) {
    if (!d.m_height_tcp && d.m_height_sock >= 0) vorn::net_close(d.m_height_sock);
    d.m_height_sock = -1;
}

// Opens the link to head 1 and makes the handshake: 0, or the error number after its message.
int open_height_link(CvornDoc& d, const char* tag, const char* bind_en, const char* bind_zh,
                     const HandshakeTexts& t) {
    Cengine& e = theEngine;
    LinkOpening o;
    // Head 1's link when it is up, whichever port it went to; else one to the height port.
    o.tcp_port = kHeightPort;
    o.udp_bind_port = e.m_port;
    o.udp_peer_port = kHeightPort;
    o.tag = tag;
    o.bind_en = bind_en;
    o.bind_zh = bind_zh;
    ExchangeLink l;
    int r = open_exchange_link(e, &l, o);
    keep_link(d, l);
    if (r != 0) return r < 0 ? 1 : r;
    const uint32_t deadline = l.tcp ? g_height_timing.tcp_open_ms : g_height_timing.udp_open_ms;
    r = exchange_handshake(e, &l, t, deadline, kHeightTries);
    keep_link(d, l);
    return r;
}

}  // namespace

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
    ExchangeLink l = height_link(*this);
    int r = exchange_request(theEngine, &l, m_height_request, g_height_timing.reply_ms, kHeightTries,
                             kHeightRequestTexts, &m_height_reply);
    keep_link(*this, l);
    if (r != 0) return r;
    if (accept_any || m_height_reply == "ok") return 0;
    close_height_link(*this);
    note("error 010: check graph error!", "error 010: 反馈错误,请查看机器提示信息");
    return 10;
}

int CvornDoc::UploadHeightMap() {
    TransferHold hold(theEngine);
    if (int r = open_height_link(*this, "get height", "error 001: bind error,", "error 001: 绑定网卡端口失败", kUploadTexts); r != 0) return r;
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
    if (int r = open_height_link(*this, "set height", "error 001: bind error, ", "error 001:绑定网卡端口失败", kDownloadTexts); r != 0) return r;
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

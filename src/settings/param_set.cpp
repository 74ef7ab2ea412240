// The parameter set's file, work-size copy and block exchange with head 1: a handshake, the
// numbered blocks one request at a time, and "spr(999)" at the end of a set. Every run holds
// the machine link from start to end and closes it, the persistent TCP link too.
#include "settings/param_set.h"

#include <algorithm>

#include "engine/engine.h"
#include "platform/files.h"
#include "platform/text.h"

ParamTiming g_param_timing;

namespace {

// The texts are matched by place: the request, the four network failures as English and Chinese
// pairs, the busy pair, then the pair for a board that is too old. kGetTexts keeps the same order.
constexpr HandshakeTexts kSetTexts = {
    "spr(0)",
    {
        "error 002: test network (send) error! ", "error 002: 测试网线没通",
        "error 003: test network (send) time out!", "error 003: 测试网线没通",
        "error 004: test network (recv) error!", "error 004: 测试网线没通",
        "error 005: test network (recv) time out!", "error 005: 测试网线没通",
    },
    "machine is busy! it is cutting or paused, the parameters cannot be set", "机器正在加工或者暂停中,不能设置参数",
    "error 015: test network no match! machine is too old: boards older than May 2018 cannot set parameters",
    "2018年5月以前的主板不能设置参数",
};
constexpr HandshakeTexts kGetTexts = {
    "gpr(0)",
    {
        "error 002: test network (send) error!", "error 002: 测试网线没通",
        "error 003: test network (send) time out!", "error 003: 测试网线没通",
        "error 004: test network (recv) error!", "error 004: 测试网线没通",
        "error 005: test network (recv) time out!", "error 005: 测试网线没通",
    },
    "machine is busy! it is cutting or paused, the parameters cannot be uploaded", "机器正在加工或者暂停中,不能上传参数",
    "error 015: test network no match! machine is too old: boards older than May 2018 cannot upload parameters",
    "error 015: 2018年5月以前的主板不能上传参数",
};
constexpr NetTexts kBlockTexts = {
    "error 006: send graph error",     "error 006: send graph error",
    "error 007: send graph time out!", "error 007: send graph time out!",
    "error 008: recv graph error",     "error 008: recv graph error",
    "error 009: recv graph time out!", "error 009: 数据丢失, 反馈超时",
};

void note(const std::string& en, const std::string& zh) { link_note(theEngine, en, zh); }

}  // namespace

// m_params is touched only after the read has succeeded, so after a return of 1 it still holds
// what it held before.
int ParamSet::ReadParFile(const std::string& path) {
    std::string bytes;
    vorn::ReadResult r = vorn::read_file_start(path, &bytes, kParFileSize);
    if (r == vorn::ReadResult::not_regular) {
        theEngine.message(vorn::not_regular_text(path, false).c_str(), vorn::not_regular_text(path, true).c_str());
        return 1;
    }
    if (r != vorn::ReadResult::ok) {
        theEngine.message(("open file failed: " + path).c_str(), ("打开文件失败: " + path).c_str());
        return 1;
    }
    read_par_bytes(bytes, &m_params);
    return 0;
}

int ParamSet::WriteParFile(const std::string& path) {
    // std::min only lowers: a record of version 3 becomes 2 for a version 2 board, while a record
    // of version 1 stays 1. The change is made in m_params itself and remains even when the write
    // fails.
    m_params.ints[1] = std::min(m_params.ints[1], ParamSetVersion());
    if (!vorn::write_file_atomic(path, par_bytes(m_params))) {
        theEngine.message(("save file failed: " + path).c_str(), ("保存文件失败: " + path).c_str());
        return 1;
    }
    return 0;
}

int ParamSet::UpdateWorkArea() {
    Cengine& e = theEngine;
    // A work size this small was never read from a controller.
    constexpr int kLeastWorkSize = 40;
    const int x = m_params.ints[26], y = m_params.ints[27];
    // One side at 40 or less refuses both, before a setting is touched; 41 by 41 is accepted.
    if (x <= kLeastWorkSize || y <= kLeastWorkSize) {
        e.message("please [get from machine]", "先点 [get机器到电脑] 获取机器参数");
        return 1;
    }
    e.m_work_x = x;
    e.m_work_y = y;
    e.save_params(0);
    e.message(" succeed", "更新成功");
    return 0;
}

int ParamSet::ParamSetVersion() const { return param_set_version(theEngine.m_board_date); }

int ParamSet::open_link(bool set) {
    Cengine& e = theEngine;
    LinkOpening o;
    o.tcp_port = e.m_port;
    o.udp_bind_port = kMachineUdpPort;
    o.bind_en = set ? "error 001: bind error, 绑定网卡失败" : "error 001: bind error,";
    o.bind_zh = set ? "error 001: bind error, 绑定网卡失败" : "error 001: 绑定网卡失败";
    o.connect_en = "error 001: connect error,\n\nplease try again after 120 seconds ";
    o.connect_zh = "error 001: connect error,建立连接失败reg,\n\n两分钟后再试一下";
    int r = open_exchange_link(e, &m_link, o);
    // Failures of opening are folded into two codes, -1 for a negative result and 1 for the
    // others. The handshake's codes pass through unchanged.
    if (r != 0) return r < 0 ? -1 : 1;
    return exchange_handshake(e, &m_link, set ? kSetTexts : kGetTexts, g_param_timing.handshake_ms, kParamTries);
}

// Sends m_command, which the caller must set first, and leaves the answer in m_reply. accept_any
// is for the gets, whose replies carry values instead of "ok". SetToMachine passes false, so a
// reply other than "ok" closes the link and returns 10.
int ParamSet::SendAndWaitOk(bool accept_any) {
    Cengine& e = theEngine;
    if (int r = exchange_request(e, &m_link, m_command, g_param_timing.block_ms, kParamTries, kBlockTexts, &m_reply);
        r != 0)
        return r;
    if (accept_any || m_reply == "ok") return 0;
    close_exchange_link(e, &m_link);
    note("error 010: check graph error!", "error 010: 反馈错误,请查看机器提示信息");
    return 10;
}

int ParamSet::SetToMachine() {
    // A set with no work size was never read from a controller (a get that failed leaves it so):
    // sending it would write zeros over the controller's own values.
    if (m_params.ints[26] == 0 && m_params.ints[27] == 0) {
        theEngine.message("please [get from machine]", "先点 [get机器到电脑] 获取机器参数");
        return 1;
    }
    const int version = ParamSetVersion();
    // Blocks 18 and 19 need version 2 and block 20 needs version 3; an older board gets 17 blocks.
    const int last = version >= 3 ? 20 : version == 2 ? 19 : 17;
    // Every block is written before the first goes: a value the controller cannot take stops
    // the set before the controller holds half of it.
    std::string blocks[21];
    // The array has 21 entries so that the block number is the index; entry 0 stays unused. The
    // hold and the link come only after this loop, so a refused value leaves nothing to close.
    for (int n = 1; n <= last; ++n) {
        blocks[n] = block_text(m_params, n);
        if (blocks[n].empty()) {
            theEngine.message("param error! ", "参数有错误");
            return 1;
        }
    }
    TransferHold hold(theEngine);
    if (int r = open_link(true); r != 0) return r;
    // Block n + 1 leaves only after the "ok" for block n. When one fails, the return comes before
    // "spr(999)", so the controller does not receive the end of the set.
    for (int n = 1; n <= last; ++n) {
        m_command = blocks[n];
        if (SendAndWaitOk(false) != 0) return 1;
    }
    m_command = "spr(999)";
    if (SendAndWaitOk(false) != 0) return 1;
    close_exchange_link(theEngine, &m_link);
    return 0;
}

int ParamSet::GetFromMachine() {
    const int version = ParamSetVersion();
    TransferHold hold(theEngine);
    if (int r = open_link(false); r != 0) return r;
    struct Run {
        int first, last;
    };
    // A last of 0 lies below first, so the loop of that run does not start. Version 1 asks for
    // blocks 1 to 17, version 2 adds 18 and 19, and version 3 or higher adds 20.
    const Run runs[3] = {{1, 17}, {18, version >= 2 ? 19 : 0}, {20, version >= 3 ? 20 : 0}};
    for (const Run& run : runs) {
        for (int n = run.first; n <= run.last; ++n) {
            // Replies are parsed into m_params as they arrive, with no copy kept aside: when a
            // later request fails, the blocks taken before it stay in the record.
            m_command = vorn::c_format("gpr(%d)", n);
            if (SendAndWaitOk(true) != 0) return 1;
            if (parse_block_reply(m_reply, n, &m_params, m_values) != 0) {
                note("param error! ", "参数有错误");
                break;
            }
        }
    }
    close_exchange_link(theEngine, &m_link);
    return 0;
}

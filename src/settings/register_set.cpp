// The register editor's work: the "greg" and "sreg" exchanges on head 1's link, the set rule,
// the ".dreg" file, the two lists, the comparison and the overwrite. The editor speaks Chinese
// only, as does every message here.
#include "settings/register_set.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "platform/binio.h"
#include "platform/files.h"
#include "platform/text.h"

// Reads and writes numbered controller values over a short-lived link and keeps two arrays of
// them, one for the controller and one for a file, both indexed by register number. Typed text is
// turned into a raw integer and checked before a link is opened. An operation then takes a
// TransferHold, connects, exchanges one request per register and closes. Successful exchanges
// update the controller array, from which the list, comparison and overwrite texts are built, so
// those are as fresh as the last read. The number kRegNone marks an entry without a value in both
// arrays.
RegisterTiming g_register_timing;

namespace {

constexpr NetTexts kRegisterTexts = {
    "error 006: send string error",     "error 006: send string error",
    "error 007: send string time out!", "error 007: send string time out!",
    "error 008: recv string error",     "error 008: recv string error",
    "error 009: recv string time out!", "error 009: 数据丢失, 反馈超时",
};

// Registers of category 0 that may hold a negative value.
constexpr int kNegativeAllowed[] = {238, 265, 266, 275, 277, 292, 293, 348, 349, 352, 395, 746, 749, 751,
                                    823, 824, 849, 850, 859, 860, 861, 862, 920, 921, 1140, 1141, 1142};

void say(const std::string& zh) { link_note(theEngine, zh, zh); }

bool starts(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// Kind 0 marks a register without a description; n indexes the table directly, so it must already
// be in range.
bool described(int n) { return register_table()[static_cast<size_t>(n)].kind != 0; }

// Digits, points and minus signs are all a value may hold.
bool number_chars(const std::string& t) {
    // This checks characters, not shape: "1-2" passes here and is left to the number parsers.
    return std::all_of(t.begin(), t.end(), [](char c) { return c == '.' || c == '-' || (c >= '0' && c <= '9'); });
}

// A decimal text cut at two places, in hundredths: "0.29" is 29, "12.345" is 1234. False when
// the text is not one number or the value is beyond the int range.
bool hundredths(const std::string& t, long long* out) {
    // Working on the digits avoids binary rounding: 0.29 * 100 as a double is just under 29 and
    // would truncate to 28.
    size_t k = 0;
    bool negative = false;
    if (k < t.size() && t[k] == '-') negative = true, ++k;
    long long v = 0;
    // places is -1 until the point is met, then counts the decimals taken, up to 2.
    int digits = 0, places = -1;
    for (; k < t.size(); ++k) {
        if (t[k] == '.') {
            if (places >= 0) return false;
            places = 0;
            continue;
        }
        if (t[k] < '0' || t[k] > '9') return false;
        ++digits;
        // Further decimals are still checked as digits but no longer change the value, so "12.345"
        // stops at 1234 while "12.3x" is refused.
        if (places >= 2) continue;
        if (places >= 0) ++places;
        v = v * 10 + (t[k] - '0');
        // Checked after each digit, so the next multiplication by ten and the padding below cannot
        // overflow a long long.
        if (v > 100LL * INT32_MAX) return false;
    }
    // Refuses "", "-" and ".", which pass the loop without a digit.
    if (digits == 0) return false;
    // Pads to two decimals: "7" goes from 7 to 700, "1.5" from 15 to 150.
    for (int p = std::max(places, 0); p < 2; ++p) v *= 10;
    *out = negative ? -v : v;
    return *out >= INT32_MIN && *out <= INT32_MAX;
}

}  // namespace

const std::vector<std::string>& register_filters() {
    // The position of an item is the filter number list_text tests: 0 shows all, 1 to 4 equal the
    // category, and 5 stands for category 0. Reordering the items would change what each one
    // selects.
    static const std::vector<std::string> items = {"显示全部参数",     "只显示速度相关参数", "只显示加减速",
                                                   "只显示刀具偏移",   "只显示延伸(过切)",   "其他没分类的参数"};
    return items;
}

int take_register_number(const std::string& text, int* n) {
    int v = 0;
    if (!vorn::parse_int(text, &v)) {
        say(text + "\n\n不是数字");
        return 1;
    }
    // Accepted numbers run from 10 to 1999, which lets callers index the table and the value
    // arrays without another check. *n stays untouched on refusal.
    if (v < kRegFirstQuery) {
        say("寄存器编号太小");
        return 1;
    }
    if (v >= kRegCount) {
        say("寄存器编号太大");
        return 1;
    }
    *n = v;
    return 0;
}

int take_register_value(const std::string& text, int kind, int* raw) {
    if (text.empty()) {
        say("没填数字");
        return 1;
    }
    // Both texts come out as kRegNone, the first for an integer register and the second for a
    // decimal one. Stored, that number would read as "no value".
    if (text == "-198338" || text == "-1983.38") {
        say(text + "\n\n无效数字");
        return 1;
    }
    double v = 0;
    // The character test comes first so that forms such as "1e3" are refused whatever the parser
    // accepts.
    if (!number_chars(text) || !vorn::parse_double(text, &v)) {
        say(text + "\n\n不是数字");
        return 1;
    }
    long long r = 0;
    if (kind == 2) {
        if (!hundredths(text, &r)) {
            say(text + "\n\n无效数字");
            return 1;
        }
    } else {
        // Keeps the conversion to int in range, since casting a larger double would be undefined.
        if (std::fabs(v) >= 2147483648.0) {
            say(text + "\n\n无效数字");
            return 1;
        }
        // Decimals of an integer register are dropped toward zero: "2.9" gives 2 and "-2.9" gives
        // -2.
        r = static_cast<long long>(std::trunc(v));
    }
    *raw = static_cast<int>(r);
    return 0;
}

// Both arrays have their full size from the start, with every entry marked as having no value, so
// any register number below kRegCount is a valid index.
RegisterSet::RegisterSet() : m_machine(kRegCount, kRegNone), m_file(kRegCount, kRegNone) {}

int RegisterSet::Connect() {
    Cengine& e = theEngine;
    LinkOpening o;
    o.tcp_port = e.m_port;
    o.udp_bind_port = kMachineUdpPort;
    o.bind_en = "error 001: bind error,";
    o.bind_zh = "error 001: 绑定网卡失败";
    o.connect_en = "error 001: connect error,\n\nplease try again after 120 seconds ";
    o.connect_zh = "error 001: connect error,建立连接失败reg,\n\n两分钟后再试一下";
    int r = open_exchange_link(e, &m_link, o);
    return r < 0 ? -1 : r != 0 ? 1 : 0;
}

void RegisterSet::Close() { close_exchange_link(theEngine, &m_link); }

int RegisterSet::SendCommand(const std::string& c) {
    return exchange_request(theEngine, &m_link, c, g_register_timing.reply_ms, kRegisterTries, kRegisterTexts, &m_reply);
}

// A value is stored only when the reply names the requested register; otherwise the earlier entry
// stays. The sign of the result matters to GetAllRegisters, which goes on after 1 and stops at a
// negative one.
int RegisterSet::GetRegister(int n) {
    if (SendCommand(vorn::c_format("greg(%d)", n)) != 0) return -1;
    if (starts(m_reply, "reg(")) {
        // A reply without the register's number and value says nothing of it.
        if (parse_reply_values(m_reply, m_values) < 2 || m_values[0] != n) return 1;
        m_machine[static_cast<size_t>(n)] = m_values[1];
        return 0;
    }
    if (starts(m_reply, "get ")) return 1;
    if (starts(m_reply, "bad ")) return -2;
    return -9;
}

// An undescribed register is refused whatever the value. Categories 3 and 4 take either sign,
// categories 1 and 2 take no negative value, and category 0 takes one only for the registers in
// kNegativeAllowed.
int RegisterSet::CheckSetAllowed(int n, int raw) {
    const RegRow& r = register_table()[static_cast<size_t>(n)];
    if (r.kind == 0) {
        say(vorn::c_format("寄存器[%d]还没开放设置权限", n));
        return -1;
    }
    if (r.category == 3 || r.category == 4 || raw >= 0) return 0;
    if (r.category == 0 && std::find(std::begin(kNegativeAllowed), std::end(kNegativeAllowed), n) !=
                               std::end(kNegativeAllowed))
        return 0;
    say(vorn::c_format("寄存器[%d]不能设置负数 %d", n, raw));
    return -2;
}

int RegisterSet::SetRegister(int n, int raw) {
    if (int r = CheckSetAllowed(n, raw); r != 0) return r;
    if (SendCommand(vorn::c_format("sreg(%d,%d)", n, raw)) != 0) return 1;
    if (starts(m_reply, "reg(")) {
        // Records the value that was sent; the number in the reply is not read back.
        m_machine[static_cast<size_t>(n)] = raw;
        return 0;
    }
    say(vorn::gbk_to_utf8(m_reply));
    return 2;
}

int RegisterSet::Query(const std::string& number_text) {
    int n = 0;
    if (take_register_number(number_text, &n) != 0) return 1;
    TransferHold hold(theEngine);
    if (Connect() != 0) return 1;
    const int r = GetRegister(n);
    Close();
    // m_reply holds GBK bytes as received, while messages are UTF-8.
    const std::string reply = vorn::gbk_to_utf8(m_reply);
    if (r == 0) {
        m_value_text = value_text(n, m_machine[static_cast<size_t>(n)]);
        m_note = register_table()[static_cast<size_t>(n)].desc;
        return 0;
    }
    if (r == -2) say(vorn::printable(reply) + "\n\n主板程序太老,请升级到6240911以后的程序");
    else if (r == -9 || r == 1) say(reply);
    return 1;
}

int RegisterSet::OnSetOne(const std::string& number_text) {
    int n = 0, raw = 0;
    if (take_register_number(number_text, &n) != 0) return 1;
    const RegRow& row = register_table()[static_cast<size_t>(n)];
    if (take_register_value(m_value_text, row.kind, &raw) != 0) return 1;
    // SetRegister makes the same check, but doing it here refuses a bad value before a link is
    // opened.
    if (CheckSetAllowed(n, raw) != 0) return 1;
    TransferHold hold(theEngine);
    if (Connect() != 0) return 1;
    const int r = SetRegister(n, raw);
    if (r == 0) {
        ShowMachineList();
        // What the controller makes of this is its own; its reply is not looked at.
        if (SendCommand("sreg(9,1)") != 0) return 0;
    }
    Close();
    return r == 0 ? 0 : 1;
}

int RegisterSet::GetAllRegisters() {
    TransferHold hold(theEngine);
    if (Connect() != 0) return 1;
    bool done = true;
    for (int n = kRegFirstListed; n < kRegCount && done; ++n) {
        if (!described(n)) continue;
        const int r = GetRegister(n);
        // Result 1 means the controller gave no value for this register, which does not end the
        // run. Its entry keeps what it held before.
        if (r >= 0) continue;
        done = false;
        if (r == -2) say(vorn::gbk_to_utf8(m_reply) + "\n\n主板程序太老,请升级到6240909以后的程序");
        else if (r == -9) say(vorn::gbk_to_utf8(m_reply));
    }
    Close();
    if (!done) return 1;
    ShowMachineList();
    return 0;
}

std::string RegisterSet::value_text(int n, int raw) const {
    if (raw == kRegNone) return "空";
    // Raw 1234 shows as "12.34" and raw -5 as "-0.05".
    if (register_table()[static_cast<size_t>(n)].kind == 2) return vorn::c_format("%.2f", raw * 0.01);
    return std::to_string(raw);
}

// The gap depends on the raw number, not on the printed text: raw 42 gets 7 spaces, or 6 in the
// file list, and a negative raw value gets 8. With 2 as the smallest gap, spaces_less must not
// exceed 2, or the count would turn negative and become a huge size.
std::string RegisterSet::list_line(int n, int raw, int spaces_less) const {
    std::string line = vorn::c_format("[%d]=", n) + value_text(n, raw);
    const std::string& desc = register_table()[static_cast<size_t>(n)].desc;
    if (!desc.empty()) {
        // The wider the value, the fewer spaces, so that short values line their notes up.
        int spaces = raw < 10 ? 8 : raw < 100 ? 7 : raw < 1000 ? 6 : raw < 10000 ? 5 : raw < 100000 ? 4
                     : raw < 1000000 ? 3 : 2;
        line += std::string(static_cast<size_t>(spaces - spaces_less), ' ') + "//" + desc;
    }
    return line + "\r\n";
}

std::string RegisterSet::list_text(const std::vector<int>& values, int filter, int spaces_less) const {
    std::string text;
    for (int n = kRegFirstListed; n < kRegCount; ++n) {
        const RegRow& r = register_table()[static_cast<size_t>(n)];
        if (r.kind == 0) continue;
        if (filter == 5 && r.category != 0) continue;
        if (filter >= 1 && filter <= 4 && r.category != filter) continue;
        text += list_line(n, values[static_cast<size_t>(n)], spaces_less);
    }
    return text;
}

void RegisterSet::ShowMachineList() { m_machine_list = list_text(m_machine, m_machine_filter, 0); }

void RegisterSet::ShowFileList() { m_file_list = list_text(m_file, m_file_filter, 1); }

// Both header numbers are checked before m_file is touched, so a refused file leaves the earlier
// values in place. The list text is not rebuilt here; ShowFileList does that.
int RegisterSet::LoadDregFile(const std::string& path) {
    std::string bytes;
    vorn::ReadResult r = vorn::read_file_start(path, &bytes, kDregFileSize);
    if (r == vorn::ReadResult::not_regular)
        link_note(theEngine, vorn::not_regular_text(path, false), vorn::not_regular_text(path, true));
    if (r != vorn::ReadResult::ok) return 1;
    vorn::ByteReader cur(bytes);
    int32_t version = 0, count = 0;
    if (!cur.i32(&version) || version != 1) {
        say("ver != 1");
        return 2;
    }
    // A negative count is as far off as one past the table.
    if (!cur.i32(&count) || count < 0 || count > kRegCount) {
        say("regcount > 2000");
        return 2;
    }
    // Registers beyond the count, or beyond the end of a short file, keep the values they had
    // before the load.
    for (int n = 0; n < count; ++n) {
        int32_t v = 0;
        if (!cur.i32(&v)) break;  // no more values than the file holds
        m_file[static_cast<size_t>(n)] = v;
    }
    return 0;
}

// Writes the controller's values, not those last loaded from a file: version 1, the count 2000,
// then 2000 integers, 8008 bytes in all. Unread registers are stored as kRegNone, which
// WriteFileToMachine skips after a later load.
int RegisterSet::SaveDregFile(const std::string& path) {
    vorn::ByteWriter w;
    w.i32(1);
    w.i32(kRegCount);
    w.i32(m_machine.data(), kRegCount);
    if (!vorn::write_file_atomic(path, w.data())) {
        say("保存寄存器文件失败 \"" + path + "\"");
        return 1;
    }
    return 0;
}

int RegisterSet::CompareFileWithMachine() {
    // Set first, so this text remains as the result whenever the method returns early.
    m_result = "没法比较当前机器的参数和文件里面的参数";
    if (GetAllRegisters() != 0) return 1;
    // Whether values were read is a question of the values, not of what the filters show.
    auto any_value = [](const std::vector<int>& v) {
        for (int n = kRegFirstListed; n < kRegCount; ++n)
            if (described(n) && v[static_cast<size_t>(n)] != kRegNone) return true;
        return false;
    };
    if (!any_value(m_machine)) {
        say("请先从机器调出要比较的参数");
        return 1;
    }
    if (!any_value(m_file)) {
        say("请先从文件读出要比较的参数");
        return 1;
    }
    std::string text;
    for (int n = kRegFirstListed; n < kRegCount; ++n) {
        const int fv = m_file[static_cast<size_t>(n)], mv = m_machine[static_cast<size_t>(n)];
        // A register with a value on one side alone counts as a difference and shows "空" for the
        // other. With no differences the result is an empty text.
        if (!described(n) || fv == mv) continue;
        text += vorn::c_format("[%d]  ", n) + value_text(n, fv) + "<>" + value_text(n, mv);
        const std::string& desc = register_table()[static_cast<size_t>(n)].desc;
        if (!desc.empty()) text += "  //" + desc;
        text += "\r\n";
    }
    m_result = text;
    return 0;
}

// Compares against m_machine as last read or set, without reading the controller first. A register
// not read yet differs from any file value and is therefore written.
int RegisterSet::WriteFileToMachine() {
    TransferHold hold(theEngine);
    if (Connect() != 0) return 1;
    std::string lines;
    int good = 0, bad = 0;
    for (int n = kRegFirstListed; n < kRegCount; ++n) {
        // Registers 100 to 199 are the board's own, except whether the origin is set by hand.
        if (n < 200 && n != 127) continue;
        const int fv = m_file[static_cast<size_t>(n)], mv = m_machine[static_cast<size_t>(n)];
        if (!described(n) || fv == kRegNone || fv == mv) continue;
        lines += vorn::c_format("[%d]  ", n) + "(" + value_text(n, fv) + ")==>(" + value_text(n, mv) + ")";
        // A refusal by the set rule or an unexpected reply counts as bad, but the loop goes on to
        // the next register.
        const int r = SetRegister(n, fv);
        if (r == 0) ++good, lines += " 成功";
        else ++bad, lines += " 修改失败";
        const std::string& desc = register_table()[static_cast<size_t>(n)].desc;
        if (!desc.empty()) lines += "  //" + desc;
        lines += "\r\n";
        // The link is gone after a failed exchange: the rest would only fail one by one.
        if (r == 1) break;
    }
    const std::string summary = vorn::c_format("修改成功寄存器个数: %d \r\n修改失败个数: %d\r\n\r\n", good, bad);
    say(summary);
    if (good > 0) {
        ShowMachineList();
        // The closing command is sent only when at least one register was written and none failed.
        if (bad == 0 && SendCommand("sreg(9,1)") != 0) return 1;
    }
    Close();
    m_result = summary + lines;
    // Having nothing to change also counts as success, with both counts at 0.
    return bad == 0 ? 0 : 1;
}

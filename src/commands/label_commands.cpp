// The Machine menu's label commands (the label job starts, the label settings, the label
// test) and the text commands that place the text remarks on their pieces.
#include <string>

#include "commands/dialog_values.h"
#include "commands/job_starts.h"
#include "commands/params.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "machine/label_out.h"
#include "machine/label_steps.h"
#include "platform/net.h"
#include "platform/operator.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "commands/handler_common.h"

namespace {
using vorn::handlers::eng;
using vorn::handlers::op;
using vorn::handlers::english;
using vorn::handlers::box_in_language;
using vorn::handlers::focus_view;

// Note the argument order: Chinese first here and in the caption pairs, while box_in_language
// takes English first.
const char* lang(const char* zh, const char* en) { return english() ? en : zh; }

// Values at or past 200 in the label dialogs discard the whole dialog.
constexpr double kLabelDialogLimit = 200;

// Sets the check boxes of a prompt from captions and presets.
void set_checks(Cpar& d, std::initializer_list<std::pair<const char*, const char*>> captions,
                std::initializer_list<int> presets) {
    size_t i = 0;
    for (const auto& [zh, en] : captions) d.check_captions[i++] = lang(zh, en);
    i = 0;
    for (int v : presets) d.checks[i++] = v ? 1 : 0;
}

// Only fetches the two texts for the type and shows the one in the current language; it changes no
// setting, so the caller has to end its own work.
void label_type_error(int type) {
    std::string en, zh;
    label_type_texts(type, &en, &zh);
    box_in_language(en, zh);
}

// The test label in the current label type: 0 printed (or refused by the type, after its
// message), else the print call's refusal.
void print_test_label(const std::string& text) {
    // The text is passed with its length rather than by its terminator. Types 1 and 101 share a
    // branch because the test supplies its own text, so where a job would take the text from makes
    // no difference. Types 102 and 103 share a call too, and its last argument adds the readable
    // text beside the QR code.
    Cengine& e = eng();
    const int n = static_cast<int>(text.size());
    switch (e.m_label_type) {
    case 1:
    case 101: label_print(e, text.data(), n, e.m_label_link); break;
    case 102: label_print_text(e, text.data(), n, e.m_label_link, 0); break;
    case 103: label_print_text(e, text.data(), n, e.m_label_link, 1); break;
    default: label_type_error(e.m_label_type); break;
    }
}

}  // namespace

// Pairs each command number with the member that runs it. The numbers have no named constants in
// this file, so a change to a menu id has to be repeated here.
void CvornDoc::bind_label_commands() {
    bind_commands({
        {33475, &CvornDoc::OnLabel},
        {33477, &CvornDoc::OnLabelAndCut},
        {33482, &CvornDoc::OnLabelAndCutContinue},
        {33479, &CvornDoc::OnLabelTypeConfig},
        {33510, &CvornDoc::OnLabelOtherConfig},
        {33514, &CvornDoc::OnPrefixSuffix},
        {33537, &CvornDoc::OnLabelIP},
        {33481, &CvornDoc::OnLabelTest},
        {33512, &CvornDoc::OnTextAddPieceSize},
        {33508, &CvornDoc::OnTextBehind},
        {33509, &CvornDoc::OnTextBehindCorner},
        {33516, &CvornDoc::OnTextCenter},
    });
}

// Common path of the three label starts, which differ only in the mode they pass: 0 for labels
// alone, 1 with cutting, 2 with continued cutting. The result of StartLabel is handed back
// unchanged.
int CvornDoc::label_start(int mode) {
    Cengine& e = eng();
    // Type 0 means none has been chosen, so the settings are offered first. Cancelling them leaves
    // the type at 0 and the start still goes ahead, so StartLabel must cope with that value.
    if (e.m_label_type == 0) OnLabelTypeConfig();
    // Set before the call so that the mode is already in place while StartLabel runs.
    e.m_label_mode = mode;
    const int r = StartLabel();
    // A started job keeps the mode for its end; a page without labels keeps what the start
    // left; anything else leaves no mode behind.
    if (mode != 0) {
        if (e.m_label_busy == 1) e.m_label_mode = mode;
        else if (r != 8) e.m_label_mode = 0;
    }
    return r;
}

void CvornDoc::OnLabel() { label_start(0); }
void CvornDoc::OnLabelAndCut() { label_start(1); }
void CvornDoc::OnLabelAndCutContinue() { label_start(2); }

// Runs from the menu, and also from label_start and OnLabelTest while the type is still 0. With
// prompts switched off it shows nothing and leaves the settings as they are.
void CvornDoc::OnLabelTypeConfig() {
    Cengine& e = eng();
    if (e.m_param_prompt) {
        Cpar1 d;
        d.value_captions[0] = lang("贴标类型", "label type");
        d.values[0] = e.m_label_type;
        d.note = lang("贴标类型= 1:贴自动生成的裁片尺寸\n 101:贴文件中的字符串文字   102:文字的二维码   "
                      "103:二维码+文字",
                      "label type= 1: the piece's size, made here\n 101: the file's text string   102: the text as "
                      "a QR code   103: QR code + text");
        set_checks(d, {{"是否检查出纸状态", "check status"}, {"是否放大字体", "font * 2"},
                       {"自动生成内容时贴后面,不要贴裁片中心", "behind"}},
                   {e.m_label_check_status, e.m_label_font_double, e.m_label_behind});
        reset_view_interaction();
        if (d.DoModal() != IDOK) return focus_view();
        int type = 0;
        // Type and check boxes are taken together or not at all: typing 250 drops changed check
        // boxes too, without a message. The types up to 103 lie well below the limit.
        if (d.values[0] < kLabelDialogLimit && typed_to_int(d.values[0], &type)) {
            e.m_label_type = type;
            e.m_label_check_status = d.checks[0];
            e.m_label_font_double = d.checks[1];
            e.m_label_behind = d.checks[2];
            e.save_params(0);
        }
    }
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnLabelOtherConfig() {
    Cengine& e = eng();
    if (e.m_param_prompt) {
        Cpar1 d;
        d.value_captions[0] = lang("贴标忽略SP", "label ignore SP");
        d.values[0] = e.m_label_skip_pen;
        set_checks(d, {{"尺寸带小数点", "point"}, {"移动到目标位置后出纸", "paper out at aim"}},
                   {e.m_size_decimals, e.m_label_paper_out});
        reset_view_interaction();
        if (d.DoModal() != IDOK) return focus_view();
        int pen = 0;
        // The same all-or-nothing rule as in the type dialog: a pen value that is too large or
        // does not convert also discards both check boxes.
        if (d.values[0] < kLabelDialogLimit && typed_to_int(d.values[0], &pen)) {
            e.m_label_skip_pen = pen;
            e.m_size_decimals = d.checks[0];
            e.m_label_paper_out = d.checks[1];
            e.save_params(0);
        }
    }
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnPrefixSuffix() {
    Cengine& e = eng();
    if (e.m_param_prompt) {
        Cstrpar2 d;
        d.text_captions = {lang("自动生成的尺寸前面加文字", "size add front string"),
                           lang("自动生成的尺寸后面加文字", "size add behind string")};
        d.texts = {e.m_label_prefix, e.m_label_suffix};
        reset_view_interaction();
        if (d.DoModal() != IDOK) return focus_view();
        // Both strings are taken as typed, and an empty one is accepted like any other.
        e.m_label_prefix = d.texts[0];
        e.m_label_suffix = d.texts[1];
    }
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnLabelIP() {
    Cengine& e = eng();
    if (e.m_param_prompt) {
        Cpar4 d;
        for (int k = 0; k < 4; ++k) {
            d.value_captions[k] = english() ? vorn::c_format("IP %d", k + 1) : vorn::c_format("IP地址第%d位数", k + 1);
            d.values[k] = e.m_label_ip[k];
        }
        reset_view_interaction();
        if (d.DoModal() != IDOK) return focus_view();
        bool changed = false;
        // The raw typed values are compared, so 192.04 against a stored 192 counts as a change
        // although it converts back to 192. An untouched address skips the octet check and the
        // save.
        for (int k = 0; k < 4; ++k) changed = changed || d.values[k] != e.m_label_ip[k];
        if (changed) {
            // The four octets are converted into a local array first, so a refused address leaves
            // the stored one whole. Adding 0.1 before truncation absorbs a value slightly under a
            // whole number: 191.95 becomes 192.05 and then 192.
            int typed[4];
            // A negative value is no octet, even where adding 0.1 would truncate it to 0.
            for (int k = 0; k < 4; ++k) typed[k] = d.values[k] < 0 ? -1 : truncate_typed(d.values[k] + 0.1);
            // An octet no address has would be saved and then used by every label.
            if (!vorn::host_octets_ok(typed)) {
                const std::string addr = vorn::c_format("%d.%d.%d.%d", typed[0], typed[1], typed[2], typed[3]);
                box_in_language("label IP error: " + addr, "标签打印机IP地址错误: " + addr);
                return focus_view();
            }
            for (int k = 0; k < 4; ++k) e.m_label_ip[k] = typed[k];
            e.save_params(0);
        }
    }
    UpdateAllViews();
    focus_view();
}

// Runs in stages that each can end the test: choose the kind, check the cutter for kind 3, check
// the printer link, ask for the outlet state, then print. Without prompts kind stays 0, so only
// the link and the outlet are checked.
void CvornDoc::OnLabelTest() {
    Cengine& e = eng();
    if (e.m_label_type == 0) OnLabelTypeConfig();
    int kind = 0;
    if (e.m_param_prompt) {
        Cpar1 d;
        d.value_captions[0] = lang("测试类型", "test type");
        d.values[0] = e.m_label_test_type;
        d.note = lang(" 1:检测有没有吐出来一张标签纸\n 2:再吐出一张标签纸\n 3:在机头当前位置贴一张标签纸",
                      " 1: check whether a label has come out\n 2: feed one more label\n 3: stick a label at the head's "
                      "current place");
        reset_view_interaction();
        if (d.DoModal() != IDOK) return focus_view();
        e.m_label_test_type = d.values[0];
        // A fraction is cut off, so 2.9 runs test 2. Numbers other than 1 to 3 are not refused;
        // they get the link and outlet checks only.
        kind = truncate_typed(d.values[0]);
    }
    // Only sticking a label needs the machine, so its head and board are checked before a label is
    // fed. label_board_ok shows its own message, which is why no box follows it.
    if (kind == 3) {
        if (!link_cutter(e, 1, 7, 200)) {
            box_in_language("link cutter error", "切割机连接失败");
            return focus_view();
        }
        if (!label_board_ok(e)) return focus_view();
    }
    const int link = e.m_label_link;
    // Link 1 needs an accepted connection and a socket count of exactly 1; other links go straight
    // to the status query.
    if (link == 1 && (e.m_sockaccept <= 0 || e.m_sockcount != 1)) {
        std::string en, zh;
        label_link_texts(e, &en, &zh);
        box_in_language(en, zh);
        return focus_view();
    }
    // The status query takes different arguments for link 1, but the result is read alike: 0 is a
    // clear outlet, 1 a label in it, anything else a failed query.
    const int st = link == 1 ? label_status(e, 5, 1) : label_status(e, 4, 0);
    if (st != 0) {
        if (st == 1) box_in_language("a label blocks the outlet: take it away", "出口有纸堵住: 请取走");
        else box_in_language("get sts error", "查询出纸状态出错");
        if (kind == 2 || kind == 3) return focus_view();
    } else if (kind == 1) {
        // For test 1 a clear outlet is itself the answer, so it gets a message; the other tests
        // pass over it silently.
        box_in_language("have no label", "出口没纸");
    }
    if (st == 0 && (kind == 2 || kind == 3)) {
        // Link 1 gets a second line after a carriage return and line feed, 12 characters in all;
        // other links get the 6 of the first line.
        print_test_label(link == 1 ? "ABC123\r\n2abc" : "ABC123");
        if (kind == 3) {
            // The stick command follows after a fixed second; nothing asks in between whether the
            // label has come out. The length 16 is the command's 15 characters plus the
            // terminating zero.
            vorn::sleep_ms(1000);
            e.send_machine_cmd("cmd(1086,0,0,0)", 16, 0);
        }
    }
    focus_view();
}

namespace {

// The text commands end as one edit without an undo snapshot.
void end_text_command(CvornDoc& doc) {
    eng().end_edit(1);
    doc.UpdateAllViews();
    focus_view();
}

// The gap of "text behind" and "text behind corner"; false when the prompt was cancelled.
bool ask_text_gap(CvornDoc& doc) {
    // With prompts off the stored gap is used and the command goes on. On OK the new gap is stored
    // at once, ahead of the caller's save_params.
    Cengine& e = eng();
    if (!e.m_param_prompt) return true;
    Cpar1 d;
    d.value_captions[0] = lang("靠边间隔", "gap dist");
    d.values[0] = e.m_text_gap;
    doc.reset_view_interaction();
    if (d.DoModal() != IDOK) return false;
    e.m_text_gap = d.values[0];
    return true;
}

}  // namespace

void CvornDoc::OnTextAddPieceSize() {
    Cengine& e = eng();
    if (e.m_param_prompt) {
        Cpar1 d;
        d.value_captions[0] = "";
        set_checks(d, {{"先换行再加尺寸内容", "new line"}}, {e.m_text_new_line});
        reset_view_interaction();
        if (d.DoModal() != IDOK) return focus_view();
        e.m_text_new_line = d.checks[0];
    }
    // The size is added on each run, whichever way the setting below flips; that flip only records
    // the state for later.
    e.text_add_piece_size(e.m_text_new_line);
    e.m_text_piece_size = e.m_text_piece_size ? 0 : 1;
    e.save_params(0);
    end_text_command(*this);
}

void CvornDoc::OnTextBehind() {
    Cengine& e = eng();
    if (!ask_text_gap(*this)) return focus_view();
    // The gap goes in negated: a gap of 5 passes -5 and 0 here, while the corner command passes -5
    // and 5.
    e.place_texts(-e.m_text_gap, 0, 0);
    e.m_text_behind = e.m_text_behind ? 0 : 1;
    e.save_params(0);
    end_text_command(*this);
}

void CvornDoc::OnTextBehindCorner() {
    Cengine& e = eng();
    if (!ask_text_gap(*this)) return focus_view();
    e.place_texts(-e.m_text_gap, e.m_text_gap, 0);
    e.m_text_behind_corner = e.m_text_behind_corner ? 0 : 1;
    e.save_params(0);
    end_text_command(*this);
}

void CvornDoc::OnTextCenter() {
    Cengine& e = eng();
    int x = 0, y = 0;
    if (e.m_param_prompt) {
        Cpar1 d;
        d.value_captions[0] = "";
        // The stored mode holds X in bit 0 and Y in bit 1. Mode 2 gives 2 & 1 = 0 and (2 / 2) & 1
        // = 1, so only Y is preset.
        set_checks(d, {{"X 居中", "X center"}, {"Y 居中", "Y center"}},
                   {e.m_text_center & 1, (e.m_text_center / 2) & 1});
        reset_view_interaction();
        if (d.DoModal() != IDOK) return focus_view();
        x = d.checks[0] ? 1 : 0;
        y = d.checks[1] ? 1 : 0;
    }
    const int mode = x + 2 * y;
    if (mode != e.m_text_center) {
        e.m_text_center = mode;
        e.save_params(0);
    }
    // With 1 as the last argument the first two select the axes to center instead of giving
    // distances. Mode 0 places nothing, so texts centered earlier stay where they are.
    if (mode == 1) e.place_texts(1.0, 0.0, 1);
    else if (mode == 2) e.place_texts(0.0, 1.0, 1);
    else if (mode == 3) e.place_texts(1.0, 1.0, 1);
    end_text_command(*this);
}

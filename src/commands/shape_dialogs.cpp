// The shape dialogs' captions and lists by language, then the operator's answer.
#include "commands/shape_dialogs.h"

#include "engine/engine.h"
#include "commands/handler_common.h"

namespace {
using vorn::handlers::op;
using vorn::handlers::pick;

// Sets each shape dialog's captions and lists from the engine's language setting, then passes the
// dialog object itself to the operator interface, whose answer becomes IDOK or IDCANCEL. With no
// operator present op() is null, and each DoModal here returns IDCANCEL without showing anything.
// The text dialog also exchanges values with the engine: preset must run before DoModal to load
// them, and take after IDOK to store them.
bool chinese() { return theEngine.m_language < 2; }

}  // namespace

int CarcDlg::DoModal() {
    centre_caption = pick("圆心", "center");
    return op() && op()->ask_arc(*this) ? IDOK : IDCANCEL;
}

int ClineDlg::DoModal() {
    // Only language 2 is English here: the translated language keeps the bilingual captions.
    const bool en = theEngine.m_language == 2;
    // Only empty captions are filled, so a caller can set its own wording before DoModal. An
    // object shown twice also keeps its first captions, even if the language changed in between.
    if (start_caption.empty()) start_caption = en ? "start" : "起点start";
    if (end_caption.empty()) end_caption = en ? "end" : "终点end";
    return op() && op()->ask_line(*this) ? IDOK : IDCANCEL;
}

int CrectDlg::DoModal() {
    start_caption = pick("起点start", "start");
    // With m_draw_to_end set, the second pair of values is captioned as a size instead of an end
    // point. Only the wording changes here, so the caller has to read the values by the same
    // setting.
    end_caption = theEngine.m_draw_to_end ? pick("尺寸size", "size") : pick("终点end", "end");
    radius_caption = pick("半径rad", "radius");
    square_caption = pick("是否方角square", "square");
    four_radii_caption = pick("四个角半径不一样more", "different rad");
    mid_start_caption = pick("是否直线中间下刀mid start", "mid start");
    copy_count_caption = pick("复制个数count", "copycount");
    half_caption = pick("只画一半half", "half");
    return op() && op()->ask_rect(*this) ? IDOK : IDCANCEL;
}

int Ctable2::DoModal() {
    x_caption = pick("长 X", " X");
    y_caption = pick("宽 Y", " Y");
    mirror_caption = pick("是否翻转mirror", "mirror");
    dx_caption = pick("长方向对面宽度DX", "DX");
    dy_caption = pick("宽方向对面宽度DY", "DY");
    radius_caption = pick("拐角半径R", "Rad");
    return op() && op()->ask_table2(*this) ? IDOK : IDCANCEL;
}

int Ctable3::DoModal() {
    x1_caption = pick("缺角 X1", " X1");
    x2_caption = pick("缺角 X2", " X2");
    y1_caption = pick("缺角 Y1", " Y1");
    y2_caption = pick("缺角 Y2", " Y2");
    x_caption = pick("长 X", " X");
    y_caption = pick("宽 Y", " Y");
    return op() && op()->ask_table3(*this) ? IDOK : IDCANCEL;
}

int CarrcopyDlg::DoModal() {
    gap_caption = pick("按间隔复制 gap", "gap");
    step_caption = pick("按步长复制 step", "step");
    count_x_caption = pick("X方向数量", "X count");
    count_y_caption = pick("y方向数量", "Y count");
    // Both lists keep the same order, so a position means the same copy direction in either
    // language.
    if (chinese()) directions = {"向右上方复制", "向右下方复制", "向右上方复制删除覆盖线"};
    else directions = {"up right", "down right", "up right del overlap"};
    return op() && op()->ask_arrcopy(*this) ? IDOK : IDCANCEL;
}

int CtextDlg::DoModal() {
    height_caption = pick("文字高度height", "height");
    angle_caption = pick("文字角度degree", "degree");
    ascii_font_caption = pick("英文和数字的字体", "English font");
    big_font_caption = pick("中文字体", "Chinese font");
    yoffset_caption = pick("Y偏移", "Yadd");
    // Only the first entry of each font list is translated. The rest are font file names and must
    // stay identical in both languages.
    ascii_fonts = {pick("内部字体", "inner"), "SIMPLEX8.SHX", "txt.shx"};
    big_fonts = {pick("不显示中文", "null"), "gbcbig.shx", "HTJ_S.SHX", "HMKXHT.SHX", "HZXY.SHX"};
    return op() && op()->ask_text(*this) ? IDOK : IDCANCEL;
}

void CtextDlg::preset() {
    Cengine& e = theEngine;
    // The sample is written into the engine, not just into the dialog, so it stays there even if
    // the dialog is then cancelled.
    if (e.m_text.empty()) e.m_text = chinese() ? "abc123中国" : "abc123";
    text = e.m_text;
    height = e.m_text_height;
    angle = e.m_text_angle;
    ascii_font = e.m_ascii_font_choice;
    big_font = e.m_big_font_choice;
    ascii_yoffset = e.m_ascii_font_offset;
    big_yoffset = e.m_big_font_offset;
}

// Copies without asking how the dialog ended, so call it only after IDOK.
bool CtextDlg::take() const {
    Cengine& e = theEngine;
    e.m_text = text;
    e.m_ascii_font_offset = ascii_yoffset;
    e.m_big_font_offset = big_yoffset;
    // The comparison must come before the two assignments below, or it would find no difference. A
    // new text or Y offset alone does not count: height 5 changed to 8 gives true, a changed text
    // only gives false.
    bool save = height != e.m_text_height || angle != e.m_text_angle;
    e.m_text_height = height;
    e.m_text_angle = angle;
    if (ascii_font != e.m_ascii_font_choice) {
        // Cleared only on a real change, so confirming the same choice keeps the font already
        // loaded.
        e.m_ascii_font.clear();
        e.m_ascii_font_choice = ascii_font;
        save = true;
    }
    if (big_font != e.m_big_font_choice) {
        e.m_big_font.clear();
        e.m_big_font_choice = big_font;
        save = true;
    }
    return save;
}

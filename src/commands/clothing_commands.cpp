// The Industry menu's commands for trades: garment patterns (holes and text strokes by pen and
// size, the size labels, the Gerber pens), the curtain panels, the size written into each
// piece, and the centre of one selection taken and given to another. Companion programs, the
// picture and the industry selection are in companion_commands.cpp.
#include <initializer_list>
#include <string>
#include <vector>

#include "commands/dialog_values.h"
#include "commands/optimize_fields.h"
#include "commands/params.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "shapes/industry_templates.h"
#include "shapes/draw_shapes.h"
#include "platform/operator.h"
#include "platform/text.h"
#include "commands/handler_common.h"

using namespace optimize;

namespace {
using vorn::handlers::eng;
using vorn::handlers::pick;
using vorn::handlers::focus_view;


// A pen typed into a Gerber prompt: 3.9 is meant as 4, so a slip upward is taken as the pen
// above; false after "value out of range".
bool gerber_pen(double typed, int* out) { return typed_to_int(typed + 0.2, out); }

struct GerberRow {
    const char* zh;
    const char* en;
    int* pen;  // a pen, or ...
    double* value;  // ... a diameter or scale, stored as typed
};

// The Gerber prompts: always shown; OK stores every row and saves, changed or not.
void gerber_command(CvornDoc& doc, Cpar& d, std::initializer_list<GerberRow> rows) {
    size_t k = 0;
    for (const GerberRow& r : rows) {
        d.values[k] = r.pen ? double(*r.pen) : *r.value;
        d.value_captions[k] = pick(r.zh, r.en);
        ++k;
    }
    doc.reset_view_interaction();
    if (d.DoModal() != IDOK) return focus_view();
    std::vector<int> pens(rows.size());
    k = 0;
    for (const GerberRow& r : rows) {
        if (r.pen && !gerber_pen(d.values[k], &pens[k])) return focus_view();
        ++k;
    }
    k = 0;
    for (const GerberRow& r : rows) {
        if (r.pen) *r.pen = pens[k];
        else *r.value = d.values[k];
        ++k;
    }
    eng().save_params(0);
    focus_view();
}

// The centre of the fully selected pieces' box.
void selection_centre(double* x, double* y) {
    double x0, y0, x1, y1;
    eng().selection_box(x0, y0, x1, y1, 1);
    *x = (x0 + x1) / 2, *y = (y0 + y1) / 2;
}

// The X, Y prompt of the two centre commands, preset with (x, y); true after OK.
bool ask_centre(CvornDoc& doc, Cpar2& d, double x, double y) {
    d.values[0] = x, d.values[1] = y;
    doc.reset_view_interaction();
    if (d.DoModal() == IDOK) return true;
    focus_view();
    return false;
}

}  // namespace

void CvornDoc::bind_industry_commands() {
    bind_commands({
        {33347, &CvornDoc::OnShowNcSizeMarks}, {33350, &CvornDoc::OnSelectHolePositions},
        {33351, &CvornDoc::OnSelectTextInfo},  {33441, &CvornDoc::OnGbrHoleSP},
        {33442, &CvornDoc::OnGbrLineSP},       {33214, &CvornDoc::OnCurtain},
        {33225, &CvornDoc::OnCurtain2},        {33521, &CvornDoc::OnCurtain3},
        {33407, &CvornDoc::OnAddSize},         {33228, &CvornDoc::OnPickCenter},
        {33229, &CvornDoc::OnRecenter},        {33380, &CvornDoc::OnMarkWin64},
        {33382, &CvornDoc::OnProjector1},      {33386, &CvornDoc::OnImgToOutline},
        {33393, &CvornDoc::OnPartSPBySize},    {33467, &CvornDoc::OnBmpShowStyle},
        {33470, &CvornDoc::OnSetBmpWorkRect},  {33472, &CvornDoc::OnBmpRotateType},
        {33520, &CvornDoc::OnSetCameraIP},     {33504, &CvornDoc::OnSelectIndustry},
    });
}

void CvornDoc::OnShowNcSizeMarks() {
    // A display switch: not saved, so every start shows the labels again.
    eng().m_show_nc_label = eng().m_show_nc_label ? 0 : 1;
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnSelectHolePositions() {
    Cengine& e = eng();
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {unsaved(int_field(&e.m_hole_sp, "设置孔位SP", "SP")),
                unsaved(raw_field(&e.m_hole_max_size, "孔位最大尺寸", "max size"))};
    c.operation = [&e](const std::vector<int>&) {
        const int n = e.select_holes(e.m_hole_sp, e.m_hole_max_size, 0);
        e.m_select_nc_hole = 1;
        const std::string en = vorn::c_format("find %d hole", n), zh = vorn::c_format("找到 %d 个孔位", n);
        e.message(en.c_str(), zh.c_str());
    };
    c.edit_tag = 520;
    RunCommand(c);
}

void CvornDoc::OnSelectTextInfo() {
    Cengine& e = eng();
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {unsaved(int_field(&e.m_text_mark_sp, "设置笔画SP", "SP")),
                unsaved(raw_field(&e.m_text_mark_max_size, "笔画最大尺寸", "max size"))};
    c.operation = [&e](const std::vector<int>&) {
        e.select_text_marks(e.m_text_mark_sp, e.m_text_mark_max_size, 0);
        e.m_select_nc_text = 1;
    };
    c.edit_tag = 520;
    RunCommand(c);
}

void CvornDoc::OnGbrHoleSP() {
    Cengine& e = eng();
    Cpar6 d;
    gerber_command(*this, d,
                   {{"M43冲孔sp", "M43 sp", &e.m_gbr_m43_sp, nullptr},
                    {"M43冲孔直径", "M43 dia", nullptr, &e.m_gbr_m43_dia},
                    {"M44冲孔sp", "M44 sp", &e.m_gbr_m44_sp, nullptr},
                    {"M44冲孔直径", "M44 dia", nullptr, &e.m_gbr_m44_dia},
                    {"M45冲孔sp", "M45 sp", &e.m_gbr_m45_sp, nullptr},
                    {"M45冲孔直径", "M45 dia", nullptr, &e.m_gbr_m45_dia}});
}

void CvornDoc::OnGbrLineSP() {
    Cengine& e = eng();
    Cpar3 d;
    gerber_command(*this, d,
                   {{"D1 内线 sp", "D1 sp", &e.m_gbr_d1_sp, nullptr},
                    {"M14 外框 sp", "M14 sp", &e.m_gbr_m14_sp, nullptr},
                    {"坐标缩放比例", "zoom scale", nullptr, &e.m_gbr_line_scale}});
}

// The three curtains differ in two shape constants of the outline: f, and g, the zipper door's
// corner radius, which also bounds the door's size.
void CvornDoc::curtain_command(double f, double g, int code) {
    Cengine& e = eng();
    Cpar5 d;
    const double presets[5] = {1200, 1000, 600, 400, 100};
    const char* const zh[5] = {"窗户 X1", "窗户 Y1", "拉链门 X2", "拉链门 Y2", "左边偏移距离dx"};
    const char* const en[5] = {"X1", "Y1", "X2", "Y2", "dx"};
    for (int k = 0; k < 5; ++k) d.values[k] = presets[k], d.value_captions[k] = pick(zh[k], en[k]);
    d.checks[0] = 0;
    d.check_captions[0] = pick("两个拉链门", "two");
    reset_view_interaction();
    if (d.DoModal() != IDOK) return focus_view();
    const DrawEndMark mark = mark_draw_end(e, 0);
    // A size the outline cannot take is refused with the generator's own message; nothing was
    // drawn, so nothing is recorded to be replayed.
    if (draw_curtain(e, d.values[0], d.values[1], d.values[2], d.values[3], d.values[4], f, g, d.checks[0] ? 1 : 0))
        return focus_view();
    move_to_draw_end(e, mark);
    e.end_edit(130);
    RecordOperation(code, 0.0, 0);
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnCurtain() { curtain_command(7, 150, 6005); }

void CvornDoc::OnCurtain2() { curtain_command(12, 150, 6006); }

void CvornDoc::OnCurtain3() { curtain_command(10, 80, 6007); }

void CvornDoc::OnAddSize() {
    Cengine& e = eng();
    Cpar3 d;
    double dx = 0, dy = 0;
    Command c;
    c.dialog = &d;
    c.values = {unsaved(raw_field(&e.m_text_height, "文字高度", "height")),
                unsaved(raw_field(&dx, "X方向偏移", "offset x")), unsaved(raw_field(&dy, "Y方向偏移", "offset y"))};
    c.checks = {box("X 中间开始", "X center", 1), box("Y 中间开始", "Y center", 1)};
    c.operation = [&e, &dx, &dy](const std::vector<int>& k) {
        e.add_size_text(e.m_text_height, dx, dy, (k[0] ? 1 : 0) + 2 * (k[1] ? 1 : 0));
    };
    c.edit_tag = 120;
    RunCommand(c);
}

void CvornDoc::OnPickCenter() {
    Cengine& e = eng();
    double x = e.m_pick_center_x, y = e.m_pick_center_y;
    if (e.count_selected_pieces() > 0) selection_centre(&x, &y);
    else e.message("please select", "没选中图形,显示之前拾取位置,");
    Cpar2 d;
    if (!ask_centre(*this, d, x, y)) return;
    e.m_pick_center_x = d.values[0];
    e.m_pick_center_y = d.values[1];
    e.clear_selection();
    e.end_edit(kEditSelectionOnly);
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnRecenter() {
    Cengine& e = eng();
    if (e.count_selected_pieces() <= 0) {
        e.message("please select some line", "没选中图形,");
        return;
    }
    Cpar2 d;
    if (!ask_centre(*this, d, e.m_pick_center_x, e.m_pick_center_y)) return;
    double x, y;
    selection_centre(&x, &y);
    e.move_selected(d.values[0] - x, d.values[1] - y);
    e.clear_selection();
    e.end_edit(420);
    UpdateAllViews();
    focus_view();
}

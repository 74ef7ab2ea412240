// The Industry menu's mark line commands: registration marks on SP7 made from equal circles or
// crosses, corner marks, surplus marks dropped, marks copied or cut away, and the positions
// the machine measured. The mark operations are the engine's; the queries are the link's.
#include <cmath>
#include <string>
#include <vector>

#include "commands/optimize_fields.h"
#include "commands/params.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "shapes/draw_shapes.h"
#include "geometry/path_group.h"
#include "platform/operator.h"
#include "platform/text.h"
#include "commands/handler_common.h"

using namespace optimize;

namespace {
using vorn::handlers::box_in_language;
using vorn::handlers::focus_view;

void plain_mark(CvornDoc& doc, int (Cengine::*operation)(), int tag) {
    CvornDoc::Command c;
    c.operation = [operation](const std::vector<int>&) { (theEngine.*operation)(); };
    c.edit_tag = tag;
    doc.RunCommand(c);
}

int valid_cross_pen(int pen) { return pen >= 1 && pen <= 9 ? pen : 7; }

// Marks queried from head 1: the link shows what it got, or its failure; nothing is edited.
void query_marks(CvornDoc& doc, int kind) {
    theEngine.query_que(1, 1, kind);
    doc.UpdateAllViews();
}

}  // namespace

void CvornDoc::OnSameCirclesToSP7() {
    Cengine& e = theEngine;
    focus_view();
    const int pieces = e.count_selected_pieces();
    if (pieces > 0 && pieces != 1) {
        e.message("please select only one circle", "先选中一个小圆 ");
        return;
    }
    // A selected circle is the template; without one the typed diameter is, asked whatever the
    // ask-parameters switch says.
    const int from_settings = pieces == 0 ? 1 : 0;
    Cpar1 d;
    Command c;
    if (from_settings) {
        c.dialog = &d;
        c.always_prompt = true;
    }
    c.values = {unsaved(raw_field(&e.m_mark_size, "圆型mark点直径", "mark dia", 4044))};
    c.operation = [from_settings](const std::vector<int>&) {
        Cengine& e = theEngine;
        e.circles_to_sp7(from_settings);
        e.m_same_circle_to_sp7 = 1;
        const int n = e.count_selected_plines(0);
        box_in_language(vorn::c_format("find %d ", n), vorn::c_format("总共找到 %d 个相似图形", n));
    };
    c.edit_tag = 350;
    c.code = 1053;
    RunCommand(c);
}

void CvornDoc::OnCrossToCircle() {
    Cengine& e = theEngine;
    const int pieces = e.count_selected_pieces();
    if (pieces > 2) {
        e.message("please select only one line", "先选中十字线的其中一根 ");
        return focus_view();
    }
    // The selected line's length, in hundredths, is the mark's size; the last piece holding a
    // selected line gives it. It becomes the setting with the prompt's OK (or without a prompt).
    double size = e.m_mark_size;
    if (pieces > 0)
        for (auto& p : e.m_pieces)
            for (auto& pl : p->plines)
                if (pl->selected == 1) {
                    size = std::trunc(pl->seg_length(0) * 100 + 0.5) * 0.01;
                    break;
                }
    const int from_settings = pieces > 0 ? 0 : 1;
    const int pen = valid_cross_pen(e.m_cross_pen);
    Cpar2 d;
    Command c;
    c.dialog = &d;
    Field length = unsaved(raw_field(&e.m_mark_size, "十字线长度", "mark dia", 4044));
    length.has_preset = true;
    length.preset = size;
    Field sp = unsaved(int_field(&e.m_cross_pen, "变成的圆的笔号SP", "SP"));
    sp.store = IntStore::round;
    sp.has_preset = true;
    sp.preset = pen;
    c.values = {length, sp};
    if (!e.m_param_prompt) {
        e.m_mark_size = size;
        e.m_cross_pen = pen;
    }
    c.operation = [from_settings](const std::vector<int>&) {
        Cengine& e = theEngine;
        e.m_cross_pen = valid_cross_pen(e.m_cross_pen);
        const int n = e.cross_to_circle(from_settings, e.m_cross_pen);
        e.m_cross_to_circle = 1;
        box_in_language(vorn::c_format("find %d ", n), vorn::c_format("总共找到 %d 个十字", n));
    };
    c.edit_tag = 1;
    c.code = 1054;
    RunCommand(c);
}

void CvornDoc::OnGetCross() {
    Command c;
    c.operation = [](const std::vector<int>&) { get_cross(theEngine); };
    c.edit_tag = 130;
    RunCommand(c);
}

void CvornDoc::OnAdd4Corner() {
    Command c;
    c.operation = [](const std::vector<int>&) { theEngine.mark_line_corners(0, 0); };
    c.edit_tag = 130;
    RunCommand(c);
}

void CvornDoc::OnGetSpanLong() { plain_mark(*this, &Cengine::mark_line_span_long, 130); }

void CvornDoc::OnAdd4Circle() {
    Cengine& e = theEngine;
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.values = {raw_field(&e.m_offset_dist, "偏移距离", "offset dist")};
    c.operation = [](const std::vector<int>&) { theEngine.mark_line_corners(1, theEngine.m_offset_dist); };
    c.edit_tag = 130;
    RunCommand(c);
}

// Only the marks stay, each doubled on SP4.
void CvornDoc::OnSP7CopyToSP4() {
    Command c;
    c.operation = [](const std::vector<int>&) {
        Cengine& e = theEngine;
        e.select_by_pen(7, -1, -1);
        e.invert_selection();
        e.delete_selected();
        e.select_by_pen(7, -1, -1);
        e.copy_here(0, 0, 0);
        e.set_pen_selected(4, 0);
    };
    c.edit_tag = 350;
    RunCommand(c);
}

void CvornDoc::OnMirrorAllX() {
    Command c;
    c.operation = [](const std::vector<int>&) {
        theEngine.select_all();
        theEngine.mirror_x(0);
    };
    c.edit_tag = 740;
    RunCommand(c);
}

void CvornDoc::OnQueryMarkPosFromMachine() { query_marks(*this, 8); }

void CvornDoc::OnQueryCameraPosFromMachine() { query_marks(*this, 18); }

void CvornDoc::OnCutMarkSP7() {
    Cengine& e = theEngine;
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {unsaved(int_field(&e.m_mark_cut_pen, "割掉的sp", "cut sp")),
                unsaved(raw_field(&e.m_mark_cut_size, "割掉的尺寸", "cut size"))};
    c.checks = {box("用原来的mark点尺寸", "same size"), box("发送给机器", "send to", 1)};
    c.operation = [this](const std::vector<int>& k) {
        Cengine& e = theEngine;
        e.cut_mark_points(e.m_mark_cut_pen, e.m_mark_cut_size, k[0]);
        e.close_to_axis();
        if (k[1]) OnSend();
    };
    c.edit_tag = 1;
    RunCommand(c);
}

// The "do with y" box keeps its own value, which File > optimize repeats; the shared
// only-selected switch of the start-point, sort and overcut commands is not touched.
void CvornDoc::OnReduceSP7Mark() {
    Cengine& e = theEngine;
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.checks = {member_box(&e.m_reduce_marks_with_y, "y方向也删除中间的mark点", "do with y")};
    c.operation = [](const std::vector<int>& k) {
        Cengine& e = theEngine;
        e.clear_selection();
        e.reduce_mark_lines(k[0]);
        e.m_reduce_sp7_mark = 1;
        const int n = e.count_selected_plines(0);
        box_in_language(vorn::c_format("find %d ", n), vorn::c_format("总共找到 %d 个多余mark点", n));
    };
    c.edit_tag = 350;
    RunCommand(c);
}

// Switching the edit mode of the view's mouse: the stored mode, its hover pick kind and hint,
// the array-copy refusals, and the tool and selection state reset on a switch.
#include "engine/engine.h"
#include "geometry/path_group.h"
#include "engine/array_cell.h"

namespace {

// Both pointers refer to string literals, which live as long as the program, so nothing here owns
// or frees them.
struct ModeHint {
    const char* en;
    const char* zh;
};

// The hint drawn at the top of the view while a mode other than select is on.
ModeHint mode_hint(int mode) {
    // The mode numbers are shared with pick_kind() and keeps_selection(). A mode added here but
    // not there hovers for nothing and loses the selection when it is entered.
    switch (mode) {
        case 1: return {"move mode: click the start point, then the end point to move,",
                        "移动模式: 左键先点起点,再点终点来实现移动,"};
        case 2: return {"pen-up mode: click a segment the mouse has caught to make it a pen-up move,",
                        "改成空跑模式: 左键点捕捉到的线段会变成空跑,"};
        case 3: return {"break at point mode: click the point to break at,",
                        "节点打断模式: 左键点要打断的节点,"};
        case 4: return {"X move mode: click the start point, then the end point to move,",
                        "X移动模式: 左键先点起点,再点终点来实现移动,"};
        case 5: return {"Y move mode: click the start point, then the end point to move,",
                        "Y移动模式: 左键先点起点,再点终点来实现移动,"};
        case 6: return {"draw line mode: click the start point, then the end point to draw a line, shift switches to horizontal and vertical lines,",
                        "画线模式: 左键先点起点,再点终点来实现画线,按shift切换到画横线竖线模式,"};
        case 7: return {"array copy mode 2:",
                        "阵列复制模式2:"};
        case 8: return {"extend one end to a crossing mode: click the end of the line to extend, then the line it should meet",
                        "单端延伸到交点模式: 左键先点要延伸的线的一端,再点要相交的线"};
        case 9: return {"break at a distance mode: click the end of the caught segment to break from, then enter the distance from that end,",
                        "中间位置打断模式: 左键点捕捉到的线段的要打断的那一端,再输入离端点的距离,"};
        case 10: return {"round corner mode: click the corner point to round,",
                        "倒圆角模式: 左键点要倒角的节点,"};
        case 11: return {"change start point mode: click the point the start should move to, closed lines only,",
                        "改下刀点模式: 左键点下刀点要改到哪个节点,封闭图形才有效,"};
        case 12: return {"measure mode: click the start point, then the end point to measure, the figures show in the status bar at the bottom,",
                        "测量模式: 左键先点起点,再点终点来实现测量,测量数据在最下一行状态栏显示,"};
        case 13: return {"copy mode: click the start point, then the end point to copy,",
                        "复制模式: 左键先点起点,再点终点来实现复制,"};
        case 14: return {"add text mode: click where the text goes,",
                        "添加文字模式: 左键点要添加文字的位置,"};
        case 15: return {"draw half circle mode: click the start point, then the end point,",
                        "画半圆模式: 左键先点起点,再点终点来实现,"};
        case 16: return {"delete point mode: click a point to delete it, or drag a box to delete several,",
                        "删除节点模式: 可以单击删一个点,也可以框选删多个点,"};
        case 17: return {"add point mode: click a caught segment,",
                        "添加节点模式: 左键点捕捉到的线段,"};
        case 18: return {"add circle mode: click where the circle goes,",
                        "添加圆模式: 左键点要添加圆的位置,"};
        case 19: return {"change point mode: catch the point first, then click where it goes,",
                        "改变节点模式: 左键先捕捉起点,再点终点位置来实现,"};
        case 20: return {"square corner mode: click the corner point,",
                        "倒方角模式: 左键点要倒角的节点,"};
        case 21: return {"oblique corner mode: click the corner point,",
                        "倒些角模式: 左键点要倒角的节点,"};
        case 22: return {"draw horizontal and vertical line mode: click the start point, then the end point, shift switches to ordinary lines,",
                        "画横线竖线模式: 左键先点起点,再点终点来实现,按shift切换到普通画线模式,"};
        case 23: return {"add tooth mode: click the place on a caught segment, mind the line's direction,",
                        "添加码齿模式: 左键点捕捉到的线段的位置,注意线条走向,"};
        case 24: return {"extend both ends to a crossing mode: drag a box round the lines to extend, then click the line they should meet,",
                        "两端延伸到交点模式: 框选要延伸的线,再点选要相交的线,"};
        case 25: return {"order in piece by crossings with a line: drag a box round the lines to order, group them, then click the crossing line,",
                        "按与直线交点顺序样片内排序: 框选要排序的线,组合,再点选相交的直线,"};
        case 26: return {"click order mode: click the pieces in the order you want,",
                        "单击鼠标排序模式: 按你想要的顺序依次单击样片,"};
        case 27: return {"three point rotate mode: click the centre, then the start point, then the end point,",
                        "三点旋转模式: 左键先点旋转中心,再点起点,最后点终点,"};
        case 28: return {"manual nesting mode: select a piece, A moves it left, S moves it down, 1 rotates 45 degrees, 2 rotates 90 degrees, 3 and 4 rotate by the step,",
                        "手工排料模式: 先选中一片,按A靠左,按S靠下,1旋转45度,2旋转90度,3,4按步长旋转,"};
        case 29: return {"draw polyline mode: click the start point, then each point the line passes through,",
                        "画多段线模式: 左键先点起点,再依次点途径点来实现画线,"};
        case 30: return {"angle measure mode: click the point to measure, the figures show in the status bar at the bottom",
                        "角度测量模式: 左键点要测量的节点,测量数据在最下一行状态栏显示"};
        case 80: return {"machine polyline mode: move the machine to a place and press the machine's button to add its position to the polyline",
                        "机器画多段线模式: 机器移动到对应位置,按机器的按钮把当前坐标添加到多段线"};
        // Select mode and unknown numbers get empty strings rather than null pointers, so
        // set_edit_mode() can pass the pair on without a test.
        default: return {"", ""};
    }
}

// What the mouse hovers for in each mode: 1 a vertex, 2 a segment, 0 nothing.
int pick_kind(int mode) {
    // The answer becomes m_pick_mark when the mode is switched. The number describes what is
    // caught under the mouse, not what the mode changes: mode 26 orders pieces, yet catches a
    // segment.
    switch (mode) {
        case 1: case 3: case 4: case 5: case 6: case 10: case 11: case 12: case 13: case 15: case 16:
        case 18: case 19: case 20: case 21: case 22: case 27: case 29: case 30:
            return 1;
        case 2: case 9: case 17: case 23: case 26:
            return 2;
        // Covers select mode, array copy and the modes 8, 14, 24, 25, 28 and 80, along with any
        // unknown number.
        default:
            return 0;
    }
}

// Modes that work on the selection the operator already made.
bool keeps_selection(int mode) {
    // Mode 0 is not in the list, so going back to select mode also clears the selection. A mode
    // that needs its lines chosen beforehand has to be listed here.
    switch (mode) {
        case 1: case 4: case 5: case 11: case 13: case 24: case 25: case 27: return true;
        default: return false;
    }
}

}  // namespace

// Returns 0 when the mode is switched or was already on, and 1 after a message when the switch is
// refused. The old mode's closing work comes first, then the entry checks for array copy, and only
// then are the new mode and its state stored.
int Cengine::set_edit_mode(int mode) {
    // Asking for the current mode changes nothing, so a repeated call neither clears the selection
    // nor resets a drawing in progress.
    if (mode == m_edit_mode) return 0;
    // Array copy is left only to the select mode, and entered only from it, with a drawing.
    if (m_edit_mode == 7) {
        // Mode 7 itself was already handled by the test above, so any number other than 0 here is
        // an attempt to go straight to another tool.
        if (mode != 0) {
            message("please exit arr copy mode", "要先退出阵列复制模式,");
            return 1;
        }
        array_reset(*this);
    }
    // Leaving the machine-head polyline with more than two points closes it and ends its edit.
    if (m_edit_mode == 80 && m_click_count > 2 && !m_pieces.empty()) {
        // The polyline is taken to be the first one of the last piece. Its stored points are
        // counted as well as the clicks, since the two are separate figures and closing needs at
        // least three points. This has to happen while m_edit_mode is still 80 and before
        // reset_draw_state() runs.
        Cpiece& last = *m_pieces.back();
        if (!last.plines.empty() && last.plines[0]->count() >= 3) {
            last.plines[0]->set_close(0.0);
            end_edit(1);
        }
    }
    // Both refusals return before m_edit_mode is written, so the operator stays in the mode that
    // was on.
    if (mode == 7) {
        if (m_edit_mode != 0) {
            message("please return select mode", "要先返回选择模式才能进入阵列复制模式,");
            return 1;
        }
        if (count_plines(0) < 1) {
            message("have no graph", "没图形,");
            return 1;
        }
        // Called only once both checks have passed, and while m_edit_mode is still 0.
        array_begin(*this);
    }
    // From here on nothing refuses the switch, so the new mode and the state that goes with it are
    // always set together.
    m_edit_mode = mode;
    m_rubber_rect = m_rubber_line = 0;
    // Any tool turns paging off; going back to select mode leaves the paging state as it is.
    if (mode != 0) set_paging_mode(0);
    reset_draw_state();
    // Set after reset_draw_state(), so that call cannot undo it. With this on, a drag with Shift
    // held in window_select() deselects what it meets instead of selecting it, which helps to
    // correct the group of lines these two modes work on.
    if (mode == 24 || mode == 25) m_add_select = 1;
    // Runs after the old mode has been closed, and spares the selection for modes that act on it:
    // lines picked in select mode are still selected when move mode 1 starts, but not when mode 6
    // does.
    if (!keeps_selection(mode)) clear_selection();
    m_pick_mark = pick_kind(mode);
    const ModeHint hint = mode_hint(mode);
    // The right-click note is appended for every mode, so in select mode the stored text is the
    // note alone. Each part goes through lang_text() separately, and the note brings its own
    // leading space.
    m_mode_hint = std::string(lang_text(hint.en, hint.zh)) + lang_text(" right click returns to select mode", " 点右键返回选择模式");
    return 0;
}

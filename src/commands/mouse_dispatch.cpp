// The view's mouse by edit mode: presses, releases, moves, the wheel and the right button.
// The edits themselves are the engine's; here is when each runs and what surrounds it.
#include "commands/mouse_dispatch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "commands/params.h"
#include "commands/shape_dialogs.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "geometry/pt.h"
#include "geometry/geom.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"
#include "machine/feedback.h"
#include "platform/message.h"
#include "platform/operator.h"
#include "platform/text.h"
#include "shapes/missing_glyphs.h"

namespace vorn {

namespace {

// In screen pixels; divided by the view scale where it is used, so at scale 2 the margin is 3
// model units.
constexpr double kDragBoxPixels = 6;   // a drag-move may start this far outside the selection
// Compared with the sum of both axes and strictly: 2 across and 2 down gives 4 and does not move,
// 3 and 2 does.
constexpr int kDragMovePixels = 4;     // a release this close to the press does not move
constexpr int kDragPreviewPixels = 3;  // the preview follows only beyond this
constexpr int kBandClickPixels = 5;    // modes 24, 25: a release this close is a click
constexpr int kSortClickPixels = 6;    // click sort: a release this close is a click
constexpr int kPanPixels = 2;
constexpr double kZoomStep = 1.3, kZoomStepShift = 3;
// Tested on the scale before the step, so one step may still land below it: 0.012 / 1.3 is about
// 0.0092, and zooming out stops there.
constexpr double kMinZoomOut = 0.01;
// Pan and zoom keep the offsets finite and far inside what a double holds exactly.
constexpr double kMaxViewOffset = 1e12;

int manhattan(ClientPoint a, ClientPoint b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }
// The client origin stands for "no press pending": releases reset m_drag_start to it, and moves
// and releases test for it before they use the start point.
bool is_zero(ClientPoint p) { return p.x == 0 && p.y == 0; }

bool one_of(int mode, std::initializer_list<int> modes) {
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

// The negated comparison also catches NaN, which compares false and becomes the lower limit;
// infinities end at the limit of their sign.
double bounded_offset(double v) {
    if (!(v > -kMaxViewOffset)) return -kMaxViewOffset;
    return std::min(v, kMaxViewOffset);
}

// May be null, so callers test it before use.
Operator* view_op() { return the_operator(); }

// The snap of the hover pick, else the model cursor.
void picked_or(Cengine& e, double& x, double& y) {
    // Without a picked vertex x and y stay untouched, so callers load them with the model cursor
    // first.
    if (e.has_picked_vertex()) {
        Cpt p = e.picked_point();
        x = p.x, y = p.y;
    }
}

// The prompts of the vertex tools, when they ask (the "param prompt" setting): false when
// the operator cancelled. A changed value is kept in the settings file.
bool ask_gap_distance(Cengine& e) {
    Cpar1 d;
    d.value_captions[0] = e.lang_text("distance to the point dist", "到节点的距离dist");
    d.values[0] = e.m_cut_gap_pos;
    if (d.DoModal() != IDOK) return false;
    // An OK with the value unchanged does not rewrite the settings file.
    if (d.values[0] != e.m_cut_gap_pos) {
        e.m_cut_gap_pos = d.values[0];
        e.save_params(0);
    }
    return true;
}

bool ask_round_corner(Cengine& e) {
    Cpar1 d;
    d.value_captions[0] = e.lang_text("corner radius rad", "倒角半径rad");
    d.values[0] = e.m_round_radius;
    d.check_captions[0] = e.lang_text("rounded inwards concave", "倒角凹进去concave");
    d.checks[0] = e.m_round_concave;
    if (d.DoModal() != IDOK) return false;
    // The sign of the radius is dropped: -5 is stored as 5. The inward direction comes from the
    // check box alone.
    const double r = std::fabs(d.values[0]);
    if (r != e.m_round_radius) {
        e.m_round_radius = r;
        e.save_params(0);
    }
    e.m_round_concave = d.checks[0] ? 1 : 0;
    return true;
}

// The status line of the measuring tool: the two clicks' distances along x, along y and
// between them.
std::string distance_line(const Cengine& e, bool zh) {
    // Both lengths are signed, second click minus first: from (10, 5) to (7, 9) the line shows -3,
    // 4 and a distance of 5.
    const double* a = e.m_click_points[0];
    const double* b = e.m_click_points[1];
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double d = std::hypot(dx, dy);
    return zh ? c_format(" x横向长度 : %.3f, y竖向长度 : %.3f, xy对角长度(两点的距离) : %.3f", dx, dy, d)
              : c_format("     x : %.3f,     y : %.3f,     xy(distance) : %.3f", dx, dy, d);
}

// The status line of the angle tool at the picked vertex: its place and its inner and outer
// angle (a polyline's ends have none).
std::string vertex_angle_line(Cengine& e, bool zh) {
    // Needs a picked vertex, since the three indices are used unchecked; mode 30 tests for one
    // before calling.
    const int i = e.m_pick_piece, j = e.m_pick_pline, k = e.m_pick_point;
    Cpline& pl = e.m_pieces[i]->at(j);
    // Decided by index, so the first and last points of a closed polyline get this answer too.
    if (k == 0 || k == pl.count() - 1)
        return zh ? c_format("位置: (样片 %d,线条 %d,节点 %d)  下刀点位置没有角度", i, j, k)
                  : c_format("idx: (piece %d,pline %d,pt %d)  start point have no degree", i, j, k);
    const double a = pl.vertex_angle(k) * 180 / 3.1415926535898;
    // a is the signed turn in degrees and b its supplement with the same sign: a left turn of 30
    // gives 150 inside, a right turn of -30 gives -150.
    const double b = a >= 0 ? 180 - a : -(a + 180);
    if (!zh)
        return c_format(a >= 0 ? "idx:(piece %d,pline %d,pt %d)  degree(left turn>0):(in %.4f, out %.4f)"
                               : "idx:(piece %d,pline %d,pt %d)  degree(right turn<0):(in %.4f, out %.4f)",
                        i, j, k, b, a);
    if (a >= 0) return c_format("位置:(样片 %d,线条 %d,节点 %d)  角度(左拐>0):(内角 %.4f, 外角 %.4f)", i, j, k, b, a);
    return c_format("位置:(样片 %d,线条 %d,节点 %d)  角度(右拐<0):(内角 %.4f, 外角 %.4f)", i, j, k, b, a);
}

}  // namespace

void MouseDispatch::repaint() {
    if (view_op()) view_op()->redraw();
}

// Asked at the press and again at the release, so a drag whose selection or setting has gone in
// between moves nothing.
bool MouseDispatch::drag_move_armed() const {
    const Cengine& e = theEngine;
    return e.m_drag_move && e.count_selected_plines(0) > 0;
}

// Both ends start at the press, and m_band stays as it was: the first move with the button held
// turns it on, so a plain click draws no band.
void MouseDispatch::start_band(ClientPoint p, bool clip) {
    m_drag_start = m_drag_end = p;
    m_clipped = clip;
}

// Both forms of the position go on: the engine's picking calls take client pixels, while placing
// text or circles and the drag origin need model coordinates.
void MouseDispatch::OnLButtonDown(int /*flags*/, ClientPoint p) {
    Cengine& e = theEngine;
    double mx, my;
    e.screen_to_model(p.x, p.y, mx, my);
    left_down_mode(p, mx, my);
}

// Modes that select by window or drag only note the start here and finish in OnLButtonUp. The
// others act on the press itself and close the edit when the engine reports a change, so a click
// that hits nothing leaves no edit behind.
void MouseDispatch::left_down_mode(ClientPoint p, double mx, double my) {
    Cengine& e = theEngine;
    const bool zh = e.m_language < 2;
    const int mode = e.m_edit_mode;
    auto done = [&](int tag) {
        e.end_edit(tag);
        repaint();
    };
    switch (mode) {
        case 0: case 28:
            if (drag_move_armed()) {
                double x0, y0, x1, y1;
                e.selected_plines_box(x0, y0, x1, y1);
                // The model-space margin shrinks as the view zooms in, so the grab zone keeps its
                // width on screen.
                const double w = kDragBoxPixels / e.m_view_scale;
                if (point_in_box(mx, my, x0 - w, y0 - w, x1 + w, y1 + w)) {
                    // The origin is kept in model units; the preview offset and the final move are
                    // both differences from it.
                    m_drag_from[0] = mx, m_drag_from[1] = my;
                    m_drag_moving = 1;
                    e.m_move_preview = 1;
                    e.m_move_offset[0] = e.m_move_offset[1] = 0;
                    repaint();
                }
            }
            // Runs for a started drag as well: the release measures its distance from this point,
            // and a drag that did not move goes on as an ordinary selection click.
            start_band(p, true);
            return;
        case 16: case 24: case 25:
            start_band(p, true);
            return;
        case 1: case 4: case 5: case 13:
            // With no point or remark selected the press begins a selection window; otherwise it
            // is a click for the engine, and m_drag_start stays zero so that the release does not
            // select.
            if (e.count_selected_points() == 0 && e.count_selected_remarks() == 0) {
                start_band(p, true);
                return;
            }
            e.on_draw_click(p.x, p.y);
            repaint();
            if (e.m_sync_projector || e.m_sync_cursor) m_spool_pending = 1;
            return;
        case 2:
            if (e.pen_up_segment_at(p.x, p.y)) done(610);
            return;
        case 3:
            // The third argument chooses the edit at the segment: 1 here, 0 in mode 9, 3 in mode
            // 17.
            if (e.segment_edit_at(p.x, p.y, 1, 0.0)) done(610);
            return;
        case 9:
            // Tested before the prompt, so a click away from a vertex opens no dialog.
            if (!e.has_picked_vertex()) return;
            if (e.m_param_prompt && !ask_gap_distance(e)) return;
            if (e.segment_edit_at(p.x, p.y, 0, 0.0)) e.end_edit(610);
            return;
        case 10:
            if (e.m_param_prompt && !ask_round_corner(e)) return;
            // The flag is 0 or 1 after the prompt, which makes the last argument 0 or 3; modes 20
            // and 21 pass 1 and 2 to the same call.
            if (e.reshape_picked_vertex(p.x, p.y, 3 * e.m_round_concave)) done(730);
            return;
        case 11:
            if (e.change_start_at(p.x, p.y)) e.end_edit(610);
            return;
        case 12:
            if (e.on_draw_click(p.x, p.y)) show_status(distance_line(e, zh), 0);
            repaint();
            return;
        case 14: {
            // m_drag_end holds the place of the last press in this mode, so a second press on the
            // same pixel, as in a double click, does not open the dialog again.
            if (p == m_drag_end) return;
            CtextDlg d;
            d.preset();
            if (d.DoModal() == IDOK) {
                if (d.take()) e.save_params(0);
                // Mode 2 stores the text as a remark with its size and angle; other modes have
                // make_text draw it, and the edit is closed only if something was drawn.
                if (e.m_import_text_mode == 2) {
                    Cremark r;
                    r.x = mx, r.y = my;
                    r.text = e.m_text;
                    r.size = e.m_text_height;
                    r.angle = e.m_text_angle;
                    e.m_remarks.push_back(r);
                    repaint();
                } else {
                    // Reset before drawing and reported after it, so the report covers this text
                    // alone; it also runs when nothing was drawn.
                    vorn::reset_missing_glyphs();
                    const int drawn = e.make_text(mx, my, nullptr);
                    vorn::report_missing_glyphs(e.m_language);
                    if (drawn) done(130);
                }
            }
            // Also set after Cancel, so pressing the same pixel again does not bring the dialog
            // back.
            m_drag_end = p;
            return;
        }
        case 17:
            if (e.segment_edit_at(p.x, p.y, 3, 0.0)) done(110);
            return;
        case 18: {
            if (p == m_drag_end) return;
            // The ellipse is given by its box around the centre, which snaps to a picked vertex:
            // diameter 10 at (20, 30) spans (15, 25) to (25, 35).
            const double r = e.m_circle_diameter / 2;
            double cx = mx, cy = my;
            picked_or(e, cx, cy);
            // Zero means success here, unlike the engine calls above that return nonzero for a
            // change.
            if (e.add_ellipse(7, cx - r, cy - r, cx + r, cy + r, 0) == 0) done(130);
            m_drag_end = p;
            return;
        }
        case 20: case 21: {
            if (e.m_param_prompt) {
                Cpar2 d;
                d.values[0] = e.m_chamfer_size[0];
                d.values[1] = e.m_chamfer_size[1];
                if (d.DoModal() != IDOK) return;
                e.m_chamfer_size[0] = d.values[0];
                e.m_chamfer_size[1] = d.values[1];
            }
            if (e.reshape_picked_vertex(p.x, p.y, mode == 20 ? 1 : 2)) done(731);
            return;
        }
        case 22:
            // Asked from the second click on. Cancel keeps the former length, and the click still
            // goes to the engine.
            if (e.m_click_count != 0) {
                Cpar1 d;
                d.value_captions[0] = e.lang_text("length dist", "长度dist");
                d.values[0] = e.m_axis_line_len;
                if (d.DoModal() == IDOK) e.m_axis_line_len = d.values[0];
            }
            if (e.on_draw_click(p.x, p.y)) repaint();
            return;
        case 6: case 15: case 19: case 29:
            if (e.on_draw_click(p.x, p.y)) repaint();
            return;
        case 23:
            if (!e.has_picked_vertex()) return;
            // Passes the index before the picked point, so picking point 3 hands over 2; zero
            // again means success.
            if (e.add_size_marks(e.m_pick_piece, e.m_pick_pline, e.m_pick_point - 1, e.m_hit_along) == 0) done(110);
            return;
        case 26:
            // The start is needed by the release, which accepts a click only near it.
            m_drag_start = m_drag_end = p;
            return;
        case 27:
            // Lines must be selected before they can be turned: without a selection the press
            // opens a window, with one it goes to the engine.
            if (e.count_selected_plines(0) == 0) {
                start_band(p, true);
                return;
            }
            e.on_draw_click(p.x, p.y);
            repaint();
            return;
        case 8:
            e.on_draw_click(p.x, p.y);
            repaint();
            return;
        case 30:
            if (!e.has_picked_vertex()) return;
            show_status(vertex_angle_line(e, zh), 0);
            repaint();
            return;
        default:  // 7 array copy, 80 machine polyline
            return;
    }
}

void MouseDispatch::OnLButtonUp(int flags, ClientPoint p) {
    Cengine& e = theEngine;
    const int mode = e.m_edit_mode;
    const ClientPoint s = m_drag_start;
    const bool shift = flags & kShift;
    // The work per mode sits in a lambda so that its early returns still reach the cleanup below:
    // start point, band and clipping are reset, the pick is refreshed and the extents are updated
    // on every path.
    [&] {
        if (one_of(mode, {0, 28}) && m_drag_moving) {
            const bool moved = drag_move_armed() && manhattan(s, p) > kDragMovePixels && !is_zero(s);
            // A drag that did not move leaves no preview behind either.
            m_drag_moving = 0;
            e.m_move_preview = 0;
            e.m_move_offset[0] = e.m_move_offset[1] = 0;
            if (moved) {
                double mx, my;
                e.screen_to_model(p.x, p.y, mx, my);
                // One move by the whole distance from press to release; the preview offsets were
                // for display and are already back to zero.
                e.move_selected(mx - m_drag_from[0], my - m_drag_from[1]);
                e.end_edit(420);
                repaint();
                return;
            }
        }
        // A zero start means that the press was not a window start, for example a mode 1 click the
        // engine has already handled.
        if (!one_of(mode, {0, 1, 4, 5, 13, 16, 24, 25, 26, 27, 28}) || is_zero(s)) return;
        m_band = false;
        if (mode == 16) {
            if (e.erase_in_rect(s.x, s.y, p.x, p.y)) {
                e.end_edit(210);
                repaint();
            }
            return;
        }
        auto window = [&](ClientPoint a, ClientPoint b) {
            return e.m_inside_click_select == 1 ? e.window_select(a.x, a.y, b.x, b.y, shift)
                                                : e.window_select_plines(a.x, a.y, b.x, b.y, shift);
        };
        // These modes work in two stages. A window drag, or any release while nothing is selected,
        // selects lines; a click on one of several selected lines then makes that line the target
        // for the others.
        if (mode == 24 || mode == 25) {
            if (manhattan(s, p) > kBandClickPixels || e.count_selected_plines(0) == 0) {
                if (window(s, p)) {
                    repaint();
                    e.end_edit(kEditSelectionOnly);
                }
                return;
            }
            int piece = -1, pline = 0;
            bool target = false;
            if (e.m_inside_click_select == 1) {
                // The hit piece must hold a single polyline, which is why pline can stay 0. More
                // than one selected line is required, since the target needs others to act on.
                target = e.select_piece_at(s.x, s.y, &piece) && e.m_pieces[piece]->count() == 1 &&
                         e.m_pieces[piece]->all_plines_selected() && e.count_selected_plines(0) > 1;
            } else {
                int end = 0;
                target = e.select_pline_at(s.x, s.y, &piece, &pline, &end) &&
                         e.m_pieces[piece]->at(pline).selected && e.count_selected_plines(0) > 1;
            }
            if (target) {
                // Stays 0 in mode 24 and when prompting is off.
                int reverse = 0;
                if (mode == 25 && e.m_param_prompt) {
                    Cpar1 d;
                    d.value_captions[0] = "";
                    d.check_captions[0] = e.m_language > 1 ? "reverse" : "允许起点终点反向";
                    if (d.DoModal() != IDOK) {
                        if (view_op()) view_op()->focus_view();
                        return;
                    }
                    reverse = d.checks[0];
                }
                if (mode == 24) e.extend_selected_to(piece, pline);
                else e.order_selected_by_line(piece, pline, reverse);
                // The target is deselected, so that the lines worked on remain as the selection.
                if (e.m_inside_click_select == 1) e.m_pieces[piece]->select(0);
                else e.m_pieces[piece]->at(pline).set_selected(0);
                e.end_edit(mode == 24 ? 410 : 520);
            }
            repaint();
            return;
        }
        // Unless adding is on or Shift is held, the old selection goes first and is closed as its
        // own edit; a click on empty ground therefore just deselects.
        if (!e.m_add_select && e.count_selected_plines(0) > 0 && !shift) {
            e.clear_selection();
            e.end_edit(kEditSelectionOnly);
            e.m_repaint_ticks = 1;
        }
        if (e.m_inside_click_select == 1 && mode == 26) {
            e.clear_selection();
            int n = -1;
            if (e.select_piece_at(p.x, p.y, &n) && manhattan(s, p) < kSortClickPixels) {
                const int count = e.piece_count();
                // A reference to the engine's counter: each accepted click fills the next
                // position, and the count carries over to the following click.
                int& k = e.m_click_sort_next;
                // A counter outside the current pieces restarts at 0, which is valid because a
                // piece was just hit.
                if (k < 0 || k >= count) k = 0;
                // The last argument tells whether the clicked piece comes from before the target
                // position: for k = 2, piece 5 passes 0 and piece 1 passes 1. The lines below then
                // take m_pieces[k] as the piece just placed.
                e.move_piece_order(k, n, n < k ? 1 : 0);
                if (e.m_special_mode == kSpecialClickSort) e.m_pieces[k]->set_sp(1, 0);
                ++k;
                // After the last piece the counter is held at the last valid index and the mode
                // ends: with 4 pieces it goes from 3 to 4 and back to 3.
                if (k >= count) {
                    e.message("finish", "排序完成");
                    k = count - 1;
                    e.set_edit_mode(0);
                }
                e.end_edit(530);
                repaint();
            }
            return;
        }
        const int hit = e.m_inside_click_select == 1 ? e.window_select(s.x, s.y, p.x, p.y, shift)
                                                     : e.window_select_plines(s.x, s.y, p.x, p.y, shift);
        if (hit) {
            // With cursor sync on, a successful selection goes straight to mode 1, where the next
            // press reaches the engine as a click if points are selected.
            if (e.m_sync_cursor) {
                e.set_edit_mode(1);
                repaint();
                if (e.m_sync_projector || e.m_sync_cursor) m_spool_pending = 1;
            }
            repaint();
            e.end_edit(kEditSelectionOnly);
        }
    }();
    m_drag_start = {};
    m_band = false;
    if (one_of(mode, {26, 28})) {
        m_drag_moving = 0;
        e.m_move_preview = 0;
    }
    m_clipped = false;
    // m_pick_mark is 0 when picking is off, else the hit test's argument plus one. The pick is
    // renewed because the edit may have changed what lies under the cursor.
    if (e.m_pick_mark) {
        e.hit_test(p.x, p.y, e.m_pick_mark - 1);
        repaint();
    }
    e.selection_extents(1);
}

void MouseDispatch::OnLButtonDblClk(int, ClientPoint) {
    theEngine.m_fit_view = 1;
    repaint();
}

void MouseDispatch::OnMButtonDown(int, ClientPoint p) {
    // m_drag_start marks the pan as active, while m_drag_end moves along with it as the last
    // position applied.
    m_drag_start = m_drag_end = p;
    m_clipped = true;
    m_cursor = ViewCursor::size_all;
}

void MouseDispatch::OnMButtonUp(int, ClientPoint) {
    if (is_zero(m_drag_start)) return;
    repaint();
    m_drag_start = m_drag_end = {};
    m_clipped = false;
    m_cursor = ViewCursor::arrow;
}

// kind tells what the second point means: 0 none, 1 the first click of a running operation, 2 the
// opposite corner of a selection window. The fields are set before the write that sends them out.
void MouseDispatch::record_cursor(double mx, double my, int kind, double fx, double fy) {
    Cengine& e = theEngine;
    e.m_cursor_pt[0] = mx, e.m_cursor_pt[1] = my;
    e.m_cursor_kind = kind;
    e.m_cursor_pt2[0] = fx, e.m_cursor_pt2[1] = fy;
    e.write_spool_cursor();
}

// The projector follows the cursor once it moved farther than one view scale, taken as mm.
static bool cursor_moved(const Cengine& e, double mx, double my) {
    // Measured from the last recorded position, so slow movements add up until they pass the
    // threshold: at scale 2 the sum of both axes must exceed 2 model units.
    return e.m_sync_cursor && std::fabs(mx - e.m_cursor_pt[0]) + std::fabs(my - e.m_cursor_pt[1]) > e.m_view_scale;
}

void MouseDispatch::plain_cursor_update(double mx, double my) {
    if (cursor_moved(theEngine, mx, my)) record_cursor(mx, my, 0, 0, 0);
}

void MouseDispatch::hover(ClientPoint p) {
    Cengine& e = theEngine;
    if (!e.m_pick_mark) return;
    // Saved before hit_test overwrites them; moving about over the same vertex then costs no
    // repaint.
    const int i = e.m_pick_piece, j = e.m_pick_pline, k = e.m_pick_point;
    e.hit_test(p.x, p.y, e.m_pick_mark - 1);
    if (i != e.m_pick_piece || j != e.m_pick_pline || k != e.m_pick_point) repaint();
}

void MouseDispatch::OnMouseMove(int flags, ClientPoint p) {
    Cengine& e = theEngine;
    const int mode = e.m_edit_mode;
    double mx, my;
    e.screen_to_model(p.x, p.y, mx, my);
    // Ctrl is ignored, and Shift is accepted with the left button only: Shift with the middle
    // button does not pan but goes on to the tracking below.
    const int buttons = flags & ~kCtrl;
    if (buttons == kLeft || buttons == (kLeft | kShift)) {
        if (one_of(mode, {0, 28}) && m_drag_moving) {
            // The preview starts at a distance of 4 pixels, the release needs 5 to move anything.
            if (!is_zero(m_drag_start) && manhattan(m_drag_start, p) > kDragPreviewPixels) {
                e.m_move_offset[0] = mx - m_drag_from[0];
                e.m_move_offset[1] = my - m_drag_from[1];
                repaint();
            }
            return;
        }
        if (!one_of(mode, {0, 28, 1, 4, 5, 13, 16, 24, 25, 27})) return;
        // The button is down but no window was started, so just the cursor position is passed on.
        if (is_zero(m_drag_start)) {
            plain_cursor_update(mx, my);
            return;
        }
        if (cursor_moved(e, mx, my)) {
            double fx, fy;
            e.screen_to_model(m_drag_start.x, m_drag_start.y, fx, fy);
            record_cursor(mx, my, 2, fx, fy);
        }
        m_drag_end = p;
        m_band = true;
        return;
    }
    if (buttons == kMiddle) {
        plain_cursor_update(mx, my);
        m_cursor = ViewCursor::size_all;
        // Smaller movements leave m_drag_end in place and so add up until they count.
        if (!is_zero(m_drag_start) && manhattan(m_drag_end, p) > kPanPixels) {
            e.m_view_off_x = bounded_offset(e.m_view_off_x + (p.x - m_drag_end.x));
            // Client y grows downwards and the view offset upwards, hence the minus: dragging from
            // (100, 100) to (110, 105) adds 10 to x and takes 5 from y.
            e.m_view_off_y = bounded_offset(e.m_view_off_y - (p.y - m_drag_end.y));
            repaint();
            m_drag_end = p;
        }
        return;
    }
    if (one_of(mode, {1, 4, 5, 13})) {
        if (e.count_selected_points() > 0) hover(p);
        if (!e.m_move_preview) {
            plain_cursor_update(mx, my);
            return;
        }
        double x = mx, y = my;
        picked_or(e, x, y);
        const double* from = e.m_click_points[0];
        e.m_rubber_to[0] = x, e.m_rubber_to[1] = y;
        // Mode 5 holds x and mode 4 holds y: from (10, 10) to (14, 17) the offset is (4, 0) in
        // mode 4 and (0, 7) in mode 5.
        e.m_move_offset[0] = mode == 5 ? 0 : x - from[0];
        e.m_move_offset[1] = mode == 4 ? 0 : y - from[1];
        repaint();
        if (cursor_moved(e, mx, my)) {
            record_cursor(mx, my, 1, from[0], from[1]);
            m_spool_pending = 1;
        }
        return;
    }
    if (mode == 27) {
        hover(p);
        if (e.m_rotate_preview) {
            double x = mx, y = my;
            picked_or(e, x, y);
            // The third x, y pair of the rotation follows the cursor or the vertex it snaps to.
            e.m_rotate_points[4] = x, e.m_rotate_points[5] = y;
            e.m_rubber_to[0] = x, e.m_rubber_to[1] = y;
            repaint();
        }
        return;
    }
    if (e.m_pick_mark) {
        e.hit_test(p.x, p.y, e.m_pick_mark - 1);
        repaint();
    }
    // Once a first click is there, the rubber line runs from it to the cursor, and the recorded
    // position carries that click as its second point.
    if (one_of(mode, {6, 12, 15, 19, 22, 29}) && e.m_click_count > 0) {
        double x = mx, y = my;
        picked_or(e, x, y);
        e.m_rubber_to[0] = x, e.m_rubber_to[1] = y;
        repaint();
        if (cursor_moved(e, mx, my)) record_cursor(mx, my, 1, e.m_click_points[0][0], e.m_click_points[0][1]);
        return;
    }
    plain_cursor_update(mx, my);
}

void MouseDispatch::OnRButtonUp(int, ClientPoint) {
    CancelMouseOperation();
    if (m_doc) m_doc->RecordOperation(2001, 0.0, 0);
}

// Besides the selection and the mode, a half-done window or drag is dropped, so that a later move
// or release finds no start point. The edit is closed as a mere selection change.
int MouseDispatch::CancelMouseOperation() {
    Cengine& e = theEngine;
    e.clear_selection();
    e.set_edit_mode(0);
    if (view_op()) {
        view_op()->show_current_page();
        view_op()->reset_run_index();
    }
    m_drag_start = {};
    m_band = false;
    e.set_paging_mode(0);
    m_drag_moving = 0;
    e.m_move_preview = 0;
    m_clipped = false;
    repaint();
    e.end_edit(kEditSelectionOnly);
    e.selection_extents(1);
    return 0;
}

void MouseDispatch::OnMouseWheel(int flags, int delta, ClientPoint p) {
    Cengine& e = theEngine;
    if (e.m_sync_cursor && e.m_edit_mode == 1 && e.m_click_count == 1 && !e.m_drag_move) {
        if (delta == 0) return;
        // Only the sign of delta counts, so one event turns by one step however large its delta;
        // the step is in degrees.
        const double a = (delta > 0 ? e.m_rotate_step : -e.m_rotate_step) * kDegToRad;
        e.rotate_selection(a, 0, 0, 0);
        e.end_edit(430);
        e.m_repaint_ticks = 1;
        return;
    }
    zoom(delta, flags, p);
}

void MouseDispatch::zoom(int delta, int flags, ClientPoint p) {
    Cengine& e = theEngine;
    const double old = e.m_view_scale;
    const double step = (flags & kShift) ? kZoomStepShift : kZoomStep;
    double scale = old;
    // At the upper limit the result equals the old scale and the test below ends the call.
    if (delta > 0) scale = std::min(old * step, Cengine::kMaxViewScale);
    else if (delta < 0 && old > kMinZoomOut) scale = old / step;
    // Also stops a zero or NaN scale before the divisions by the old scale.
    if (!(scale > 0) || scale == old) return;
    e.m_view_scale = scale;
    e.m_repaint_ticks = 1;
    // Keeps the model point under the cursor in place: at x = 100 with offset 20, going from scale
    // 1 to 1.3 gives 100 - 80 * 1.3 = -4, and model x 80 is drawn at 80 * 1.3 - 4 = 100 again.
    e.m_view_off_x = bounded_offset(p.x - (p.x - e.m_view_off_x) / old * scale);
    // The same with client y negated, because it grows downwards.
    e.m_view_off_y = bounded_offset(-p.y - (-p.y - e.m_view_off_y) / old * scale);
}

}  // namespace vorn

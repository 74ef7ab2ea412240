// Placement and whole-drawing transforms (Cengine methods of this family): close to axis and
// the alignments, moves, rotations, the X/Y exchange, mirrors, the incline corrections and
// zoom. The per-piece and per-polyline transforms they apply are in src/geometry/transform.cpp.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/worker_steps.h"
#include "geometry/arc.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"

namespace {

constexpr double kAxisGap = 0.001;     // mm left between the drawing and the line it is placed on
constexpr double kAlreadyThere = 1e-4;  // a smaller shift is no placement
constexpr double kMaxIncline = 0.1;

// Polylines are shifted first: the first one opens the edit, and its undo snapshot must still
// hold the remarks where they were. Once the edit is open the pieces move on the pool;
// no stop is looked at, as a drawing moved in part is no drawing.
void shift(Cengine& e, double dx, double dy, bool only_selected, int remark_flag) {
    const vorn::StayOnCaller small = stay_on_caller_if_small(e);
    auto move = [&](Cpiece& p) {
        if (!only_selected || p.all_plines_selected()) p.move(dx, dy);
    };
    auto edit_open = [&e] { return e.m_no_edits > 0 || (e.m_pending_edit != 0 && e.m_pending_edit != kEditSelectionOnly); };
    const int n = e.piece_count();
    int k = 0;
    for (; k < n && !edit_open(); ++k) move(*e.m_pieces[k]);
    // In runs of pieces: a move is little work for a piece.
    const size_t left = static_cast<size_t>(n - k);
    const int runs = pool_run_count(left);
    run_tasks_apart(e, runs, [&](int r) {
        for (size_t t = pool_run_start(left, runs, r); t < pool_run_start(left, runs, r + 1); ++t) move(*e.m_pieces[k + t]);
        return true;
    });
    for (Cremark& r : e.m_remarks)
        if (remark_flag < 0 || (remark_flag == 0 ? r.selected != 0 : r.selected == remark_flag)) r.x += dx, r.y += dy;
}

constexpr int kAllRemarks = -1, kSelectedRemarks = 0, kRemarksFlaggedOne = 1;

int place(Cengine& e, double dx, double dy) {
    if (std::fabs(dx) + std::fabs(dy) < kAlreadyThere) return 1;
    shift(e, dx, dy, false, kAllRemarks);
    return 0;
}

}  // namespace

int Cengine::close_to_axis() {
    if (m_special_mode == kSpecialAxisToYPlus) return close_to_axis_top();
    update_extents(1);
    return place(*this, m_origin_x - m_ext_min_x + kAxisGap, m_origin_y - m_ext_min_y + kAxisGap);
}

int Cengine::close_to_axis_top() {
    update_extents(1);
    return place(*this, m_origin_x - m_ext_min_x + kAxisGap, m_work_y - m_ext_max_y - m_origin_y - kAxisGap);
}

int Cengine::align_right_bottom() {
    update_extents(1);
    return place(*this, m_work_x - m_ext_max_x - m_origin_x - kAxisGap, m_origin_y - m_ext_min_y + kAxisGap);
}

int Cengine::align_left_x() {
    update_extents(1);
    return place(*this, m_origin_x - m_ext_min_x + kAxisGap, 0);
}

int Cengine::align_bottom_y() {
    update_extents(1);
    return place(*this, 0, m_origin_y - m_ext_min_y + kAxisGap);
}

int Cengine::close_to_origin() {
    selection_extents(1);
    double dx = m_origin_x - m_sel_min_x + kAxisGap, dy = m_origin_y - m_sel_min_y + kAxisGap;
    if (std::fabs(dx) + std::fabs(dy) < kAlreadyThere) return 1;
    shift(*this, dx, dy, true, kSelectedRemarks);
    return 0;
}

int Cengine::move_all(double dx, double dy) {
    if (std::fabs(dx) < kSamePoint && std::fabs(dy) < kSamePoint) return 0;
    shift(*this, dx, dy, false, kAllRemarks);
    return 0;
}

int Cengine::move_selected(double dx, double dy) {
    if (std::fabs(dx) < kCloseGap && std::fabs(dy) < kCloseGap) return 0;
    shift(*this, dx, dy, true, kRemarksFlaggedOne);
    return 0;
}

int Cengine::rotate_all(double angle, double cx, double cy) {
    for (auto& p : m_pieces) p->rotate(cx, cy, angle);
    for (Cremark& r : m_remarks) rotate_point(r.x, r.y, cx, cy, angle);
    return 0;
}

int Cengine::rotate_selection(double angle, int has_centre, double x, double y) {
    if (std::fabs(angle) < kNoMove) return 1;
    if (!has_centre) {
        double x0 = kBoxStart, y0 = kBoxStart, x1 = -kBoxStart, y1 = -kBoxStart;
        for (auto& p : m_pieces) {
            if (!p->all_plines_selected()) continue;
            double a, b, c, d;
            p->get_box(a, b, c, d);
            x0 = std::min(x0, a), y0 = std::min(y0, b), x1 = std::max(x1, c), y1 = std::max(y1, d);
        }
        if (x0 > x1) return 0;
        x = (x0 + x1) / 2, y = (y0 + y1) / 2;
    }
    for (auto& p : m_pieces)
        if (p->all_plines_selected()) p->rotate(x, y, angle);
    for (Cremark& r : m_remarks)
        if (r.selected) rotate_point(r.x, r.y, x, y, angle);
    return 0;
}

int Cengine::exchange_xy() {
    if (m_rotated_90 == 0) {
        rotate_all(-kHalfPi, 0, 0);
        move_all(0, m_work_y);
        m_rotated_90 = 1;
    } else {
        rotate_all(kHalfPi, 0, 0);
        move_all(m_work_y, 0);
        m_rotated_90 = 0;
    }
    reset_page_state();
    return 0;
}

int Cengine::toggle_rotation_90() {
    rotate_all(m_rotated_90 ? -kHalfPi : kHalfPi, 0, 0);
    close_to_axis();
    m_rotated_90 = m_rotated_90 ? 0 : 1;
    reset_page_state();
    return 0;
}

namespace {

// Mirrors every wholly selected piece; type 0 about the middle of the selection's box along the
// axis (0 x, 1 y) the mirror line crosses, the other types as the piece's mirror takes them.
template <class Mirror>
void mirror_selected(Cengine& e, int type, int axis, Mirror mirror) {
    double at = 0;
    if (type == 0) {
        double box[4];
        e.selected_plines_box(box[0], box[1], box[2], box[3]);
        at = (box[axis] + box[axis + 2]) / 2;
    }
    for (auto& p : e.m_pieces)
        if (p->all_plines_selected()) mirror(*p, at);
}

}  // namespace

int Cengine::mirror_x(int type) {
    mirror_selected(*this, type, 1, [type](Cpiece& p, double y) { p.mirror_x(type, y); });
    return 0;
}

int Cengine::mirror_y(int type) {
    mirror_selected(*this, type, 0, [type](Cpiece& p, double x) { p.mirror_y(type, x); });
    return 0;
}

int Cengine::mirror_all_x_about_zero() {
    for (auto& p : m_pieces) p->mirror_x(3, 0);
    return 0;
}

int Cengine::mirror_all_y_about_zero() {
    for (auto& p : m_pieces) p->mirror_y(3, 0);
    return 0;
}

namespace {

// The refusals both inclines share: 0 when the incline may go ahead.
int incline_refusal(Cengine& e, double k, const char* too_large_en) {
    if (e.count_plines(0) < 1) return -1;
    if (std::fabs(k) < kNoMove) return -1;
    if (std::fabs(k) > kMaxIncline) {
        e.message(too_large_en, "倾斜比例太大,不能超过0.1");
        return -1;
    }
    if (e.m_inclined_once == 1) {
        e.message("already done", "已经倾斜过了,重新打开图形,或者点新建清除图形,重新来");
        return -2;
    }
    return 0;
}

}  // namespace

int Cengine::incline_x(double k, double y0) {
    if (int rc = incline_refusal(*this, k, "oblique too large >0.1")) return rc;
    for (int i = static_cast<int>(m_pieces.size()) - 1; i >= 0; --i) m_pieces[i]->incline_x(k, y0);
    m_inclined_once = 1;
    return 0;
}

// Page by page, each page is inclined where it lies in the window, so the correction follows
// the material as it is fed. A page that cannot be set up brings the whole drawing back as it
// was before the incline (the ring's spare slot holds it), so a retry never shears the pages
// already done a second time.
int Cengine::incline_y(double k, double x0, int per_page) {
    if (int rc = incline_refusal(*this, k, "oblique too large > 0.1")) return rc;
    if (per_page == 0 || m_paging_on == 0) {
        for (auto& p : m_pieces) p->incline_y(k, x0);
        m_inclined_once = 1;
        return 0;
    }
    constexpr int kSpare = 20;
    if (save_undo_slot(kSpare) != 0) return 1;  // a signal: the program ends, nothing is inclined
    int rc = 0;
    if (m_adjust_last_page) split_pages(1);
    for (rc = first_page(); rc == 0; rc = next_page()) {
        for (int i = 0; i < piece_count(); ++i)
            if (piece_in_page(i)) m_pieces[i]->incline_y(k, x0);
        m_first_page = 0;
        if (m_last_page) break;
    }
    if (rc != 0) {
        restore_slot(kSpare);
        reset_page_state();
        message("page error", "分页错误");
    } else {
        m_inclined_once = 1;
    }
    clear_undo_slot(kSpare);
    return rc != 0 ? 1 : 0;
}

int Cengine::scale_pieces(double sx, double sy, int type, int selected_only, double px, double py, int first) {
    if (sx == 1 && sy == 1) return 0;  // exact: only an explicit factor of 1 is no zoom
    for (int i = static_cast<int>(m_pieces.size()) - 1; i >= std::max(first, 0); --i) {
        Cpiece& p = *m_pieces[i];
        if (selected_only && !p.all_plines_selected()) continue;
        p.scale(sx, sy, type, px, py);
    }
    return 0;
}

// Blade lag and lead compensation, corner overcut, corner rounding, cutting outward and sharp
// grooves over the whole drawing, each with its guards and its own refusal texts. The
// per-piece steps are in src/geometry/compensation.cpp and corner_shaping.cpp.
#include <cmath>

#include "engine/engine.h"
#include "engine/worker_steps.h"
#include "geometry/path_group.h"

namespace {

// The once-per-drawing guard: a whole-drawing run after one has compensated is refused.
bool already_compensated(const Cengine& e, int only_selected, const char* en, const char* zh) {
    // A run on the selection passes even when m_compensated is set, and its callers do not set the
    // flag after it, so it can be repeated.
    if (only_selected != 0 || !e.m_compensated) return false;
    e.message(en, zh);
    return true;
}

// Forward cut and corner overcut work with a negative distance.
bool negative_dist_refused(Cengine& e, const char* zh) {
    // The sign is flipped in the engine's own field and stays flipped after the call, even if the
    // run is then refused: 0.5 becomes -0.5 and passes, while 0.05 keeps its sign and is refused
    // below.
    if (e.m_overcut_dist > 0.1) e.m_overcut_dist = -e.m_overcut_dist;
    if (!(e.m_overcut_dist > -0.1)) return false;
    e.message("out of range", zh);
    return true;
}

}  // namespace

// Works with a positive distance, the opposite of forward_cut. Returns -1 for a setting out of
// range, -2 when the guard refuses and 0 when done; no piece is touched before all three checks
// pass.
int Cengine::backward_cut(int only_selected) {
    if (m_overcut_dist < -0.1) m_overcut_dist = -m_overcut_dist;
    if (m_overcut_dist < 0.1) {
        message("out of range", "过切长度要大于 0.1 ,");
        return -1;
    }
    if (m_overcut_angle > 60) {
        message("out of range 2", "提刀角度要小于 60 ,");
        return -1;
    }
    if (already_compensated(*this, only_selected, "already done, please reopen graph",
                            "已经补偿过了,要在信息菜单里面清除标志,或者重新打开图形,或者点新建清除图形,重新来,"))
        return -2;
    for_each_piece(*this, true, [&](Cpiece& p) { p.backward_cut(only_selected); });
    // Set only after the pieces are done, so a refused run never blocks a later one.
    if (only_selected == 0) m_compensated = 1;
    return 0;
}

int Cengine::forward_cut(int only_selected) {
    if (negative_dist_refused(*this, "过切长度要小于 -0.1 ,")) return -1;
    if (already_compensated(*this, only_selected, "already done,please reopen graph",
                            "已经补偿过了,要在信息菜单里面清除标志,或者重新打开图形,或者点新建清除图形,重新来,"))
        return -2;
    for_each_piece(*this, true, [&](Cpiece& p) { p.forward_cut(only_selected); });
    if (only_selected == 0) m_compensated = 1;
    return 0;
}

int Cengine::corner_overcut(int only_selected) {
    if (negative_dist_refused(*this, "过切长度要小于 -0.1")) return -1;
    if (already_compensated(*this, only_selected, "already done,please reopen graph",
                            "已经补偿过了,要在信息菜单里面清除标志,或者重新打开图形,或者点新建清除图形,重新来"))
        return -2;
    for_each_piece(*this, true, [&](Cpiece& p) { p.corner_overcut(only_selected ? 1 : 0); });
    m_show_nodes = 1;  // the operator sees the vertices that moved
    if (only_selected == 0) m_compensated = 1;
    return 0;
}

// Does not read or set m_compensated, so repeated runs are not refused. A size under 0.03 either
// way changes nothing and still returns 0.
int Cengine::round_corners_all(double size, double max_deg, double min_deg, int only_selected, int kind) {
    if (std::fabs(size) < 0.03) return 0;
    for_each_piece(*this, true, [&](Cpiece& p) { p.round_corner(size, max_deg, min_deg, only_selected, kind); });
    return 0;
}

int Cengine::cut_outward(double limit_deg) {
    m_paging_mode = m_send_lists_ready = 0;
    for_each_piece(*this, true, [&](Cpiece& p) { p.cut_outward(limit_deg); });
    return 0;
}

int Cengine::sharpen_grooves(double width) {
    for_each_piece(*this, true, [&](Cpiece& pc) {
        // Polylines whose sp is 1 or less are left as they are.
        for (int k = pc.count() - 1; k >= 0; --k)
            if (pc.at(k).sp > 1) pc.at(k).sharp_groove(width);
    });
    return 0;
}

int Cengine::run_overcut_code(int code) {
    // The setting fills the tens and the code the units: with m_consider_other at 1, code 3023
    // passes 10 and code 3024 passes 11.
    const int other = 10 * m_consider_other;
    switch (code) {
    case 3023: return overcut(other + 0, 1, 0);
    case 3024: return overcut(other + 1, 1, 0);
    case 3025: return overcut(other + 1, 1, 1);
    case 1016: return overcut(other + 1, 0, 1);
    // The cuts may have flipped the distance's sign, so fabs makes 0.5 and -0.5 both give 0.55.
    case 1015: return straighten(std::fabs(m_overcut_dist * -1.1));
    case 1014: return forward_cut(0);
    case 3026: return forward_cut(1);
    case 3015:
        // A radius of 0.02 still reaches straighten, but round_corners_all then returns at once.
        if (m_round_radius < 1) straighten(m_round_radius);
        return round_corners_all(m_round_radius, m_round_max_angle, m_round_min_angle, 1, 0);
    case 3016:
        if (m_round_dist < 1) straighten(m_round_dist);
        return round_corners_all(m_round_dist, m_round_max_angle, m_round_min_angle, 1, 1);
    // Unlike the two kinds above, which pass a fixed 1, the selection flag comes from a setting.
    case 3017: return round_corners_all(m_round_error, m_round_max_angle, m_round_min_angle, m_round_error_sel, 2);
    case 1049: return cut_outward(m_up_angle);
    default: return 1;
    }
}

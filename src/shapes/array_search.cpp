// The searches of array-copy mode: the tightest column and row gaps for a minimum distance
// between cutting lines, the best turn of odd rows or columns, the best stagger and the counts
// that fit a rectangle. Overlap is asked of the clipping library through clip_intersection.
#include <cmath>

#include "engine/engine.h"
#include "shapes/array_mode.h"
#include "geometry/path_group.h"
#include "shapes/array_limits.h"

namespace {

constexpr double kNoShift = 3e-4;   // a shift up to this counts as none
constexpr double kPlainTest = 0.03;  // gaps and shifts up to this test one copy against one
constexpr double kLeastHalfGap = 0.0055;
constexpr double kFailed = 99;

bool both_shifted(double sx, double sy) { return std::fabs(sx) > kNoShift && std::fabs(sy) > kNoShift; }

// Refusals every search shares; the message is shown and 0 returned when the values allow one.
int search_refusal(const Cengine& e, int col_kind, int row_kind, double sx, double sy) {
    if (col_kind && row_kind) return e.message("col and row mirror", "行列同时 镜像 的时候不运行自动计算"), 1;
    if (both_shifted(sx, sy)) return e.message("col and row misdist", "行列同时 错位 的时候不运行自动计算"), 1;
    return 0;
}

void add_moved(Cpiece& group, const Cpiece& src, double dx, double dy) {
    Cpiece c(src);
    c.move(dx, dy);
    group.add_plines(c, 1);
}

}  // namespace

double array_min_gap(Cengine& e, Cpiece* band, int kind, int ck, int rk, double ga, double gb, double sy, double sx) {
    if (!band || band->count() == 0 || band->count_points() < 3) return 0;
    if (search_refusal(e, ck, rk, sx, sy)) return 0;
    band->calc_box(1);
    const double W = band->max_x - band->min_x, H = band->max_y - band->min_y;
    Cpiece V(*band);
    vorn::apply_turn(V, ck ? ck : rk, (band->min_x + band->max_x) / 2, (band->min_y + band->max_y) / 2);
    const double c = W > 200 ? 3 : W > 100 ? 2 : 1;
    const bool columns = kind == 0 || kind == 2;

    Cpiece F, M;
    if (!ck && !rk && std::fabs(ga) <= kPlainTest && std::fabs(gb) <= kPlainTest && std::fabs(sy) <= kPlainTest &&
        std::fabs(sx) <= kPlainTest) {
        F = *band;
        M = V;
    } else {
        // Three copies along the other axis, so staggered and turned neighbours are in the test.
        const double n1x = columns ? sx : W + ga, n1y = columns ? H + ga : sy;
        const double n2x = columns ? 0 : 2 * W + ga + gb, n2y = columns ? 2 * H + ga + gb : 0;
        const bool alternating = columns ? rk != 0 : ck != 0;
        for (Cpiece* g : {&F, &M}) {
            const Cpiece& mid = alternating ? V : g == &F ? *band : V;
            const Cpiece& ends = alternating || g == &F ? *band : V;
            add_moved(*g, ends, 0, 0);
            add_moved(*g, mid, n1x, n1y);
            add_moved(*g, ends, n2x, n2y);
        }
    }
    // Away from F is +x for kind 0, -x for 2, +y for 1, -y for 3.
    const double ux = kind == 0 ? 1 : kind == 2 ? -1 : 0, uy = kind == 1 ? 1 : kind == 3 ? -1 : 0;
    const double E = columns ? W : H;
    M.move(columns ? ux * W : sx, columns ? sy : uy * H);
    double p = E;
    auto step = [&](double d) {  // d > 0 away from F
        M.move(ux * d, uy * d);
        p += d;
    };
    auto test = [&] { return e.clip_intersection(&F, &M, nullptr, 1, 6); };

    int r = test();
    if (r < 0) return 0;
    if (r == 0) {
        if (E > c)
            while (p > c) {
                step(-c);
                if ((r = test()) < 0) return 0;
                if (r > 0) break;
            }
    } else {
        while (2 * E > p) {
            step(c);
            if ((r = test()) < 0) return 0;
            if (r == 0) break;
        }
        step(-c);
    }
    if (c > p) {
        e.add_piece(F);
        e.add_piece(M);
        return kFailed;
    }
    while (2 * E > p) {
        step(0.3);
        if ((r = test()) < 0) return 0;
        if (r == 0) break;
    }
    for (int k = 0; k < 10; ++k) {
        step(-0.05);
        if ((r = test()) < 0) return 0;
        if (r > 0) break;
    }
    for (int k = 0; k < 10; ++k) {
        step(0.01);
        if ((r = test()) < 0) return 0;
        if (r == 0) break;
    }
    return p > 0 ? std::trunc((p - E) * 100) / 100 : p;
}

int array_auto_gap(Cengine& e, int which) {
    if (e.m_array_source.size() != 1) return e.message("must one piece", "只能处理一个样片,先组合成一个片"), 1;
    if (search_refusal(e, e.m_array_mirror_cols, e.m_array_mirror_rows, e.m_array_shift_x, e.m_array_shift_y)) return 2;
    const double a = e.m_array_min_gap < 0.011 ? kLeastHalfGap : e.m_array_min_gap / 2;
    // Every path, open or closed, widened into a band: bands apart mean lines at least 2a apart.
    Cpiece input(*e.m_array_source[0]);
    Cpiece band;
    band.offset_closed(input, a, 4, 1, 0, 4);
    if (band.count() == 0) return 1;
    band.set_sp(4, 1);
    const int ck = e.m_array_mirror_cols, rk = e.m_array_mirror_rows;
    const double sy = e.m_array_shift_y, sx = e.m_array_shift_x;
    // One axis: the gap after even and after odd columns (kinds 0, 2) or rows (1, 3), the
    // other axis's gaps placing the neighbours of the test.
    auto measure = [&](int kind_even, double& even, double& odd, double ga, double gb) {
        for (int k : {kind_even, kind_even + 2}) {
            const double d = array_min_gap(e, &band, k, ck, rk, ga, gb, sy, sx);
            if (d == kFailed) return false;
            (k == kind_even ? even : odd) = 2 * a + d;
        }
        return true;
    };
    if ((which == 0 || which == 1) &&
        !measure(0, e.m_array_gap_col_even, e.m_array_gap_col_odd, e.m_array_gap_row_even, e.m_array_gap_row_odd))
        return 2;
    if ((which == 0 || which == 2) &&
        !measure(1, e.m_array_gap_row_even, e.m_array_gap_row_odd, e.m_array_gap_col_even, e.m_array_gap_col_odd))
        return 2;
    return 0;
}

int array_auto_mirror(Cengine& e, int allow_rotate, int allow_mirror) {
    e.m_array_shift_x = e.m_array_shift_y = 0;
    e.m_array_mirror_cols = e.m_array_mirror_rows = 0;
    e.m_array_remirror = 0;
    if (int r = array_auto_gap(e, 0)) return r;
    auto score = [&e] {
        return e.m_work_x * (e.m_array_gap_col_even + e.m_array_gap_col_odd) +
               e.m_work_y * (e.m_array_gap_row_even + e.m_array_gap_row_odd);
    };
    double best = score();
    int best_cols = 0, best_rows = 0;
    struct Candidate {
        int cols, rows;
        bool allowed;
    };
    const Candidate candidates[] = {{1, 0, allow_rotate != 0}, {2, 0, allow_mirror != 0}, {3, 0, allow_mirror != 0},
                                    {0, 1, allow_rotate != 0}, {0, 2, allow_mirror != 0}, {0, 3, allow_mirror != 0}};
    for (const Candidate& c : candidates) {
        if (!c.allowed) continue;
        e.m_array_mirror_cols = c.cols, e.m_array_mirror_rows = c.rows;
        if (int r = array_auto_gap(e, 0)) return r;
        // Only a strictly better score wins: ties keep the earlier, simpler arrangement.
        if (const double s = score(); s < best) best = s, best_cols = c.cols, best_rows = c.rows;
    }
    e.m_array_mirror_cols = best_cols, e.m_array_mirror_rows = best_rows;
    if (int r = array_auto_gap(e, 0)) return r;
    array_update(e);
    return 0;
}

int array_auto_stagger(Cengine& e, int which, double weight) {
    if (which != 1 && which != 2) return 0;
    // The page keeps the weight within 0.1..2000; a flow's value is held to the same floor.
    if (!(weight >= 0.1)) weight = 0.1;
    const bool cols = which == 1;
    double& shift = cols ? e.m_array_shift_y : e.m_array_shift_x;
    (cols ? e.m_array_shift_x : e.m_array_shift_y) = 0;
    const double pitch = cols ? e.m_array_pitch_y : e.m_array_pitch_x;
    double best_score = cols ? e.m_array_pitch_x : e.m_array_pitch_y, best = 0;
    for (int i = 0; i < 200; ++i) {
        shift = i * pitch / 200;
        if (int r = array_auto_gap(e, which)) {
            shift = 0;
            return r;
        }
        const double gaps = cols ? e.m_array_gap_col_even + e.m_array_gap_col_odd : e.m_array_gap_row_even + e.m_array_gap_row_odd;
        const double s = gaps + std::min(shift, pitch - shift) / weight;
        if (best_score - 0.01 > s) best_score = s, best = i * pitch / 200;
    }
    shift = best;
    // Past half the pitch the same stagger is shorter the other way, in whole millimetres.
    if (best > pitch - best) shift = -std::trunc(pitch - best);
    array_auto_gap(e, which);
    return 0;
}

int array_auto_fill(Cengine& e, double length, double width, int remirror, int allow_rotate, int allow_mirror) {
    int r = 0;
    if (remirror) {
        r = array_auto_mirror(e, allow_rotate, allow_mirror);
    } else {
        if (e.m_array_cols < 2) r = array_auto_gap(e, 1);
        if (!r && e.m_array_rows < 2) r = array_auto_gap(e, 2);
    }
    if (r) return r;
    const double pts = std::max(vorn::points_of(e.m_array_source), 1.0);
    // Counts stop where the copies would pass the vertex budget, so a zero pitch ends too.
    auto count = [pts](double len, double pitch, double even, double odd, double other) {
        int n = 1;
        for (; len > n; ++n) {
            const double extent = n * pitch + (n + 1) / 2 * even + n / 2 * odd - (n % 2 ? even : odd);
            if (extent > len || !vorn::array_fits(double(n) * other, pts)) break;
        }
        return n - 1;
    };
    e.m_array_cols = count(length, e.m_array_pitch_x, e.m_array_gap_col_even, e.m_array_gap_col_odd, 1);
    e.m_array_rows = count(width, e.m_array_pitch_y, e.m_array_gap_row_even, e.m_array_gap_row_odd, std::max(e.m_array_cols, 1));
    array_update(e);
    return 0;
}

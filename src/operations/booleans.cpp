// Booleans of pieces through the clipping library (difference, intersection), the
// slide-until-touch test built on the intersection, and the union of pieces of the same
// length. The grid and the library calls are in src/geometry/clip.cpp.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>

#include "engine/engine.h"
#include "engine/worker_steps.h"
#include "geometry/clip.h"
#include "geometry/path_group.h"
#include "geometry/pline.h"
#include "platform/parallel.h"

namespace {

constexpr int kBooleanPen = 6;

bool piece_finite(const Cpiece& p) {
    return std::all_of(p.plines.begin(), p.plines.end(), [](const auto& pl) { return pl->all_finite() != 0; });
}

// The booleans' grid is coarser than the offsets': 2 / the chord tolerance, 40 to 200 units
// per mm (100 at the default 0.02).
double boolean_units(double chord_tol) {
    double units = 2 / chord_tol;
    if (std::isnan(units)) return 100;
    return std::clamp(units, 40.0, 200.0);
}

// The paths of both pieces as the library takes them; false when a side gives none.
bool gather(Cpiece& subject, Cpiece& clip, int closed_only, bool open_subjects, std::vector<ClipBoolPath>* paths,
            bool* has_open) {
    int subjects = 0, clips = 0;
    *has_open = false;
    paths->reserve(subject.plines.size() + clip.plines.size());
    for (auto& pl : subject.plines) {
        int closed = pl->is_closed(1);
        if (!closed && (closed_only || !open_subjects)) continue;
        paths->push_back({&pl->points, 1, closed});
        ++subjects;
        if (!closed) *has_open = true;
    }
    for (auto& pl : clip.plines) {
        if (!pl->is_closed(1)) continue;  // the library takes open paths as subjects only
        paths->push_back({&pl->points, 0, 1});
        ++clips;
    }
    return subjects > 0 && clips > 0;
}

// Both pieces checked, their arcs replaced by points and the grid set at the subject's box
// minimum - 1; false (and nothing changed) when a piece is missing, empty or holds no number.
bool prepare(Cpiece* subject, Cpiece* clip, double chord_tol, ClipGrid* grid) {
    if (!subject || !clip || subject->count_points() == 0 || clip->count_points() == 0) return false;
    if (!piece_finite(*subject) || !piece_finite(*clip)) return false;
    grid->units = boolean_units(chord_tol);
    subject->smash_arcs(0);
    clip->smash_arcs(0);
    subject->calc_box(1);
    clip->calc_box(1);
    grid->ox = subject->min_x - 1;
    grid->oy = subject->min_y - 1;
    return true;
}

// The intersection of open lines: each line cut alone (clip_open_lines), after the closed
// subjects' one call. A single call sweeps every line at once, which grows with the square of
// their number.
int cut_lines_apart(const std::vector<ClipBoolPath>& paths, const ClipGrid& grid, std::vector<ClipBoolResult>* res) {
    std::vector<ClipBoolPath> closed;
    std::vector<const std::vector<Cpt>*> lines, clips;
    lines.reserve(paths.size());
    for (const ClipBoolPath& p : paths) {
        if (p.subject && !p.closed) lines.push_back(p.points);
        else closed.push_back(p);
        if (!p.subject) clips.push_back(p.points);
    }
    if (closed.size() > clips.size() && clip_boolean(closed, 0, 0, 1, grid, res)) return 1;
    // With no closed subject the pieces go straight into res: a copy of every piece's record
    // would be memory a first call pays for page by page.
    if (res->empty()) return clip_open_lines(lines, clips, grid, 0, res);
    std::vector<ClipBoolResult> cut;
    if (clip_open_lines(lines, clips, grid, 0, &cut)) {
        res->clear();
        return 1;
    }
    res->insert(res->end(), std::make_move_iterator(cut.begin()), std::make_move_iterator(cut.end()));
    return 0;
}

int run_boolean(Cpiece* subject, Cpiece* clip, Cpiece* out, int closed_only, int operation, int fill, int pen,
                double chord_tol) {
    ClipGrid grid;
    if (!prepare(subject, clip, chord_tol, &grid)) return -1;
    const vorn::StayOnCaller small(kGeometryVertexWork * (int64_t{subject->count_points()} + clip->count_points()));
    std::vector<ClipBoolPath> paths;
    bool has_open = false;
    // The difference never takes open subject paths; the intersection and union do unless
    // closed_only says otherwise.
    if (!gather(*subject, *clip, closed_only, operation != 2, &paths, &has_open)) return -1;
    std::vector<ClipBoolResult> res;
    const bool lines_apart = operation == 0 && fill == 0 && has_open && !closed_only;
    if (lines_apart ? cut_lines_apart(paths, grid, &res)
                    : clip_boolean(paths, operation, fill, has_open && !closed_only ? 1 : 0, grid, &res))
        return -1;
    if (out) {
        out->plines.reserve(out->plines.size() + res.size());
        for (ClipBoolResult& r : res) {
            Cpline pl;
            pl.sp = pen;
            pl.points.swap(r.points);
            if (!r.open && !pl.points.empty()) {
                Cpt first = pl.points.front();
                pl.points.push_back(first);
            }
            out->add_pline(pl, 1);  // boxed there
        }
        out->box_dirty = 1;
    }
    return static_cast<int>(res.size());
}

}  // namespace

int Cengine::clip_pieces(Cpiece* subject, Cpiece* clip, Cpiece* out, int closed_only, int operation) {
    if (operation < 0 || operation > 2) return -1;
    // Intersection and union fill non-zero; the difference even-odd, so a hole drawn inside
    // the subject stays a hole whatever its winding.
    const int fill = operation == 2 ? 0 : 1;
    return run_boolean(subject, clip, out, closed_only, operation, fill, kBooleanPen, m_chord_tol);
}

int Cengine::clip_difference(Cpiece* subject, Cpiece* clip, Cpiece* out, int closed_only) {
    return clip_pieces(subject, clip, out, closed_only, 2);
}

int Cengine::clip_intersection(Cpiece* subject, Cpiece* clip, Cpiece* out, int closed_only, int pen) {
    return run_boolean(subject, clip, out, closed_only, 0, 0, std::max(pen, 1), m_chord_tol);
}

namespace {

constexpr double kAxisLeast = 1e-7;  // a smaller component of the direction does not count

// b lies wholly beyond a on a side the unit direction u moves it toward.
bool wholly_beyond(const Cpiece& a, const Cpiece& b, double ux, double uy) {
    return (ux > kAxisLeast && b.min_x >= a.max_x) || (ux < -kAxisLeast && b.max_x <= a.min_x) ||
           (uy > kAxisLeast && b.min_y >= a.max_y) || (uy < -kAxisLeast && b.max_y <= a.min_y);
}

// Whole steps of `step` that b can slide along u while its box stays short of a's on an axis
// it moves along: every position up to there is free, so those tests can be left out.
double free_steps(const Cpiece& a, const Cpiece& b, double ux, double uy, double step) {
    double k = 0;
    if (ux > kAxisLeast && b.max_x < a.min_x) k = std::max(k, std::floor((a.min_x - b.max_x) / (step * ux)) - 1);
    if (ux < -kAxisLeast && b.min_x > a.max_x) k = std::max(k, std::floor((b.min_x - a.max_x) / (-step * ux)) - 1);
    if (uy > kAxisLeast && b.max_y < a.min_y) k = std::max(k, std::floor((a.min_y - b.max_y) / (step * uy)) - 1);
    if (uy < -kAxisLeast && b.min_y > a.max_y) k = std::max(k, std::floor((b.min_y - a.max_y) / (-step * uy)) - 1);
    return k;
}

}  // namespace

int Cengine::slide_until_touch(Cpiece& a, Cpiece& b, double dx, double dy, double* free_distance) {
    // A direction that is no direction never brings b nearer: the steps below would never end.
    const double len = std::hypot(dx, dy);
    if (!std::isfinite(len) || !(len > 0)) return 1;
    const double ux = dx / len, uy = dy / len;
    if (!std::isfinite(ux) || !std::isfinite(uy) || (ux == 0 && uy == 0)) return 1;
    if (!piece_finite(a) || !piece_finite(b)) return 1;
    a.calc_box(1);
    b.calc_box(1);
    if (wholly_beyond(a, b, ux, uy)) return 1;

    Cpiece B = b;
    double s = 0;
    auto slide = [&](double step) {
        B.move(step * ux, step * uy);
        s += step;
        B.calc_box(1);
    };
    auto touch = [&] { return clip_intersection(&a, &B, nullptr, 1, kBooleanPen); };

    int t = touch();
    if (t < 0) return 1;
    double hi;
    if (t == 0) {
        // A piece far away would otherwise cost one library call per 5 mm of the way.
        if (double k = free_steps(a, B, ux, uy, 5); k >= 1) slide(5 * k);
        for (;;) {
            slide(5);
            t = touch();
            if (t < 0) return 1;
            if (t > 0) break;
            if (wholly_beyond(a, B, ux, uy)) return 1;
        }
        hi = s;
        slide(-5);
    } else {
        // Moving back leaves a's box after at most its size and b's along u: a bound, not a hope.
        const double reach = std::hypot(a.max_x - a.min_x, a.max_y - a.min_y) +
                             std::hypot(b.max_x - b.min_x, b.max_y - b.min_y);
        for (double back = 0; t > 0; back += 2) {
            if (back > reach + 4) return 1;
            slide(-2);
            t = touch();
            if (t < 0) return 1;
        }
        hi = 0;
    }
    static const double kSteps[3] = {0.5, 0.1, 0.02};
    for (double step : kSteps) {
        for (;;) {
            slide(step);
            t = touch();
            if (t < 0) return 1;
            if (t > 0 || s >= hi) break;
        }
        if (t > 0) hi = s;
        if (step != kSteps[2]) slide(-step);
    }
    *free_distance = s - 0.04;
    return 0;
}

int Cengine::union_same_length() {
    for (int a = piece_count() - 1; a >= 1; --a) {
        if (m_pieces[a]->plines.empty()) continue;
        const double len = m_pieces[a]->at(0).length();
        for (int i = a - 1; i >= 0; --i) {
            if (m_pieces[i]->plines.empty()) continue;
            if (!(std::fabs(m_pieces[i]->at(0).length() - len) < m_near_dist)) continue;  // no number: never the same
            union_pieces(a, i);
            --a;  // piece a moved down by one
        }
    }
    return 0;
}

// The covered-segment search of del_overlap looks polylines up in a grid of boxes; here it is
// compared with a plain transcription of the list loops (every polyline of the drawing against
// every other, in list order, the scan restarting after each cut) on seeded drawings of a few
// thousand polylines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"
#include "seeded_drawing.h"
#include "geometry/geom.h"

namespace {

bool plain_beyond_box(const Cpt& a, const Cpt& b, const Cpline& q, double tol) {
    return (a.x < q.min_x - tol && b.x < q.min_x - tol) || (a.x > q.max_x + tol && b.x > q.max_x + tol) ||
           (a.y < q.min_y - tol && b.y < q.min_y - tol) || (a.y > q.max_y + tol && b.y > q.max_y + tol);
}

struct Hit {
    int j = -1, k = -1, l = -1;
};

Hit plain_find_covered(Cengine& e, Cpline& p, double tol, int only_selected, double min_len) {
    int n = p.count();
    p.calc_box(0);
    for (int j = 0; j < e.piece_count(); ++j) {
        Cpiece& pj = *e.m_pieces[j];
        for (int k = 0; k < pj.count(); ++k) {
            Cpline& q = pj.at(k);
            if ((only_selected && !q.selected) || q.sp != p.sp || q.count() < 2 || !q.all_finite()) continue;
            q.calc_box(0);
            if (!box_overlap(p.min_x, p.min_y, p.max_x, p.max_y, q.min_x, q.min_y, q.max_x, q.max_y, tol)) continue;
            bool self = &q == &p;
            double t = self ? 0.03 : tol;
            int m = q.count();
            for (int w = 1; w < n; ++w) {
                const Cpt &a = p.points[w - 1], &b = p.points[w];
                if (plain_beyond_box(a, b, q, tol)) continue;
                if (p.seg_length_before(w) < min_len && n > 3) continue;
                for (int l = 1; l < m; ++l) {
                    if (self && l == w) continue;
                    if (q.seg_length_before(l) < min_len && m > 3) continue;
                    const Cpt &c = q.points[l], &d = q.points[l - 1];
                    if (point_near_seg(c.x, c.y, a.x, a.y, b.x, b.y, t) && point_near_seg(d.x, d.y, a.x, a.y, b.x, b.y, t))
                        return {j, k, l};
                }
            }
        }
    }
    return {};
}

void plain_del_overlap(Cengine& e, double tol, int only_selected) {
    e.set_paging_mode(0);
    e.smash_arcs(0);
    e.del_near_points(0.033);
    e.update_extents(1);
    for (int a = 0; a < e.piece_count(); ++a) {
        for (int k = 0; k < e.m_pieces[a]->count(); ++k) {
            Cpline& p = e.m_pieces[a]->at(k);
            if ((only_selected && !p.selected) || p.sp == 0 || p.count() < 2 || !p.all_finite()) continue;
            Hit h = plain_find_covered(e, p, tol, only_selected, e.m_overlap_min_len);
            if (h.j < 0) continue;
            if (e.m_pieces[h.j]->at(h.k).count() > 2) {
                e.remove_segment(h.j, h.k, h.l, 1);
            } else {
                e.drop_head_lists();
                e.m_pieces[h.j]->remove_pline(h.k);
                if (e.m_pieces[h.j]->plines.empty()) {
                    e.delete_piece(h.j);
                    if (h.j < a) --a;
                }
            }
            k = -1;
            if (a >= e.piece_count()) break;
        }
    }
    e.reset_page_state();
}

// Zig-zag strokes with segments of 3 to 10 mm on a 0.1 mm grid, and what lies on them: short
// lines on one of their segments, copies moved along by whole segments or within and beyond
// the tolerance, copies of another pen, strokes running back over themselves, tiny and long
// ones; some pieces hold several polylines, so cuts move the pieces after them.
Pieces seeded_overlap_drawing(unsigned seed, int count) {
    std::mt19937 rng(seed);
    auto coord = [&](double span) { return std::round(std::uniform_real_distribution<double>(0, span)(rng) * 10) / 10; };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<Cpline> lines;
    while (static_cast<int>(lines.size()) < count) {
        Cpline pl;
        pl.sp = 1 + pick(3);
        pl.selected = pick(3) == 0;
        double x = coord(400), y = coord(400);
        int n = 2 + pick(7);
        double step = pick(6) == 0 ? 1 : 3 + coord(7);
        for (int k = 0; k < n; ++k) pl.points.emplace_back(x + k * step, y + (k % 2) * coord(5));
        if (pick(8) == 0) {  // back over its own last segment
            Cpt back = pl.points[n - 2];
            pl.points.push_back(back);
        }
        if (pick(40) == 0) pl.points = {{x, y}, {x + 300, y}, {x + 300, y + 200}};
        lines.push_back(pl);
        for (int copies = pick(3); copies > 0; --copies) {
            Cpline cp = pl;
            switch (pick(6)) {
                case 0: {  // a short line on one segment
                    int w = 1 + pick(pl.count() - 1);
                    const Cpt &a = pl.points[w - 1], &b = pl.points[w];
                    cp.points = {{a.x + (b.x - a.x) * 0.2, a.y + (b.y - a.y) * 0.2}, {a.x + (b.x - a.x) * 0.7, a.y + (b.y - a.y) * 0.7}};
                    break;
                }
                case 1: cp.move(0.1, -0.1); break;
                case 2: cp.move(0.5, 0); break;
                case 3: cp.sp = 1 + (cp.sp % 3); break;
                case 4: cp.reverse(); break;
                default:  // moved along by two segments: the shared segments lie on each other
                    if (cp.count() > 2) cp.move(2 * step, 0);
                    break;
            }
            cp.selected = pick(3) == 0;
            lines.push_back(cp);
        }
    }
    std::shuffle(lines.begin(), lines.end(), rng);
    return group_lines(lines, [&] { return pick(6) == 0 ? pick(4) : 0; });
}

int vertices() {
    int n = 0;
    for (const auto& p : theEngine.m_pieces) n += p->count_points();
    return n;
}

}  // namespace

using OverlapPlain = EngineTest;

TEST_F(OverlapPlain, CoveredSegmentSearchGivesThePlainLoopsResult) {
    struct Run {
        double tol;
        int only_selected;
    } runs[] = {{0.2, 0}, {0.2, 1}, {0.6, 0}, {0.02, 0}};
    theEngine.m_overlap_min_len = 3.0;
    for (unsigned seed : {1u, 2u, 3u}) {
        const auto drawing = seeded_overlap_drawing(seed, 2500);
        for (const Run& r : runs) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " tol " << r.tol << " selected " << r.only_selected);
            load_copy(drawing);
            const int before = vertices();
            plain_del_overlap(theEngine, r.tol, r.only_selected);
            const int plain_pieces = theEngine.piece_count();
            const int plain_vertices = vertices();
            std::string plain = document_json(theEngine);
            load_copy(drawing);
            EXPECT_EQ(theEngine.del_overlap(r.tol, r.only_selected), 0);
            EXPECT_EQ(theEngine.piece_count(), plain_pieces);
            EXPECT_TRUE(document_json(theEngine) == plain);
            EXPECT_LT(plain_vertices, before);  // the drawing held covered segments
        }
    }
}

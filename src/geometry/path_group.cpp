// Cpiece: construction and copy, adding, inserting, moving and removing polylines, selection,
// pens, box and counts. The edits are opened by the polyline methods called, or here before
// a copy is stored.
#include "geometry/path_group.h"

#include <algorithm>
#include <exception>

#include "engine/engine.h"

// A single point is kept as a zero-length segment, so every stored path has a segment to cut.
// The stored polyline is made once, in place, with an array of exactly its points: the source
// keeps its array's room for the next path it builds, and the drawing carries no growth slack.
std::unique_ptr<Cpiece> piece_taking(Cpline& pl, bool box_known) {
    if (pl.count() == 1) {
        Cpt only = pl.points[0];  // a copy: the append may move the array
        pl.add_pt(only);
        box_known = false;
    }
    auto p = std::make_unique<Cpiece>();
    p->selected = pl.selected;
    p->tag = pl.tag;
    auto own = std::make_unique<Cpline>();
    own->selected = pl.selected;
    own->sp = pl.sp;
    own->sort_key = pl.sort_key;
    own->tag = pl.tag;
    // An array built to its size (an arc's) is taken as it is: a copy and a free for each of
    // many shapes leaves the heap full of holes that every later allocation searches.
    if (pl.points.capacity() == pl.points.size()) own->points = std::move(pl.points);
    else own->points.assign(pl.points.begin(), pl.points.end());
    if (box_known) {
        own->min_x = pl.min_x, own->min_y = pl.min_y, own->max_x = pl.max_x, own->max_y = pl.max_y;
        own->box_dirty = 0;
    }
    p->plines.push_back(std::move(own));
    p->calc_box(box_known ? 0 : 1);
    pl.clear();
    return p;
}

std::unique_ptr<Cpiece> exact_copy(const Cpiece& p) {
    // Every field is copied by name: one added to either class must be added here too.
    static_assert(sizeof(Cpiece) == 72 && sizeof(Cpline) == 80, "a field was added: copy it below");
    auto c = std::make_unique<Cpiece>();
    c->box_dirty = p.box_dirty, c->selected = p.selected, c->outer_first = p.outer_first, c->tag = p.tag;
    c->min_x = p.min_x, c->min_y = p.min_y, c->max_x = p.max_x, c->max_y = p.max_y;
    c->plines.reserve(p.plines.size());
    for (const auto& pl : p.plines) {
        auto q = std::make_unique<Cpline>();
        q->box_dirty = pl->box_dirty, q->selected = pl->selected, q->sp = pl->sp;
        q->points = pl->points;
        q->min_x = pl->min_x, q->min_y = pl->min_y, q->max_x = pl->max_x, q->max_y = pl->max_y;
        q->sort_key = pl->sort_key, q->tag = pl->tag;
        c->plines.push_back(std::move(q));
    }
    return c;
}

Cpiece::Cpiece(const Cpline& pl) : selected(pl.selected), tag(pl.tag) {
    Cpline copy(pl);
    add_pline(copy, 0);
    calc_box(1);
}

Cpiece::Cpiece(const Cpiece& o) : selected(o.selected), outer_first(o.outer_first), tag(o.tag) {
    for (const auto& p : o.plines) {
        Cpline copy(*p);
        add_pline(copy, 1);
    }
    calc_box(1);
}

// Assignment replaces what the piece held: appending to a non-empty target would leave it
// unequal to its source.
Cpiece& Cpiece::operator=(const Cpiece& o) {
    if (this == &o) return *this;
    if (!plines.empty()) clear();
    selected = o.selected;
    outer_first = o.outer_first;
    tag = o.tag;
    for (const auto& p : o.plines) {
        Cpline copy(*p);
        add_pline(copy, 1);
    }
    calc_box(1);
    return *this;
}

// As a polyline's (pline.cpp): no edit opens while a refused read unwinds.
Cpiece::~Cpiece() {
    if (std::uncaught_exceptions() == 0) clear();
}

int Cpiece::add_pline(Cpline& src, int clear_src) {
    if (src.points.empty()) return 1;
    theEngine.begin_edit(1);
    if (src.count() == 1) {
        Cpt p = src.points[0];  // a single point is stored as a zero-length segment
        src.add_pt(p);
    }
    // A source emptied anyway gives its points over instead of a copy of them.
    std::vector<Cpt> given;
    if (clear_src) given.swap(src.points);
    auto copy = std::make_unique<Cpline>(src);
    if (clear_src) {
        copy->points.swap(given);
        copy->calc_box(1);
    }
    plines.push_back(std::move(copy));
    if (clear_src) src.clear();
    return 0;
}

int Cpiece::add_plines(Cpiece& src, int clear_src) {
    if (src.plines.empty() || src.count_points() == 0) return 1;
    theEngine.begin_edit(1);
    for (const auto& p : src.plines) {
        if (p->points.empty()) continue;
        auto copy = std::make_unique<Cpline>(*p);
        if (copy->count() == 1) {
            Cpt pt = copy->points[0];
            copy->add_pt(pt);
        }
        plines.push_back(std::move(copy));
    }
    if (clear_src) src.clear();
    return 0;
}

int Cpiece::insert_pline(int index, Cpline& src) {
    if (src.points.empty() || index < 0 || index > count()) return 1;
    theEngine.begin_edit(1);
    // The vertices move over rather than copy: the source is emptied anyway.
    std::vector<Cpt> pts;
    pts.swap(src.points);
    auto copy = std::make_unique<Cpline>(src);
    copy->points.swap(pts);
    copy->calc_box(1);  // the copy measured an empty path
    plines.insert(plines.begin() + index, std::move(copy));
    if (index == 0) outer_first = 0;
    src.clear();
    return 0;
}

int Cpiece::insert_part(int index, const Cpline& src, int a, int b) {
    int n = src.count();
    if (n == 0 || index < 0 || index > count()) return 1;
    a = std::clamp(a, 0, n - 1);
    b = std::clamp(b, 0, n - 1);
    if (a == b) return 1;
    auto part = std::make_unique<Cpline>();
    part->sp = src.sp;
    part->selected = src.selected;
    part->sort_key = src.sort_key;
    part->tag = src.tag;
    int lo = std::min(a, b), hi = std::max(a, b);
    part->points.assign(src.points.begin() + lo, src.points.begin() + hi + 1);
    theEngine.begin_edit(1);
    if (b < a) part->reverse();
    part->calc_box(1);
    plines.insert(plines.begin() + index, std::move(part));
    if (index == 0) outer_first = 0;
    return 0;
}

int Cpiece::add_segment(int sp, double x1, double y1, double x2, double y2) {
    Cpline seg;
    seg.add_point(x1, y1);
    seg.add_point(x2, y2);
    seg.set_sp(sp);
    insert_pline(0, seg);
    outer_first = 0;
    return 0;
}

int Cpiece::add_reverse_line(int only_if_selected) {
    if (plines.empty()) return 1;
    if (only_if_selected && !plines[0]->selected) return 1;
    theEngine.begin_edit(1);
    auto rev = std::make_unique<Cpline>(*plines[0]);
    rev->reverse();
    plines.insert(plines.begin() + 1, std::move(rev));
    return 0;
}

// Moves the polyline itself (no copy, no edit). The index must name one of the source's
// polylines; at_front places it after the outline, or first when the target is empty.
int Cpiece::take_pline(Cpiece& src, int index, int at_front) {
    if (&src == this) return 2;
    if (index < 0 || index >= src.count()) {
        theEngine.message("idx error", "idx error");
        return 1;
    }
    std::unique_ptr<Cpline> p = std::move(src.plines[index]);
    src.plines.erase(src.plines.begin() + index);
    if (index == 0) src.outer_first = 0;
    int at = at_front ? std::min(1, count()) : count();
    if (at == 0) outer_first = 0;
    plines.insert(plines.begin() + at, std::move(p));
    box_dirty = 1;
    src.box_dirty = 1;
    return 0;
}

int Cpiece::merge(Cpiece& src) {
    if (src.plines.empty() || src.count_points() == 0) return 1;
    for (const auto& p : src.plines) add_pline(*p, 1);
    src.clear();
    return 0;
}

int Cpiece::remove_pline(int index) {
    if (index < 0 || index >= count()) return 1;
    if (index == 0) outer_first = 0;
    plines[index]->clear();
    plines.erase(plines.begin() + index);
    return 0;
}

int Cpiece::delete_selected() {
    bool any = std::any_of(plines.begin(), plines.end(), [](const auto& p) { return p->selected != 0; });
    if (!any) return 0;
    theEngine.begin_edit(1);  // before the array changes: the snapshot must see it whole
    if (plines[0]->selected) outer_first = 0;  // the outline goes with it
    std::erase_if(plines, [](const std::unique_ptr<Cpline>& p) { return p->selected != 0; });
    return 0;
}

// An emptied piece has no outline left to be first.
int Cpiece::clear() {
    if (plines.empty()) return 0;
    for (auto& p : plines) p->clear();
    plines.clear();
    outer_first = 0;
    return 0;
}

int Cpiece::select(int s) {
    int v = s == 1 ? 1 : 0;
    for (auto& p : plines) p->set_selected(v);
    selected = v;
    return 0;
}

int Cpiece::unselect_all() {
    for (auto& p : plines) p->set_selected(0);
    selected = 0;
    return 0;
}

int Cpiece::all_plines_selected() const {
    for (const auto& p : plines)
        if (p->selected != 1) return 0;
    return 1;
}

int Cpiece::set_selected_sp(int sp) {
    for (auto& p : plines)
        if (p->selected) p->set_sp(sp);
    return 0;
}

int Cpiece::set_sp(int sp, int all) {
    for (size_t i = 0; i < plines.size() && (all || i == 0); ++i) plines[i]->set_sp(sp);
    return 0;
}

int Cpiece::calc_box(int force) {
    if (!force && !box_dirty) return 1;
    min_x = min_y = kBoxStart;
    max_x = max_y = -kBoxStart;
    box_dirty = 0;
    for (auto& p : plines) {
        p->calc_box(force);
        min_x = std::min(min_x, p->min_x), min_y = std::min(min_y, p->min_y);
        max_x = std::max(max_x, p->max_x), max_y = std::max(max_y, p->max_y);
    }
    return 0;
}

int Cpiece::get_box(double& x0, double& y0, double& x1, double& y1) {
    calc_box(1);
    x0 = min_x, y0 = min_y, x1 = max_x, y1 = max_y;
    return 0;
}

double Cpiece::get_min_x() { return calc_box(1), min_x; }
double Cpiece::get_min_y() { return calc_box(1), min_y; }
double Cpiece::get_max_x() { return calc_box(1), max_x; }
double Cpiece::get_max_y() { return calc_box(1), max_y; }

int Cpiece::count_points() const {
    int n = 0;
    for (const auto& p : plines) n += p->count();
    return n;
}

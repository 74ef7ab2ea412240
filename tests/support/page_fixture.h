// Small drawings for the paging, send-list and path-list tests: rectangles as pieces, a work
// area of 2400 x 1500 with the origin at 0, and the paging switch on or off.
#pragma once

#include <array>

#include "engine_fixture.h"
#include "engine/engine.h"
#include "engine/page_table.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"

class PagingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        theEngine.m_work_x = 2400;
        theEngine.m_work_y = 1500;
        theEngine.m_origin_x = theEngine.m_origin_y = 0;
        theEngine.m_page_len_setting = 0;
        theEngine.m_close_to_axis = 1;
        theEngine.m_paging_on = 0;
        theEngine.m_beams = 0;
        theEngine.m_mark_mode = 0;
        theEngine.m_next_page_prior = 1;
        theEngine.m_last_feed_extra = 0.12;
        theEngine.m_last_feed_fixed = 0;
        theEngine.m_page_notices = 0;
    }

public:
    // A closed rectangle of one polyline, as its own piece.
    static void add_rect(double x0, double y0, double x1, double y1, int pen = 1) {
        Cpiece p(make_pline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}, pen));
        theEngine.add_piece(p);
        theEngine.end_edit(1);
    }
    // A piece of several open polylines (two points each), given by their pens and x ranges.
    static void add_lines(std::initializer_list<std::array<double, 3>> pen_x0_x1, double y = 100) {
        Cpiece p;
        for (const auto& l : pen_x0_x1) {
            Cpline pl = make_pline({{l[1], y}, {l[2], y + 10}}, static_cast<int>(l[0]));
            p.add_pline(pl, 1);
        }
        theEngine.add_piece(p);
        theEngine.end_edit(1);
    }
    static Cpline* pl(int piece, int k) { return &theEngine.m_pieces[piece]->at(k); }
    static std::vector<int> selected_pieces() {
        std::vector<int> out;
        for (int i = 0; i < theEngine.piece_count(); ++i)
            if (theEngine.m_pieces[i]->all_plines_selected()) out.push_back(i);
        return out;
    }
};

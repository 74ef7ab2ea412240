// A fresh engine for every test: empty document, reset undo ring, no edit open, messages
// recorded, English texts; plus short ways to write polylines as vertex lists and files into
// the test's program folder.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "languages.h"
#include "platform/files.h"
#include "platform/message.h"

class EngineTest : public ::testing::Test {
protected:
    vorn::RecordingSink sink;

    void SetUp() override {
        vorn::set_message_sink(&sink);
        theEngine.m_language = 2;
        theEngine.m_sync_projector = 0;
        theEngine.m_near_dist = 0.2;
        theEngine.new_document(nullptr);
        theEngine.m_has_arcs = 0;
    }
    void TearDown() override {
        vorn_test::expect_no_chinese_in_english(sink);
        theEngine.new_document(nullptr);
        vorn::set_message_sink(nullptr);
    }
};

// A polyline from (x, y, bulge) triples; built on the raw array, so it opens no edit.
inline Cpline make_pline(std::initializer_list<Cpt> pts, int sp = 0) {
    Cpline pl;
    pl.points.assign(pts.begin(), pts.end());
    pl.sp = sp;
    pl.calc_box(1);
    return pl;
}

// A piece of these polylines, each of pen sp, appended raw to the drawing: no edit is opened, so
// a test sees only what the operation then opens.
inline Cpiece& put_raw_piece(const std::vector<std::vector<Cpt>>& plines, int sp, int selected = 1) {
    auto pc = std::make_unique<Cpiece>();
    for (const std::vector<Cpt>& pts : plines) {
        auto pl = std::make_unique<Cpline>();
        pl->points = pts;
        pl->sp = sp;
        pl->selected = selected;
        pl->calc_box(1);
        pc->plines.push_back(std::move(pl));
    }
    theEngine.m_pieces.push_back(std::move(pc));
    return *theEngine.m_pieces.back();
}

// The menu crawls' drawing, something for every command: a new document with a 200 mm square
// holding a 100 mm hole (pen 1) and an open zigzag with a spike (pen 2); nothing selected.
inline void new_holed_square_and_zigzag() {
    Cengine& e = theEngine;
    e.new_document(nullptr);
    Cpiece p(make_pline({{0, 0, 0}, {0, 200, 0}, {200, 200, 0}, {200, 0, 0}, {0, 0, 0}}, 1));
    p.plines.push_back(
        std::make_unique<Cpline>(make_pline({{50, 50, 0}, {150, 50, 0}, {150, 150, 0}, {50, 150, 0}, {50, 50, 0}}, 1)));
    e.add_piece(p);
    Cpiece z(make_pline({{300, 0, 0}, {340, 0, 0}, {341, 30, 0}, {342, 0, 0}, {400, 0, 0}, {400, 50, 0}}, 2));
    e.add_piece(z);
}

// The blade the compensation and overcut tests cut with: this overcut (negative: removed) and
// corner angle, the knife lifted at turns past 60 degrees, points within 0.01 mm one, and the
// drawing not yet compensated.
inline void set_blade(double overcut_dist, double overcut_angle) {
    theEngine.m_overcut_dist = overcut_dist;
    theEngine.m_overcut_angle = overcut_angle;
    theEngine.m_up_angle = 60;
    theEngine.m_near_dist = 0.01;
    theEngine.m_compensated = 0;
}

// A file of these bytes in the program folder; its path.
inline std::string home_file(const std::string& name, std::string_view bytes) {
    std::string path = theEngine.m_exe_dir + name;
    EXPECT_TRUE(vorn::write_file_atomic(path, bytes));
    return path;
}

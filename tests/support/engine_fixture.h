// A fresh engine for every test: empty document, reset undo ring, no edit open, messages
// recorded, English texts; plus a short way to write polylines as vertex lists.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/engine.h"
#include "geometry/path_group.h"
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

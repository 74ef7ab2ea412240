// A fresh engine for every test: empty document, reset undo ring, no edit open, messages
// recorded, English texts; plus short ways to write polylines as vertex lists and files into
// the test's program folder.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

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

// A file of these bytes in the program folder; its path.
inline std::string home_file(const std::string& name, std::string_view bytes) {
    std::string path = theEngine.m_exe_dir + name;
    EXPECT_TRUE(vorn::write_file_atomic(path, bytes));
    return path;
}

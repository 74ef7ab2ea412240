// The Optimize commands as tables: each row runs one menu command on a small drawing with its
// prompt confirmed (after an edit), cancelled or switched off, and compares the drawing with
// the engine operations the command should have run on the same drawing, the flow rows it
// recorded, the settings file, the undo ring, redraw and focus.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "commands/vorn_doc.h"
#include "document_json.h"
#include "engine/engine.h"
#include "platform/files.h"

enum class Drawing { square, zigzag, near_lines, holed, repeated, arc, notched, joined };
enum class Prompt { ok, cancel, off };

// The drawings the rows start from; each piece is added as the readers add it, with no edit.
inline void build_drawing(Drawing d) {
    Cengine& e = theEngine;
    e.new_document(nullptr);
    auto piece = [&e](std::initializer_list<Cpline> plines) {
        auto p = std::make_unique<Cpiece>();
        for (const Cpline& pl : plines) p->plines.push_back(std::make_unique<Cpline>(pl));
        p->calc_box(1);
        e.m_pieces.push_back(std::move(p));
    };
    switch (d) {
    case Drawing::square:  // anticlockwise, from its lower left corner
        piece({make_pline({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}}, 1)});
        break;
    case Drawing::zigzag:  // open, with a sharp spike and a short Z step
        piece({make_pline({{0, 0, 0}, {40, 0, 0}, {41, 30, 0}, {42, 0, 0}, {80, 0, 0}, {80.5, 0.5, 0}, {81, 0, 0},
                           {130, 0, 0}, {130, 50, 0}},
                          2)});
        break;
    case Drawing::near_lines:  // two lines whose ends nearly touch, at a right angle
        piece({make_pline({{0, 0, 0}, {50, 0, 0}}, 1)});
        piece({make_pline({{50.1, 0.05, 0}, {50.1, 60, 0}}, 1)});
        break;
    case Drawing::holed:  // clockwise outline, anticlockwise hole
        piece({make_pline({{0, 0, 0}, {0, 200, 0}, {200, 200, 0}, {200, 0, 0}, {0, 0, 0}}, 1),
               make_pline({{50, 50, 0}, {150, 50, 0}, {150, 150, 0}, {50, 150, 0}, {50, 50, 0}}, 1)});
        break;
    case Drawing::repeated:  // the same line twice, and a third one over half of it
        piece({make_pline({{0, 0, 0}, {100, 0, 0}}, 1)});
        piece({make_pline({{0, 0, 0}, {100, 0, 0}}, 1)});
        piece({make_pline({{50, 0.05, 0}, {100, 0.05, 0}}, 1)});
        break;
    case Drawing::notched:  // closed, pen 2, with one shallow inward corner of about 44 degrees
        piece({make_pline({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {50, 80, 0}, {0, 100, 0}, {0, 0, 0}}, 2)});
        break;
    case Drawing::joined:  // one piece, a line and the next one turning 22 degrees at its end
        piece({make_pline({{0, 0, 0}, {50, 0, 0}}, 2), make_pline({{50, 0, 0}, {100, 20, 0}}, 2)});
        break;
    case Drawing::arc:  // a half circle on a straight base
        piece({make_pline({{0, 0, 0}, {100, 0, 1}, {0, 0, 0}}, 3)});
        e.m_has_arcs = 1;
        break;
    }
    e.end_edit(1);
    e.reset_undo();
}

// A prompt's first values, as the operator types them.
inline void set_values(vorn::ParamDialog& d, std::initializer_list<double> v) {
    size_t k = 0;
    for (double x : v) d.values[k++] = x;
}

struct OptimizeRow {
    const char* name;
    int id;
    Drawing drawing;
    Prompt prompt;
    std::function<void(vorn::ParamDialog&)> edit = nullptr;  // the operator's changes before OK
    std::function<void(Cengine&)> expected = nullptr;        // the operations that should have run
    std::vector<int> codes = {};                             // flow rows recorded while armed
    bool saves = false;                                      // the settings file written
    std::function<void(Cengine&)> before = nullptr;          // settings and selection it starts from
    std::function<void(Cengine&)> after = nullptr;           // further checks
    int redraws = -1;                              // -1: once, none after Cancel
};

class OptimizeTest : public CommandTest<> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        theEngine.m_language = 2;
        theEngine.m_near_dist = 0.2;
        m_settings = theEngine;
    }
    static std::string settings_path() { return theEngine.m_exe_dir + "xparam.dat"; }

    // Settings every row starts from, so that a row's reference and its command see the same.
    void reset_settings() {
        Cengine& e = theEngine;
        static_cast<Csettings&>(e) = m_settings;
        e.m_overcut_only_sel = 0;
        e.m_break_separate = 1;
        e.m_sharp_angle = 60;
        e.m_smooth_only_selected = e.m_smooth_pre_mean = 0;
        e.m_del_z_shape = e.m_del_sharp_corner = e.m_sharp_groove = 0;
        e.m_compensated = 0;
        e.m_pen_offset_done = 0;
        e.m_flow_recording = 0;
        e.m_flows[0].rows = 0;
        e.m_show_start = 0;
        e.m_special_mode = 0;
        e.m_layout_vertical = 0;
        e.m_exe_flow = 0;
    }

    // The drawing after the reference operations (or untouched), with the row's settings.
    std::string reference(const OptimizeRow& r) {
        reset_settings();
        build_drawing(r.drawing);
        if (r.before) r.before(theEngine);
        if (r.expected) r.expected(theEngine);
        return document_json(theEngine, true);
    }

    void run_rows(const std::vector<OptimizeRow>& rows) {
        for (const OptimizeRow& r : rows) {
            SCOPED_TRACE(r.name);
            const std::string want = reference(r);
            Cengine& e = theEngine;
            reset_settings();
            build_drawing(r.drawing);
            if (r.before) r.before(e);
            const std::string start = document_json(e, true);
            std::remove(settings_path().c_str());
            e.m_param_prompt = r.prompt == Prompt::off ? 0 : 1;
            e.m_flow_recording = 1;
            op.prompts.clear();
            op.asked.clear();
            op.redraws = op.focus = 0;
            // Off rows answer too: a prompt that is always shown is confirmed.
            op.prompts.push_back([&r](vorn::ParamDialog& d) {
                if (r.edit) r.edit(d);
                return r.prompt == Prompt::cancel ? 0 : 1;
            });
            ASSERT_TRUE(doc.OnCommand(r.id));
            EXPECT_EQ(document_json(e, true), want);
            const bool changed = want != start;
            if (changed) {
                EXPECT_TRUE(e.undo_available());  // one undo step
            }
            if (r.prompt == Prompt::cancel) {
                EXPECT_FALSE(e.undo_available());
            }
            EXPECT_EQ(e.m_pending_edit, 0);
            std::vector<int> codes(e.m_flows[0].code, e.m_flows[0].code + e.m_flows[0].rows);
            EXPECT_EQ(codes, r.codes);
            EXPECT_EQ(e.m_flow_recording, r.codes.empty() ? 1 : 0);  // disarmed by what it recorded
            EXPECT_EQ(vorn::file_exists(settings_path()), r.saves);
            EXPECT_GE(op.focus, 1);
            EXPECT_EQ(op.redraws, r.redraws >= 0 ? r.redraws : r.prompt == Prompt::cancel ? 0 : 1);
            if (r.prompt == Prompt::cancel) {
                EXPECT_TRUE(r.codes.empty());
            }
            if (r.after) r.after(e);
        }
    }
    Csettings m_settings;
};

// The cutting order and notch codes replayed through RunOperation with the prompt off: each
// runs its menu command, which records the same code again, and the codes that carry presets
// sort or convert as they say.
#include "optimize_fixture.h"

namespace {

TEST_F(OptimizeTest, CuttingOrderAndNotchCodesReplayAsThemselves) {
    const int codes[] = {1012, 1013, 1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035, 1036,
                         1040, 1041, 1055, 1056, 1057, 1058, 1059, 1060, 1061, 1062, 1063, 1064, 1065, 1066,
                         1067, 1068, 1069, 1070, 1071, 1072, 1073, 1074, 1075, 1076, 1091, 1092, 1093, 2035,
                         2036, 2037, 3029, 3030, 3051, 3052, 3053, 3054, 3055, 3056, 3057, 3058, 3059, 3060,
                         3061, 3062, 3063, 3064};
    Cengine& e = theEngine;
    for (int code : codes) {
        SCOPED_TRACE(code);
        reset_settings();
        build_drawing(Drawing::holed);
        // Without this a command may stop to ask for its parameters; the replay has to run on the
        // stored values alone.
        e.m_param_prompt = 0;
        // Armed again on every pass, because a recorded command drops the flag, as the last check
        // of the loop expects.
        e.m_flow_recording = 1;
        sink.shown.clear();
        doc.RunOperation(0, code);
        EXPECT_TRUE(sink.shown.empty());
        // Guards the index below: with no rows it would be -1. A failure here ends the whole test,
        // so the codes after it are not tried.
        ASSERT_GE(e.m_flows[0].rows, 1);
        EXPECT_EQ(e.m_flows[0].code[e.m_flows[0].rows - 1], code);
        EXPECT_EQ(e.m_flow_recording, 0);
    }
}

// Runs each sort twice from the same start, once by calling the engine directly and once by its
// code, and compares the two documents as JSON.
TEST_F(OptimizeTest, ReplayedSortCodesSortAsTheySay) {
    struct Case {
        int code;
        std::function<void(Cengine&)> expected;
    };
    const Case cases[] = {
        {1059, [](Cengine& e) { e.sort_pieces_directional(2, e.m_sort_outer_weight, 1); }},
        {1062, [](Cengine& e) { e.sort_pieces_directional(152, e.m_sort_outer_weight, 1); }},
        {1057, [](Cengine& e) { e.sort_pieces_zones(3, e.m_zone_gap, 1); }},
        {1013, [](Cengine& e) { e.sort_pieces_near(0, e.m_sort_outer_weight, 0, 1); }},
    };
    Cengine& e = theEngine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Called after reset_settings() in both runs, so the two fields it stores still hold when
        // the sort starts. A code that relies on a leftover priority of 4 instead of setting its
        // own would give a different document.
        auto drawing = [&e] {
            build_drawing(Drawing::repeated);
            e.m_sort_make_piece = 0;
            e.m_sort_priority = 4;  // whatever was stored before
        };
        reset_settings();
        drawing();
        c.expected(e);
        const std::string want = document_json(e, true);
        reset_settings();
        drawing();
        e.m_param_prompt = 0;
        doc.RunOperation(0, c.code);
        EXPECT_EQ(document_json(e, true), want);
    }
}

}  // namespace

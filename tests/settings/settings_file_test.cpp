// The settings file: its exact bytes, the round trip of every field, the backup fallback and
// the checks and rules of loading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>

#include "engine/engine.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "settings/settings_file.h"

using namespace vorn;

namespace {

// Copies the four bytes out, so any offset works whatever its alignment, and takes them in the
// machine's own byte order. It has no bounds check: callers first make sure the buffer reaches off
// + 4.
int32_t i32_at(const std::string& b, size_t off) {
    int32_t v;
    std::memcpy(&v, b.data() + off, 4);
    return v;
}

// The copy matters here because the record is packed: offset_pen_dist1 sits at 3644, which is not
// a multiple of 8, so reading through a double pointer would be misaligned.
double f64_at(const std::string& b, size_t off) {
    double v;
    std::memcpy(&v, b.data() + off, 8);
    return v;
}

// Uses EXPECT because ASSERT_* needs a function returning void. After a failed read the caller
// still goes on, with whatever ended up in out, so tests that index the result check its size
// first.
std::string slurp_settings(const std::string& path) {
    std::string out;
    EXPECT_EQ(read_file(path, &out), ReadResult::ok) << path;
    return out;
}

// The tests drive the one global engine and real files in its folder, so two runs sharing that
// folder would disturb each other. The number passed to load_params and save_params picks the
// file: 0 is xparam.dat, 1 xparam.bak, 10 xparam2.dat, 11 xparam2.bak. Loading returns 0 when the
// file was taken, 1 when there is none and 2 when it was refused.
class SettingsFile : public testing::Test {
protected:
    void SetUp() override {
        // Assigning through the base reference resets only the Csettings part of the engine. What
        // a test changes outside that part has to be put back separately, as the next lines do.
        static_cast<Csettings&>(theEngine) = Csettings();
        theEngine.m_ui_factor = 1.0;
        theEngine.m_exe_dir = program_dir();
        set_screen_dpi(96);
        // Files left by an earlier test would otherwise be loaded by this one. The result of
        // remove is ignored, since a file that isn't there is the normal case.
        for (const char* n : {"xparam.dat", "xparam.bak", "xparam2.dat", "xparam2.bak"})
            std::remove(path(n).c_str());
        set_message_sink(&m_sink);
    }
    // The sink is a member of the fixture, so it must be detached before the fixture is destroyed.
    void TearDown() override { set_message_sink(nullptr); }

    // Joins without a separator, so m_exe_dir must end in a slash. It is read at each call, so a
    // test that changes m_exe_dir changes these paths too.
    static std::string path(const char* name) { return theEngine.m_exe_dir + name; }
    // A failed ASSERT here leaves only put itself; the test is marked as failed but carries on.
    static void put(const char* name, std::string_view bytes) { ASSERT_TRUE(write_file_atomic(path(name), bytes)); }
    // A settings file holding the defaults changed by edit.
    static std::string image(const std::function<void(Csettings&)>& edit) {
        // Starts from fresh defaults, not from the engine, so the image doesn't depend on what a
        // test has set there. It goes around save_params and can hold values that saving would
        // replace, such as a near distance of 5.005.
        Csettings s;
        edit(s);
        return write_settings_record(s);
    }

    RecordingSink m_sink;
};

// The default record, written by the engine, against a file made from the record's published
// layout (not by this code). The checks below pin single fields at their offsets.
TEST_F(SettingsFile, DefaultRecordIsTheGoldenFile) {
    ASSERT_EQ(theEngine.save_params(0), 0);
    const std::string got = slurp_settings(path("xparam.dat"));
    const std::string golden = slurp_settings(std::string(VORN_TEST_DATA) + "/settings/xparam_default.dat");
    // Has to stop the test on a mismatch, because the reads below go up to offset 5460 without
    // checking bounds.
    ASSERT_EQ(got.size(), 5464u);
    EXPECT_EQ(got, golden);

    EXPECT_EQ(f64_at(got, 0), 0.2);
    const int colors[9] = {0, 1, 112, 2, 174, 256, 256, 256, 256};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(i32_at(got, 12 + 4 * k), colors[k]);
    // The folder text starts at 84 as UTF-16LE: seven characters and a terminator make 16 bytes.
    // The explicit length is needed because the literal contains zero bytes and would otherwise
    // end after the dot.
    EXPECT_EQ(got.substr(84, 16), std::string(".\0\\\0f\0i\0l\0e\0\\\0\0\0", 16));
    // The text field has a fixed 2000 bytes, 84 to 2084, so the bytes after the terminator are
    // part of the format and must be zero.
    EXPECT_EQ(got.substr(100, 2084 - 100), std::string(2084 - 100, '\0'));
    EXPECT_EQ(i32_at(got, 2084), 2400);
    EXPECT_EQ(i32_at(got, 2088), 1500);
    const int ip[4] = {192, 168, 0, 252};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(i32_at(got, 2092 + 4 * k), ip[k]);
    EXPECT_EQ(f64_at(got, 2576), -3.5);  // overcut_dist
    EXPECT_EQ(i32_at(got, 3156), 2);     // ui_scale "auto"
    EXPECT_EQ(f64_at(got, 3400), 0.02);  // delete_point_error
    EXPECT_EQ(i32_at(got, 3524), 1234);  // port
    EXPECT_EQ(f64_at(got, 3644), 0.1);   // offset_pen_dist1
    EXPECT_EQ(i32_at(got, 3652), 5);     // offset_pen1
    // The array has 20 doubles, so its last slot is at 4024 + 152 = 4176.
    EXPECT_EQ(f64_at(got, 4024 + 8 * 19), 9999.0);  // pen_rule_max, last slot
    for (int k = 0; k < 20; ++k) EXPECT_EQ(i32_at(got, 4412 + 4 * k), k + 1);  // sp_order
    EXPECT_EQ(i32_at(got, 5392 + 12), 123);  // camera_ip, last octet
    EXPECT_EQ(i32_at(got, 5444 + 12), 87);   // label_ip, last octet
    EXPECT_EQ(i32_at(got, 5460), 0);          // delete_after_send, the last field
}

TEST_F(SettingsFile, EveryFieldRoundTrips) {
    // A record in which every element of every field holds a value of its own.
    const std::vector<FieldShape> layout = settings_layout();
    // The values expected below contain field numbers, so adding or moving a field shifts them;
    // this check stops the test before those comparisons turn confusing.
    ASSERT_EQ(layout.size(), 310u);
    const std::string text = "D:\\\xe7\x9b\x91\xe6\x8e\xa7\\\xf0\x9d\x84\x9e\\";  // CJK and a surrogate pair
    ByteWriter w;
    for (size_t i = 0; i < layout.size(); ++i) {
        for (int k = 0; k < layout[i].count; ++k) {
            // Encodes field and element in the value: element 3 of field 308 becomes 308004. A
            // value that lands in the wrong member therefore shows where it came from.
            if (layout[i].kind == FieldKind::i32) w.i32(int(1000 * i + k + 1));
            // Dividing by 64 gives fractions a double holds exactly, so the checks can compare for
            // equality: element 39 of field 267 is 267.625. Field 0 is the near distance, which
            // loading range-checks; the formula would give 0.015625, which loading raises, so it
            // gets 1.25 instead.
            if (layout[i].kind == FieldKind::f64) w.f64(i == 0 ? 1.25 : i + (k + 1) / 64.0);
        }
        if (layout[i].kind == FieldKind::text) {
            // The text takes 9 UTF-16 units, 18 bytes, as the last character needs two units. The
            // zero fill supplies both the terminator and the rest of the 2000 bytes.
            std::string t = utf8_to_utf16le(text);
            t.resize(2000, '\0');
            w.bytes(t.data(), t.size());
        }
    }
    ASSERT_EQ(w.data().size(), 5464u);

    Csettings s;
    ByteReader r(w.data());
    // The return value counts the fields taken, so 310 together with nothing remaining means the
    // reader and the layout agree on the whole record.
    EXPECT_EQ(read_settings_record(r, s), 310);
    EXPECT_EQ(r.remaining(), 0u);
    // This alone would miss two fields swapped in both reader and writer, since the bytes would
    // still match. The member checks below catch that.
    EXPECT_EQ(write_settings_record(s), w.data());

    // Fields land in the members their names say, including the scattered offset pairs.
    EXPECT_EQ(s.m_near_dist, 1.25);
    EXPECT_EQ(s.m_monitor_path, text);
    EXPECT_EQ(s.m_color_key[8], 2009);
    // Elements of one array come from fields far apart: m_pen_offset_dist[0] is field 210 and
    // m_pen_offset_dist[2] is field 246. They can't be read as one contiguous block.
    EXPECT_EQ(s.m_pen_offset_dist[0], 210 + 1 / 64.0);
    EXPECT_EQ(s.m_pen_offset_sp[1], 215001);
    EXPECT_EQ(s.m_pen_offset_sp[2], 230001);
    EXPECT_EQ(s.m_pen_offset_dist[2], 246 + 1 / 64.0);
    EXPECT_EQ(s.m_bmp_corners_b[39], 267 + 40 / 64.0);
    EXPECT_EQ(s.m_tool_type2, 262001);
    EXPECT_EQ(s.m_label_ip[3], 308004);
    EXPECT_EQ(s.m_delete_after_send, 309001);

    // The engine stores what it loaded, apart from what loading forces.
    put("xparam.dat", w.data());
    ASSERT_EQ(theEngine.load_params(0), 0);
    EXPECT_EQ(theEngine.m_label_ip[3], 308004);
    // The file held a nonzero number here; loading always sets this switch to 0.
    EXPECT_EQ(theEngine.m_feedback, 0);
}

TEST_F(SettingsFile, FolderTextIsTerminatedAndZeroFilled) {
    // 1200 units on write: cut to 999 and a terminator; a surrogate pair is never split.
    Csettings s;
    // 998 + 2 + 3 = 1003 units, more than the field holds, with the pair placed right across the
    // cut.
    s.m_monitor_path = std::string(998, 'a') + "\xf0\x9d\x84\x9e" + "bbb";
    std::string rec = write_settings_record(s);
    EXPECT_EQ(rec.size(), 5464u);
    // i32_at reads two units at once, and the mask keeps the lower one, unit 998. Cutting at 999
    // units would leave half a pair there, so the whole character is dropped and the text ends
    // after 998 units.
    EXPECT_EQ(i32_at(rec, 84 + 2 * 998) & 0xffff, 0);  // the pair would need units 998 and 999
    EXPECT_EQ(rec.substr(84 + 2 * 998, 2000 - 2 * 998), std::string(2000 - 2 * 998, '\0'));

    // A stored text with no terminator, and bytes after a terminator: read up to it only.
    std::string bad = write_settings_record(Csettings());
    // Fills all 1000 units, so no terminator is left anywhere in the field. The reader still
    // returns only 999 characters, because the last unit is reserved for the terminator.
    for (int u = 0; u < 1000; ++u) bad[84 + 2 * u] = 'x', bad[85 + 2 * u] = 0;
    Csettings t;
    ByteReader r(bad);
    ASSERT_EQ(read_settings_record(r, t), 310);
    EXPECT_EQ(t.m_monitor_path, std::string(999, 'x'));
    bad[84 + 2 * 5] = 0;  // "xxxxx", terminator, then leftovers
    // The first reader has already consumed the record, so a second read needs a new one.
    ByteReader r2(bad);
    read_settings_record(r2, t);
    EXPECT_EQ(t.m_monitor_path, "xxxxx");
    // Five characters take 10 bytes, leaving 1990. They must be zero, which shows that the
    // leftovers after the terminator were not carried into the newly written record.
    EXPECT_EQ(write_settings_record(t).substr(84 + 10, 1990), std::string(1990, '\0'));
}

TEST_F(SettingsFile, ShortFileLeavesWhatItLacks) {
    // These differ from the default address, so the checks can tell a kept value from one that was
    // read or reset.
    theEngine.m_machine_ip[0] = 10;
    theEngine.m_machine_ip[1] = 12;
    theEngine.m_camera_ip[0] = 11;
    std::string rec = image([](Csettings& s) { s.m_work_x = 3200; s.m_monitor_path = "x"; });
    // Cuts at 2098: the first element, 2092 to 2096, is whole and the second has two of its four
    // bytes. Arrays are thus taken element by element, and a short file still loads with result 0.
    put("xparam.dat", rec.substr(0, 2092 + 6));  // ends inside machine_ip's second element
    ASSERT_EQ(theEngine.load_params(0), 0);
    EXPECT_EQ(theEngine.m_work_x, 3200);
    EXPECT_EQ(theEngine.m_monitor_path, "x");
    EXPECT_EQ(theEngine.m_machine_ip[0], 192);  // whole in the file
    EXPECT_EQ(theEngine.m_machine_ip[1], 12);  // only half of it is there: kept
    EXPECT_EQ(theEngine.m_camera_ip[0], 11);

    // Text is all or nothing: with 1000 of its 2000 bytes present, the previous folder stays
    // instead of a shortened one.
    put("xparam.dat", rec.substr(0, 84 + 1000));  // half the folder text: not taken
    theEngine.m_monitor_path = "kept";
    ASSERT_EQ(theEngine.load_params(0), 0);
    EXPECT_EQ(theEngine.m_monitor_path, "kept");
}

// A damaged file can hold bytes that are no number: those fields keep what they had, the
// rest of the file is taken.
TEST_F(SettingsFile, ValuesThatAreNoNumberAreNotTaken) {
    std::string rec = image([](Csettings& s) {
        // NaN and infinity are skipped field by field here. The near distance is the exception: a
        // NaN there refuses the whole file, as NearDistanceLimits checks.
        s.m_move_step = std::nan("");
        s.m_rotate_step = HUGE_VAL;
        s.m_offset_dist = 7.5;
    });
    put("xparam.dat", rec);
    theEngine.m_move_step = 2.0;
    theEngine.m_rotate_step = 5.0;
    ASSERT_EQ(theEngine.load_params(0), 0);
    EXPECT_EQ(theEngine.m_move_step, 2.0);
    EXPECT_EQ(theEngine.m_rotate_step, 5.0);
    EXPECT_EQ(theEngine.m_offset_dist, 7.5);
}

TEST_F(SettingsFile, BackupIsReadAndBecomesTheMainFile) {
    const std::string bak = image([](Csettings& s) { s.m_work_x = 3000; });
    put("xparam.bak", bak);
    // Loading the main file doesn't fall back by itself. The caller sees a nonzero result and then
    // asks for the backup with 1; only that successful load writes xparam.dat.
    EXPECT_EQ(theEngine.load_params(0), 1);
    EXPECT_FALSE(file_exists(path("xparam.dat")));
    ASSERT_EQ(theEngine.load_params(1), 0);
    EXPECT_EQ(theEngine.m_work_x, 3000);
    EXPECT_EQ(slurp_settings(path("xparam.dat")), bak);

    // A main file with an implausible near distance is refused whole; the backup is next.
    theEngine.m_work_x = 2600;
    put("xparam.dat", image([](Csettings& s) { s.m_near_dist = 0.005; s.m_work_x = 9; }));
    EXPECT_EQ(theEngine.load_params(0), 2);
    // A refused file does change one thing: the near distance becomes 0.16. Everything else stays,
    // so m_work_x is still 2600 and not the 9 from the file.
    EXPECT_EQ(theEngine.m_near_dist, 0.16);
    EXPECT_EQ(theEngine.m_work_x, 2600);
    ASSERT_EQ(theEngine.load_params(1), 0);
    EXPECT_EQ(theEngine.m_work_x, 3000);
    EXPECT_EQ(theEngine.m_near_dist, 0.2);
    EXPECT_EQ(slurp_settings(path("xparam.dat")), bak);
    EXPECT_TRUE(m_sink.shown.empty());
}

TEST_F(SettingsFile, NoFileKeepsEveryDefault) {
    EXPECT_EQ(theEngine.load_params(0), 1);
    EXPECT_EQ(theEngine.load_params(1), 1);
    // Comparing the written records covers every stored field at once, without naming them.
    EXPECT_EQ(write_settings_record(theEngine), write_settings_record(Csettings()));
    EXPECT_EQ(theEngine.m_ui_scale_setting, 2);
    EXPECT_EQ(theEngine.m_ui_scale_index, 0);
    EXPECT_EQ(theEngine.m_ui_factor, 1.0);
    EXPECT_FALSE(file_exists(path("xparam.dat")));
}

TEST_F(SettingsFile, HeaderedFiles) {
    ByteWriter w;
    // The header is two 32-bit integers, 8 bytes, followed by the same record as in the plain
    // file. Only the first, 1001, decides whether the file is accepted.
    w.i32(1001);
    w.i32(77);  // not checked
    w.data() += image([](Csettings& s) { s.m_work_y = 1300; });
    put("xparam2.dat", w.data());
    ASSERT_EQ(theEngine.load_params(10), 0);
    EXPECT_EQ(theEngine.m_work_y, 1300);
    EXPECT_EQ(slurp_settings(path("xparam.dat")).size(), 5464u);  // rewritten as the plain main file

    ASSERT_EQ(theEngine.save_params(11), 0);
    const std::string bak2 = slurp_settings(path("xparam2.bak"));
    // 8 header bytes plus the 5464 of the record; every offset in the record moves up by 8, as in
    // the m_work_y check below.
    ASSERT_EQ(bak2.size(), 5472u);
    EXPECT_EQ(i32_at(bak2, 0), 1001);
    EXPECT_EQ(i32_at(bak2, 4), 0);
    EXPECT_EQ(i32_at(bak2, 8 + 2088), 1300);

    // 1001 is 0x03E9 and 1000 is 0x03E8, so changing the lowest byte, which is stored first, is
    // enough.
    w.data()[0] = char(1000 & 0xff);  // 1000: refused
    put("xparam2.dat", w.data());
    theEngine.m_work_y = 1;
    EXPECT_EQ(theEngine.load_params(10), 2);
    EXPECT_EQ(theEngine.m_work_y, 1);
    put("xparam2.dat", "\xe9\x03");  // too short for a header
    EXPECT_EQ(theEngine.load_params(10), 2);
}

TEST_F(SettingsFile, NearDistanceLimits) {
    struct Case {
        const char* name;
        double stored;
        int result;
        double after;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The reader accepts more than it keeps: 0.009 and 0.02 load but are raised to 0.03, while
    // 0.005 and 5.02 refuse the file and leave 0.16. NaN needs a row because it compares false
    // with everything, so a test for too small or too large alone would let it through.
    const Case cases[] = {
        {"too_small", 0.005, 2, 0.16},    {"lowest_read", 0.009, 0, 0.03},
        {"raised", 0.02, 0, 0.03},        {"kept", 0.5, 0, 0.5},
        {"highest_read", 5.01, 0, 5.01},  {"too_large", 5.02, 2, 0.16},
        {"not_a_number", nan, 2, 0.16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A marker: an accepted file replaces it with the default 2400, a refused one leaves it at
        // 1.
        theEngine.m_work_x = 1;
        put("xparam.dat", image([&](Csettings& s) { s.m_near_dist = c.stored; }));
        EXPECT_EQ(theEngine.load_params(0), c.result);
        EXPECT_EQ(theEngine.m_near_dist, c.after);
        EXPECT_EQ(theEngine.m_work_x, c.result == 0 ? 2400 : 1);
    }
    put("xparam.dat", "");  // an empty file is damaged, not a file of defaults
    EXPECT_EQ(theEngine.load_params(0), 2);

    // A value the reader accepts but the writer does not store.
    put("xparam.dat", image([](Csettings& s) { s.m_near_dist = 5.005; }));
    ASSERT_EQ(theEngine.load_params(0), 0);
    EXPECT_EQ(theEngine.m_near_dist, 5.005);
    // Saving applies a tighter upper limit than loading. It replaces 5.005 with 0.16 in the engine
    // as well as in the file, so memory and disk agree afterwards.
    ASSERT_EQ(theEngine.save_params(0), 0);
    EXPECT_EQ(theEngine.m_near_dist, 0.16);
    EXPECT_EQ(f64_at(slurp_settings(path("xparam.dat")), 0), 0.16);
}

TEST_F(SettingsFile, RulesAfterLoading) {
    // stored edits the defaults that go into the file; check looks at the engine after loading,
    // when the rules have been applied.
    struct Case {
        const char* name;
        std::function<void(Csettings&)> stored;
        std::function<void(const Cengine&)> check;
    };
    // Many rules have a second row showing where they stop. Angles of 161 and 19 fall back to 40
    // and 60, while 20 and 175 stay. Accuracy level 5 replaces a stored near distance of 1.0 with
    // 0.3; the unknown level 12 leaves the default 0.2, yet a chord tolerance of 0.0001 still
    // comes out as 0.0003.
    const Case cases[] = {
        {"cleared_every_load",
         [](Csettings& s) {
             // Each switch is stored as the opposite of what loading forces, so a rule that did
             // nothing would fail the check.
             s.m_feedback = 1, s.m_show_start = 1, s.m_param_prompt = 0, s.m_inside_click_select = 0;
             s.m_arc_mode = 1, s.m_drag_move = 1, s.m_last_page_closed_only = 1;
         },
         [](const Cengine& e) {
             EXPECT_EQ(e.m_feedback, 0); EXPECT_EQ(e.m_show_start, 0); EXPECT_EQ(e.m_param_prompt, 1);
             EXPECT_EQ(e.m_inside_click_select, 1); EXPECT_EQ(e.m_arc_mode, 0);
             EXPECT_EQ(e.m_drag_move, 0); EXPECT_EQ(e.m_last_page_closed_only, 0);
         }},
        {"special_modes_keep_their_switches",
         [](Csettings& s) { s.m_special_mode = 3, s.m_drag_move = 1, s.m_plt_rate = 2.5; },
         [](const Cengine& e) { EXPECT_EQ(e.m_drag_move, 1); EXPECT_EQ(e.m_plt_rate, 2.5); }},
        {"special_6_keeps_only_closed", [](Csettings& s) { s.m_special_mode = 6, s.m_last_page_closed_only = 1; },
         [](const Cengine& e) { EXPECT_EQ(e.m_last_page_closed_only, 1); }},
        {"menu_back_without_vertical_layout", [](Csettings& s) { s.m_layout_vertical = 0, s.m_show_menu = 0; },
         [](const Cengine& e) { EXPECT_EQ(e.m_show_menu, 1); }},
        {"menu_may_hide_in_vertical_layout", [](Csettings& s) { s.m_show_menu = 0; },
         [](const Cengine& e) { EXPECT_EQ(e.m_show_menu, 0); }},
        {"print_type_follows_special_2", [](Csettings& s) { s.m_special_mode = 2; },
         [](const Cengine& e) { EXPECT_EQ(e.m_print_type, 1); }},
        {"print_type_1_needs_special_2", [](Csettings& s) { s.m_print_type = 1; },
         [](const Cengine& e) { EXPECT_EQ(e.m_print_type, 0); }},
        {"other_print_types_stay", [](Csettings& s) { s.m_print_type = 3; },
         [](const Cengine& e) { EXPECT_EQ(e.m_print_type, 3); }},
        {"label_link_follows_special_18", [](Csettings& s) { s.m_special_mode = 18; },
         [](const Cengine& e) { EXPECT_EQ(e.m_label_link, 1); }},
        {"label_link_back_off", [](Csettings& s) { s.m_label_link = 1; },
         [](const Cengine& e) { EXPECT_EQ(e.m_label_link, 0); }},
        {"inch_display_clears_page_switches",
         [](Csettings& s) {
             // This row and the millimetre row below mirror each other: inch display clears the
             // page switches and keeps the rate of 2.5, millimetre display resets the rate to 1.0
             // and keeps the switches.
             s.m_display_unit = 1, s.m_one_page_send = 1, s.m_copy_add = 1, s.m_notch_no_outer = 1;
             s.m_plt_rate = 2.5;
         },
         [](const Cengine& e) {
             EXPECT_EQ(e.m_one_page_send, 0); EXPECT_EQ(e.m_copy_add, 0); EXPECT_EQ(e.m_notch_no_outer, 0);
             EXPECT_EQ(e.m_plt_rate, 2.5);
         }},
        {"mm_display_resets_plt_rate",
         [](Csettings& s) { s.m_plt_rate = 2.5, s.m_one_page_send = 1, s.m_copy_add = 1; },
         [](const Cengine& e) {
             EXPECT_EQ(e.m_plt_rate, 1.0); EXPECT_EQ(e.m_one_page_send, 1); EXPECT_EQ(e.m_copy_add, 1);
         }},
        {"paper_copy_mark_needs_special_12", [](Csettings& s) { s.m_mark_mode = 2; },
         [](const Cengine& e) { EXPECT_EQ(e.m_mark_mode, 1); }},
        {"special_12_keeps_paper_copy_mark", [](Csettings& s) { s.m_special_mode = 12, s.m_mark_mode = 2; },
         [](const Cengine& e) { EXPECT_EQ(e.m_mark_mode, 2); }},
        {"angles_out_of_range",
         [](Csettings& s) { s.m_up_angle = 161, s.m_overcut_angle = 19; },
         [](const Cengine& e) { EXPECT_EQ(e.m_up_angle, 40.0); EXPECT_EQ(e.m_overcut_angle, 60.0); }},
        {"angles_at_their_limits",
         [](Csettings& s) { s.m_up_angle = 20, s.m_overcut_angle = 175; },
         [](const Cengine& e) { EXPECT_EQ(e.m_up_angle, 20.0); EXPECT_EQ(e.m_overcut_angle, 175.0); }},
        {"two_beams_sort_left_and_send_by_line",
         [](Csettings& s) {
             // With two beams, loading overrides choices that are valid for one head, so each is
             // stored with a value that must change.
             s.m_beams = 2, s.m_sort_prior = 0, s.m_auto_near_prior = 1, s.m_instance_mode = 1;
             s.m_adjust_last_page = 1, s.m_mark_mode = 1;
         },
         [](const Cengine& e) {
             EXPECT_EQ(e.m_sort_prior, 1); EXPECT_EQ(e.m_auto_near_prior, 0);
             // The 5 is derived, not read: the file doesn't set it. The rows below show it needs
             // m_auto_break_long, is not given with four beams, and is cleared when stored without
             // several beams.
             EXPECT_EQ(e.m_inner_number_mode, 5); EXPECT_EQ(e.m_instance_mode, 0);
             EXPECT_EQ(e.m_adjust_last_page, 0); EXPECT_EQ(e.m_mark_mode, 0);
         }},
        {"two_beams_without_break_long", [](Csettings& s) { s.m_beams = 3, s.m_auto_break_long = 0; },
         [](const Cengine& e) { EXPECT_EQ(e.m_inner_number_mode, 0); }},
        {"line_order_needs_two_beams", [](Csettings& s) { s.m_inner_number_mode = 5; },
         [](const Cengine& e) { EXPECT_EQ(e.m_inner_number_mode, 0); }},
        {"four_heads_2x2", [](Csettings& s) { s.m_beams = 4, s.m_inner_number_mode = 5, s.m_sort_prior = 3; },
         [](const Cengine& e) { EXPECT_EQ(e.m_inner_number_mode, 0); EXPECT_EQ(e.m_sort_prior, 3); }},
        {"one_head_keeps_instance_mode", [](Csettings& s) { s.m_beams = 1, s.m_instance_mode = 2; },
         [](const Cengine& e) { EXPECT_EQ(e.m_instance_mode, 2); }},
        {"accuracy_level_overrides", [](Csettings& s) { s.m_accuracy_level = 5, s.m_near_dist = 1.0; },
         [](const Cengine& e) { EXPECT_EQ(e.m_near_dist, 0.3); EXPECT_EQ(e.m_chord_tol, 0.03); }},
        {"finest_level", [](Csettings& s) { s.m_accuracy_level = 11; },
         [](const Cengine& e) { EXPECT_EQ(e.m_near_dist, 0.04); EXPECT_EQ(e.m_chord_tol, 0.001); }},
        {"unknown_level_changes_nothing", [](Csettings& s) { s.m_accuracy_level = 12, s.m_chord_tol = 0.0001; },
         [](const Cengine& e) { EXPECT_EQ(e.m_near_dist, 0.2); EXPECT_EQ(e.m_chord_tol, 0.0003); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        static_cast<Csettings&>(theEngine) = Csettings();
        // Set on the engine after the reset, not through the file image, to show that loading
        // itself clears it.
        theEngine.m_show_nodes = 1;
        put("xparam.dat", image(c.stored));
        ASSERT_EQ(theEngine.load_params(0), 0);
        EXPECT_EQ(theEngine.m_show_nodes, 0);
        c.check(theEngine);
    }
}

TEST_F(SettingsFile, InterfaceScale) {
    struct Case {
        int setting, dpi, index;
        double factor;
    };
    // Setting 2 is "auto": the factor is the exact dpi / 96, while the index is a step, so 100 dpi
    // gives index 1 with 1.04 and not the 1.25 of the fixed step. The other settings ignore the
    // screen. Those above 2 lie one past their index, since "auto" takes a place in the list: 3
    // gives index 2.
    const Case cases[] = {
        {2, 96, 0, 1.0},  {2, 99, 0, 99 / 96.0},  {2, 100, 1, 100 / 96.0}, {2, 120, 1, 1.25},
        {2, 144, 2, 1.5}, {2, 244, 6, 244 / 96.0}, {2, 250, 7, 250 / 96.0}, {0, 144, 0, 1.0},
        {1, 96, 1, 1.25}, {3, 96, 2, 1.5},         {8, 96, 7, 3.0},          {9, 96, 8, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting << " at " << c.dpi << " dpi");
        // Must come before load_params, which derives the scale from the dpi known at that moment.
        set_screen_dpi(c.dpi);
        put("xparam.dat", image([&](Csettings& s) { s.m_ui_scale_setting = c.setting; }));
        ASSERT_EQ(theEngine.load_params(0), 0);
        EXPECT_EQ(theEngine.m_ui_scale_index, c.index);
        EXPECT_DOUBLE_EQ(theEngine.m_ui_factor, c.factor);
    }
}

// The settings are read before the screen is known (96 dpi); the application derives the
// "auto" scale again for its screen, but only when a file was read and the scale is "auto".
TEST_F(SettingsFile, AutoScaleDerivedAgainForTheScreen) {
    // The default setting is already "auto", so only the condition that a file was read holds the
    // scale back here.
    rederive_ui_scale(theEngine, 144);  // no file read yet: the defaults stay
    EXPECT_EQ(theEngine.m_ui_scale_index, 0);
    EXPECT_EQ(theEngine.m_ui_factor, 1.0);

    put("xparam.dat", image([](Csettings& s) { s.m_ui_scale_setting = 2; }));
    ASSERT_EQ(theEngine.load_params(0), 0);
    EXPECT_EQ(theEngine.m_ui_factor, 1.0);
    rederive_ui_scale(theEngine, 144);
    EXPECT_EQ(theEngine.m_ui_scale_index, 2);
    EXPECT_DOUBLE_EQ(theEngine.m_ui_factor, 1.5);

    put("xparam.dat", image([](Csettings& s) { s.m_ui_scale_setting = 0; }));
    // This load takes the factor from 1.5 back to 1.0; deriving again must then leave the fixed
    // scale alone, even at 144 dpi.
    ASSERT_EQ(theEngine.load_params(0), 0);
    rederive_ui_scale(theEngine, 144);
    EXPECT_EQ(theEngine.m_ui_scale_index, 0);
    EXPECT_EQ(theEngine.m_ui_factor, 1.0);
}

TEST_F(SettingsFile, WriteFailureIsReported) {
    theEngine.m_exe_dir = program_dir() + "no/such/folder/";
    // Out of range on purpose: a save that succeeds replaces such a value with 0.16, so 7
    // surviving shows that the correction is not made when the write fails.
    theEngine.m_near_dist = 7;
    EXPECT_EQ(theEngine.save_params(0), 1);
    EXPECT_EQ(theEngine.m_near_dist, 7);  // nothing stored, nothing changed
    // The text names the file and the reason (it once said "open file failed," and no more).
    ASSERT_EQ(m_sink.shown.size(), 1u);
    EXPECT_EQ(m_sink.shown[0].text, "不能写入文件 " + theEngine.m_exe_dir + "xparam.dat: No such file or directory");
    // The repeated failure is still returned to the caller; only the message is held back.
    EXPECT_EQ(theEngine.save_params(0), 1);
    EXPECT_EQ(m_sink.shown.size(), 1u);  // named once while it keeps failing
    // Language 2 selects the English text, and the save below goes to the backup, so the new
    // message must name xparam.bak.
    theEngine.m_language = 2;
    EXPECT_EQ(theEngine.save_params(1), 1);
    EXPECT_EQ(m_sink.shown.back().text,
              "cannot write " + theEngine.m_exe_dir + "xparam.bak: No such file or directory");
    // Nothing was left behind: no folder made for the file, so no temporary file either.
    EXPECT_FALSE(std::filesystem::exists(program_dir() + "no"));
}

}  // namespace

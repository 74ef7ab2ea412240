// The milling commands through the scripted operator: the frame and concave dialogs with what
// they store and save, the concave checks in order, ".ccv" files byte for byte and cut short,
// grooves, breaks at crossings, hole fills, and the difference and intersection of two pens.
#include <cmath>
#include <cstring>
#include <functional>

#include "command_fixture.h"
#include "commands/concave_dialog.h"
#include "commands/frame_dialog.h"
#include "commands/vorn_doc.h"
#include "document_json.h"
#include "platform/files.h"

namespace {

// Runs the milling commands with answers queued in advance, then checks the stored settings, the
// drawing and the messages. A test draws and selects its work, queues on op a function that edits
// the dialog and returns 1 to confirm or 0 to cancel, and sends a command id to doc. The state
// under test lives in the global theEngine, so tests that loop over cases call SetUp again to
// start afresh. An untouched drawing is shown by equal document_json text before and after, and a
// save by the settings file coming back after it was removed.
class MillingTest : public CommandTest<> {
protected:
    // Also called by hand between cases and before reference runs. The piece counts taken after
    // such a call rely on the base SetUp leaving an empty drawing.
    void SetUp() override {
        CommandTest<>::SetUp();
        Cengine& e = theEngine;
        e.m_param_prompt = 1;
        e.m_special_mode = 0;
        for (double& m : e.m_concave_margins) m = 10;
        e.m_concave_corner_rt = e.m_concave_corner_rb = 0;
        // These three set the limits the concave cases work against: w + 2r = 10 + 2 * 5 = 20, and
        // r + w/2 = 5 + 5 = 10 for a round slot.
        e.m_concave_slot_radius = 5, e.m_concave_slot_width = 10, e.m_concave_slot_depth = 20;
        e.m_concave_horizontal = 0;
        e.m_arc_mode = 0;
        // Without this a file left by an earlier case would make saved() true before the command
        // has run.
        std::remove(settings_path().c_str());
    }
    static std::string settings_path() { return theEngine.m_exe_dir + "xparam.dat"; }
    // The file's existence stands for a save, so the answer only means something after the file
    // has been removed. SetUp does that, and a test that checks a second command removes it again.
    static bool saved() { return vorn::file_exists(settings_path()); }
    // Selects whole pieces and closes the edit, so a command sent next starts with the selection
    // already in place.
    static void select_all() {
        for (auto& p : theEngine.m_pieces) p->select(1);
        theEngine.end_edit(1);
    }
};

// Three runs on one drawing: changed values, unchanged values, then two dialogs that must leave no
// trace. The order matters, because the second run is only unchanged against what the first one
// stored.
TEST_F(MillingTest, FrameWritesAllSixAndSavesWhenOneChanged) {
    Cengine& e = theEngine;
    add_rect(0, 0, 100, 60);
    select_all();
    op.frames.push_back([](CframeDlg& d) {
        // The dialog comes filled from the stored margins, which SetUp put at 10.
        EXPECT_EQ(d.left, 10);
        d.left = 1, d.bottom = 2, d.right = 3, d.top = 4, d.corner_rb = 5, d.corner_rt = 6;
        return 1;
    });
    EXPECT_TRUE(doc.OnCommand(32785));
    // The margins are stored in the order left, bottom, right, top, and the two corners in fields
    // of their own.
    EXPECT_EQ(e.m_concave_margins[0], 1);
    EXPECT_EQ(e.m_concave_margins[1], 2);
    EXPECT_EQ(e.m_concave_margins[2], 3);
    EXPECT_EQ(e.m_concave_margins[3], 4);
    EXPECT_EQ(e.m_concave_corner_rb, 5);
    EXPECT_EQ(e.m_concave_corner_rt, 6);
    EXPECT_TRUE(saved());
    // Piece 0 is the work and piece 1 the new frame.
    ASSERT_EQ(e.m_pieces.size(), 2u);
    e.m_pieces[1]->calc_box(1);
    // The frame lies outside the work by each margin: 0 - left 1 = -1 on the left, and 60 + top 4
    // = 64 at the top.
    EXPECT_NEAR(e.m_pieces[1]->min_x, -1, 1e-9);
    EXPECT_NEAR(e.m_pieces[1]->max_y, 64, 1e-9);
    EXPECT_EQ(e.m_pending_edit, 0);

    // Unchanged values: the frame again, no save.
    std::remove(settings_path().c_str());
    // Confirms without touching a field, so the dialog returns the 1 to 6 stored by the first run.
    op.frames.push_back([](CframeDlg&) { return 1; });
    EXPECT_TRUE(doc.OnCommand(32785));
    EXPECT_FALSE(saved());
    EXPECT_EQ(e.m_pieces.size(), 3u);

    // Cancel: nothing changes; a value past 500 is refused like Cancel.
    const std::string before = document_json(theEngine);
    // The edit to left is made before returning 0, so it would show up in the margins if a
    // cancelled dialog were still read back.
    op.frames.push_back([](CframeDlg& d) {
        d.left = 99;
        return 0;
    });
    op.frames.push_back([](CframeDlg& d) {
        // One past the limit of 500, in a single field; the other five are still acceptable.
        d.top = 501;
        return 1;
    });
    // Each call takes one queued answer, the cancelled dialog first and then the one holding 501.
    doc.OnCommand(32785);
    doc.OnCommand(32785);
    EXPECT_EQ(document_json(theEngine), before);
    EXPECT_EQ(e.m_concave_margins[0], 1);
    EXPECT_FALSE(saved());
}

// One row of the concave table: edit is applied to a dialog already filled with the SetUp values,
// so it only has to name the fields that matter for its check.
struct ConcaveCase {
    const char* name;
    std::function<void(CconcaveDlg&)> edit;
    const char* refusal;  // what is wrong, after the language's prefix; nullptr: accepted
};

// Several rows break two rules at once, and the single message expected shows which check comes
// first. With sb1 = 19.9 and st1 = 1 both are below 20, and sb1 is the one reported.
TEST_F(MillingTest, ConcaveChecksInOrder) {
    // Measured against r = 5, w = 10 and d = 20. A round slot needs r + w/2 = 10, so d = 9.9 just
    // fails. The sb and st lengths need w + 2r = 20, so 19.9 fails and 20 passes, while 0.5 counts
    // as no slot and is not checked.
    const ConcaveCase cases[] = {
        {"r > d", [](CconcaveDlg& d) { d.r = 5, d.d = 4; }, "r > d"},
        {"round too shallow", [](CconcaveDlg& d) { d.slot_round = 1, d.d = 9.9; }, "r+w/2 > d"},
        {"sb1", [](CconcaveDlg& d) { d.sb1 = 19.9, d.st1 = 1; }, "sb1 < w+r*2"},
        {"sb2", [](CconcaveDlg& d) { d.sb2 = 1, d.st3 = 1; }, "sb2 < w+r*2"},
        {"sb3", [](CconcaveDlg& d) { d.sb3 = 2; }, "sb3 < w+r*2"},
        {"st1", [](CconcaveDlg& d) { d.st1 = 3, d.st2 = 3; }, "st1 < w+r*2"},
        {"st2", [](CconcaveDlg& d) { d.st2 = 19; }, "st2 < w+r*2"},
        {"st3", [](CconcaveDlg& d) { d.st3 = 1; }, "st3 < w+r*2"},
        {"sb2 below 1 is no slot", [](CconcaveDlg& d) { d.sb2 = 0.5; }, nullptr},
        {"exactly w + 2r", [](CconcaveDlg& d) { d.st1 = 20, d.sb1 = 20; }, nullptr},
    };
    // Language 2 gives the English prefix and 0 the Chinese one; the formula after it is the same
    // in both.
    for (int lang : {2, 0})
        for (const ConcaveCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (lang ? " en" : " zh"));
            // A row must not see the pieces, values or settings file of the row before it.
            SetUp();
            Cengine& e = theEngine;
            e.m_language = lang;
            add_rect(0, 0, 100, 200);
            select_all();
            const std::string before = document_json(theEngine);
            // Kept apart from the drawing snapshot to show that a refused dialog stores no value,
            // not even one the failed check did not concern.
            const double sb2 = e.m_concave_sb2;
            op.concaves.push_back([&c](CconcaveDlg& d) {
                c.edit(d);
                return 1;
            });
            // True here means that the command was handled; it is returned for refused values as
            // well.
            EXPECT_TRUE(doc.OnCommand(32891));
            if (c.refusal) {
                EXPECT_EQ(sink.shown.back().text, std::string(lang ? "error parameter error: " : "error参数错误: ") + c.refusal);
                EXPECT_EQ(document_json(theEngine), before);
                EXPECT_EQ(e.m_concave_sb2, sb2);
                EXPECT_FALSE(saved());
            } else {
                // The work and the concave outline; no holes are asked for in these rows.
                EXPECT_EQ(e.m_pieces.size(), 2u);
                EXPECT_TRUE(saved());
            }
            EXPECT_EQ(e.m_pending_edit, 0);
            // The next row reads sink.shown.back(), which must be its own message and not one left
            // from here.
            sink.shown.clear();
        }
}

// Gives nearly every field its own value, so that one stored in the wrong place is noticed, then
// checks that a cancelled second dialog leaves all of it alone.
TEST_F(MillingTest, ConcaveStoresEveryValueAndCancelStoresNone) {
    Cengine& e = theEngine;
    add_rect(0, 0, 100, 200);
    select_all();
    op.concaves.push_back([](CconcaveDlg& d) {
        EXPECT_EQ(d.r, 5);
        EXPECT_EQ(d.ol, 10);
        // The values have to pass the checks or nothing would be stored: w + 2r = 12 + 8 = 20 is
        // below sb1 = 30 and st1 = 31, and r + w/2 = 4 + 6 = 10 is below d = 25.
        d.r = 4, d.d = 25, d.w = 12, d.ol = 11, d.ob = 12, d.or_ = 13, d.ot = 14, d.rt = 2, d.rb = 3;
        d.sb1 = 30, d.st1 = 31, d.hx = 5, d.hy = 6, d.dx = 7, d.dy = 8, d.dy2 = 9, d.hole_round = 1;
        d.r2 = 1, d.d2 = 2, d.w2 = 3, d.horizontal = 0, d.slot_round = 1;
        return 1;
    });
    doc.OnCommand(32891);
    EXPECT_EQ(e.m_concave_slot_radius, 4);
    EXPECT_EQ(e.m_concave_slot_depth, 25);
    EXPECT_EQ(e.m_concave_slot_width, 12);
    EXPECT_EQ(e.m_concave_margins[0], 11);
    EXPECT_EQ(e.m_concave_margins[1], 12);
    EXPECT_EQ(e.m_concave_margins[2], 13);
    EXPECT_EQ(e.m_concave_margins[3], 14);
    EXPECT_EQ(e.m_concave_corner_rt, 2);
    EXPECT_EQ(e.m_concave_corner_rb, 3);
    EXPECT_EQ(e.m_concave_sb1, 30);
    EXPECT_EQ(e.m_concave_st1, 31);
    EXPECT_EQ(e.m_concave_hole_w, 5);
    EXPECT_EQ(e.m_concave_hole_h, 6);
    EXPECT_EQ(e.m_concave_hole_dx, 7);
    EXPECT_EQ(e.m_concave_hole_dy, 8);
    EXPECT_EQ(e.m_concave_hole_dy2, 9);
    EXPECT_EQ(e.m_concave_hole_round, 1);
    EXPECT_EQ(e.m_concave_slot_round, 1);
    EXPECT_EQ(e.m_concave_mid_r, 1);
    EXPECT_EQ(e.m_concave_mid_d, 2);
    EXPECT_EQ(e.m_concave_mid_w, 3);
    EXPECT_EQ(e.m_concave_horizontal, 0);
    EXPECT_TRUE(saved());
    EXPECT_EQ(e.m_pieces.size(), 4u);  // work, outline, two holes

    const std::string before = document_json(theEngine);
    op.concaves.push_back([](CconcaveDlg& d) {
        // Differs from the stored 4, so reading back a cancelled dialog would be seen.
        d.r = 1;
        return 0;
    });
    doc.OnCommand(32891);
    EXPECT_EQ(e.m_concave_slot_radius, 4);
    EXPECT_EQ(document_json(theEngine), before);
}

// A refused crosswise template: the command closes the edit, the work is not turned.
TEST_F(MillingTest, RefusedTemplateClosesTheEditUnturned) {
    Cengine& e = theEngine;
    add_rect(0, 0, 200, 20);
    select_all();
    e.end_edit(1);
    const std::string before = document_json(theEngine);
    op.concaves.push_back([](CconcaveDlg& d) {
        // These values get past the dialog's own checks; it is the template that turns down rt =
        // 50 on a work only 20 high, with a message that lacks the parameter error prefix.
        d.horizontal = 1, d.rt = 50;
        return 1;
    });
    doc.OnCommand(32891);
    EXPECT_EQ(sink.shown.back().text, "rt too large");
    EXPECT_EQ(e.m_pending_edit, 0);
    // A work left turned would have other coordinates in this text.
    EXPECT_EQ(document_json(theEngine), before);
    EXPECT_FALSE(saved());
}

// ---- ".ccv" files ----

CconcaveDlg sentinel() {
    // Fills the fields in the order they lie in the file. The numbers climb by 1 from dy2 = 2.5 to
    // d2 = 24.5, so each one tells which field it came from, and the three switches are 1.
    CconcaveDlg c;
    c.hole_round = 1, c.dy2 = 2.5, c.dy = 3.5, c.dx = 4.5, c.hy = 5.5, c.hx = 6.5, c.st3 = 7.5, c.st2 = 8.5;
    c.st1 = 9.5, c.sb3 = 10.5, c.sb2 = 11.5, c.sb1 = 12.5, c.slot_round = 1, c.rt = 13.5, c.rb = 14.5;
    c.ot = 15.5, c.or_ = 16.5, c.ol = 17.5, c.ob = 18.5, c.w = 19.5, c.r = 20.5, c.d = 21.5, c.w2 = 22.5;
    c.r2 = 23.5, c.d2 = 24.5, c.horizontal = 1;
    return c;
}

// Comparing the written bytes covers every field that goes into a file, without naming them again
// here.
void expect_same(const CconcaveDlg& a, const CconcaveDlg& b) { EXPECT_EQ(a.to_bytes(), b.to_bytes()); }

// Pins the layout that existing files depend on: 3 four-byte integers and 23 doubles with no
// padding, 3 * 4 + 23 * 8 = 196 bytes. Moving or adding a field shifts what follows it.
TEST(ConcaveFile, FieldsAtTheirOffsets) {
    const std::string bytes = sentinel().to_bytes();
    ASSERT_EQ(bytes.size(), 196u);
    // Eleven doubles run from 4 to 91, the integer at 92 follows, and twelve more run from 96 to
    // 191.
    const struct {
        size_t offset;
        double value;
    } doubles[] = {{4, 2.5},   {12, 3.5},  {20, 4.5},  {28, 5.5},  {36, 6.5},  {44, 7.5},  {52, 8.5},
                   {60, 9.5},  {68, 10.5}, {76, 11.5}, {84, 12.5}, {96, 13.5}, {104, 14.5}, {112, 15.5},
                   {120, 16.5}, {128, 17.5}, {136, 18.5}, {144, 19.5}, {152, 20.5}, {160, 21.5}, {168, 22.5},
                   {176, 23.5}, {184, 24.5}};
    for (const auto& f : doubles) {
        double v;
        // Copied out because the doubles start at offset 4 and are not aligned to eight bytes, so
        // they can't be read through a double pointer.
        std::memcpy(&v, bytes.data() + f.offset, 8);
        EXPECT_EQ(v, f.value) << f.offset;
    }
    // The switches hole_round, slot_round and horizontal, in that order.
    for (size_t offset : {0u, 92u, 192u}) {
        int32_t v;
        std::memcpy(&v, bytes.data() + offset, 4);
        EXPECT_EQ(v, 1) << offset;
    }
}

// Adds nothing to MillingTest; it gives the file tests a suite name of their own while keeping the
// scripted operator and the home directory.
class ConcaveFileTest : public MillingTest {};

TEST_F(ConcaveFileTest, SavedAndOpenedThroughTheButtons) {
    CconcaveDlg out = sentinel();
    // The upper case extension is deliberate input: opening this path below must succeed, so the
    // extension is matched without regard to case.
    const std::string path = theEngine.m_exe_dir + "A.CCV";
    op.files.push_back([&path](vorn::FileDialog& f) {
        // The same queue answers saving and opening; the open flag tells which one is being asked.
        EXPECT_FALSE(f.open);
        EXPECT_EQ(f.default_suffix, "ccv");
        f.chosen = {path};
        return 1;
    });
    // Both file methods return 0 when the file was written or read and 1 when nothing was done.
    ASSERT_EQ(out.save_file(), 0);
    std::string bytes;
    ASSERT_EQ(vorn::read_file(path, &bytes), vorn::ReadResult::ok);
    EXPECT_EQ(bytes.size(), 196u);

    // A fresh dialog, so that equality with out can only come from the file.
    CconcaveDlg in;
    op.files.push_back(vorn::ScriptedOperator::browse({path}, true));
    ASSERT_EQ(in.open_file(), 0);
    EXPECT_TRUE(op.files_asked.back().open);
    EXPECT_EQ(op.files_asked.back().filter, "ccv Files (*.ccv)");
    expect_same(in, out);

    // Another extension loads nothing; Cancel neither.
    const std::string txt = home_file("a.txt", bytes);
    CconcaveDlg other;
    op.files.push_back(vorn::ScriptedOperator::browse({txt}, true));
    EXPECT_EQ(other.open_file(), 1);
    op.files.push_back(vorn::ScriptedOperator::browse({path}, false));
    EXPECT_EQ(other.open_file(), 1);
    // Still equal to a newly made dialog after both attempts, so neither one loaded part of a
    // file.
    expect_same(other, CconcaveDlg());
}

// A file cut short, or holding no number, changes only the fields it holds whole and finite.
TEST_F(ConcaveFileTest, ShortAndBrokenFilesKeepTheRest) {
    std::string bytes = sentinel().to_bytes();
    const double nan = std::nan("");
    std::memcpy(&bytes[12], &nan, 8);  // dy no number
    const double inf = INFINITY;
    std::memcpy(&bytes[20], &inf, 8);  // dx infinite
    bytes.resize(64);                  // st1 (60..67) cut in the middle
    CconcaveDlg c;
    // Preset to values the file does not hold, such as 3 against 9.5 for st1 and 4 against 24.5
    // for d2, so a kept field can be told from a loaded one.
    c.dy = 1, c.dx = 2, c.st1 = 3, c.horizontal = 0, c.d2 = 4;
    // A short file still counts as read and returns 0; only a file that can't be read returns 1,
    // as below.
    ASSERT_EQ(c.read_ccv(home_file("cut.ccv", bytes)), 0);
    EXPECT_EQ(c.hole_round, 1);
    EXPECT_EQ(c.dy2, 2.5);
    EXPECT_EQ(c.dy, 1);
    EXPECT_EQ(c.dx, 2);
    // st2 fills bytes 52 to 59 and is the last field to fit whole in 64 bytes. It also shows that
    // reading goes on past the two unusable numbers before it.
    EXPECT_EQ(c.st2, 8.5);
    EXPECT_EQ(c.st1, 3);
    EXPECT_EQ(c.d2, 4);
    EXPECT_EQ(c.horizontal, 0);
    EXPECT_EQ(c.read_ccv(theEngine.m_exe_dir + "missing.ccv"), 1);
    EXPECT_EQ(c.st2, 8.5);
}

// ---- the other milling commands ----

TEST_F(MillingTest, SlotNeedsAWidthAboveTwoRadii) {
    Cengine& e = theEngine;
    add_rect(0, 0, 100, 100, 2);
    select_all();
    e.m_offset_keep = 1;
    const std::string before = document_json(theEngine);
    op.prompts.push_back([](vorn::ParamDialog& d) {
        EXPECT_EQ(d.value_captions[0], "slot width");
        // Exactly two radii, 10 against 2 * 5, which leaves nothing to offset and is refused too.
        d.values[0] = 10, d.values[1] = 5;
        return 1;
    });
    doc.OnCommand(32789);
    EXPECT_TRUE(sink.saw("slotwidth<2*cutrad"));
    EXPECT_EQ(document_json(theEngine), before);

    // 10.1 and 5 cut at 0.05: the same as the offset itself on the same drawing.
    op.prompts.push_back([](vorn::ParamDialog& d) {
        d.values[0] = 10.1, d.values[1] = 5;
        return 1;
    });
    doc.OnCommand(32789);
    // Taken before SetUp clears the drawing for the reference run.
    const std::string got = document_json(theEngine);
    SetUp();
    add_rect(0, 0, 100, 100, 2);
    select_all();
    // The distance is half the width less the cutter radius: 10.1 / 2 - 5 = 0.05.
    e.offset_pieces(0.05, 4, 1, 1, 1, 0, 0, 0, 0);
    e.end_edit(130);
    EXPECT_EQ(got, document_json(theEngine));
    // Guards the comparison above, which would also hold if neither run had changed anything.
    EXPECT_NE(got, before);
}

// Without the prompt the stored width, radius and source handling are used and kept.
TEST_F(MillingTest, SlotWithoutThePromptUsesTheStoredValues) {
    Cengine& e = theEngine;
    e.m_param_prompt = 0;
    // The radius is kept in m_offset_in_out. Width and radius give the same 0.05 as in the test
    // before.
    e.m_slot_width = 10.1, e.m_offset_in_out = 5, e.m_offset_keep = 0, e.m_offset_merge = 0;
    add_rect(0, 0, 100, 100, 2);
    select_all();
    doc.OnCommand(32789);
    // No dialog was put to the operator at all, not merely one that was confirmed unchanged.
    EXPECT_TRUE(op.asked.empty());
    EXPECT_EQ(e.m_offset_keep, 0);
    const std::string got = document_json(theEngine);
    SetUp();
    // SetUp has run since the command, so the source handling is set again before the direct call.
    e.m_offset_keep = 0;
    add_rect(0, 0, 100, 100, 2);
    select_all();
    // The fourth argument is 0 here, in step with m_offset_merge; the test before passes 1.
    e.offset_pieces(0.05, 4, 1, 0, 1, 0, 0, 0, 0);
    e.end_edit(130);
    EXPECT_EQ(got, document_json(theEngine));
}

// In this mode the first field is the radius instead of the slot width. The source handling is
// stored one higher than its box: 2 shows as 1, and clearing the box stores 0 + 1 = 1.
TEST_F(MillingTest, SlotUnderSpecialHandlingAsksForTheRadiusOnly) {
    Cengine& e = theEngine;
    e.m_special_mode = 20;
    e.m_offset_keep = 2;
    add_rect(0, 0, 100, 100, 2);
    select_all();
    op.prompts.push_back([](vorn::ParamDialog& d) {
        EXPECT_EQ(d.value_captions[0], "cut radius");
        EXPECT_EQ(d.checks[0], 1);  // delete original: source handling 2 less one
        EXPECT_EQ(d.checks[1], 1);
        // An empty caption means that the dialog has no third box.
        EXPECT_EQ(d.check_captions[2], "");
        d.values[0] = 3;
        d.checks[0] = 0;
        return 1;
    });
    doc.OnCommand(32789);
    EXPECT_EQ(e.m_offset_in_out, 3);
    EXPECT_EQ(e.m_offset_keep, 1);
    EXPECT_EQ(e.m_offset_merge, 0);
    EXPECT_TRUE(saved());
    bool pen7 = false;
    for (auto& p : e.m_pieces)
        for (auto& pl : p->plines) pen7 = pen7 || pl->sp == 7;
    // The source was drawn in pen 2, so pen 7 can only come from the command.
    EXPECT_TRUE(pen7);
}

// One piece of two lines crossing at (50, 0): broken there into four, joined again with the
// crossing as a vertex when only points are inserted, four pieces when all is separated.
TEST_F(MillingTest, BreakCrossFollowsItsThreeBoxes) {
    struct Case {
        const char* name;
        int insert_only, separate;
        size_t pieces, plines, points;
    };
    // Breaking gives 4 lines of 2 points, 8 in all; inserting keeps 2 lines of 3 points, 6 in all.
    // The second row ticks both boxes and still expects one piece, so inserting takes precedence
    // over separating.
    const Case cases[] = {{"break", 0, 0, 1, 4, 8}, {"insert only", 1, 1, 1, 2, 6}, {"separate all", 0, 1, 4, 4, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Cengine& e = theEngine;
        Cpiece a(make_pline({{0, 0, 0}, {100, 0, 0}}, 2));
        Cpline b = make_pline({{50, -50, 0}, {50, 50, 0}}, 2);
        // Both lines go into one piece, so the piece count afterwards shows whether the command
        // split it.
        a.add_pline(b, 1);
        e.add_piece(a);
        select_all();
        op.prompts.push_back([&c](vorn::ParamDialog& d) {
            EXPECT_EQ(d.check_captions[0], "only do sel");
            EXPECT_EQ(d.check_captions[1], "insert point");
            EXPECT_EQ(d.check_captions[2], "separate all");
            EXPECT_EQ(d.value_captions[0], "");
            // Replaces all three boxes at once; the first is stored as m_overcut_only_sel.
            d.checks = {1, c.insert_only, c.separate};
            return 1;
        });
        doc.OnCommand(32893);
        EXPECT_EQ(e.m_overcut_only_sel, 1);
        EXPECT_EQ(e.m_cross_insert_only, c.insert_only);
        EXPECT_EQ(e.m_break_separate, c.separate);
        size_t plines = 0, points = 0;
        for (auto& p : e.m_pieces)
            for (auto& pl : p->plines) ++plines, points += pl->count();
        EXPECT_EQ(e.m_pieces.size(), c.pieces);
        EXPECT_EQ(plines, c.plines);
        EXPECT_EQ(points, c.points);
    }
}

// Fills a 100 square at step 20 with holes of radius 3, once as hexagons and once as circles, and
// tells the two apart by their point count.
TEST_F(MillingTest, FillHoleWithHexagonsOrCircles) {
    for (int polygon : {1, 0}) {
        SCOPED_TRACE(polygon);
        SetUp();
        Cengine& e = theEngine;
        add_rect(0, 0, 100, 100);
        select_all();
        op.prompts.push_back([polygon](vorn::ParamDialog& d) {
            EXPECT_EQ(d.check_captions[1], "polygon 6");
            // The polygon box starts ticked, so the circle case has to clear it.
            EXPECT_EQ(d.checks[1], 1);
            d.values = {20, 3, 0};
            d.checks[1] = polygon;
            return 1;
        });
        doc.OnCommand(33452);
        EXPECT_EQ(e.m_hole_step, 20);
        EXPECT_EQ(e.m_hole_radius, 3);
        EXPECT_TRUE(saved());
        int holes = 0, hexagons = 0;
        for (auto& p : e.m_pieces)
            for (auto& pl : p->plines) {
                pl->calc_box(1);
                // Leaves out the 100 wide square. A hole of radius 3 is at most 6 across, and 6.5
                // leaves some room for rounding.
                if (pl->max_x - pl->min_x > 6.5) continue;
                ++holes;
                // A closed hexagon has 7 points because the first is repeated at the end.
                hexagons += pl->count() == 7;
            }
        EXPECT_GT(holes, 10);
        EXPECT_EQ(hexagons, polygon ? holes : 0);
    }
}

// Adds absolute areas, so outlines drawn in opposite directions don't cancel each other.
double area_of_pen(int pen) {
    double a = 0;
    for (auto& p : theEngine.m_pieces)
        for (auto& pl : p->plines)
            if (pl->sp == pen) a += std::fabs(pl->area());
    return a;
}

// A pen-6 square of 100 less a pen-7 circle of radius 20 inside it.
void square_and_circle() {
    Cengine& e = theEngine;
    add_rect(0, 0, 100, 100, 6);
    Cpline c;
    c.make_circle(50, 50, 20);
    c.sp = 7;
    e.add_pline(c);
    e.end_edit(1);
    // Selected after the edit is closed; the boolean commands work on selected lines, as the test
    // with the circle deselected shows.
    for (auto& p : e.m_pieces) p->select(1);
    e.end_edit(1);
}

TEST_F(MillingTest, DifferenceCutsTheCircleOut) {
    for (int separate : {1, 0}) {
        SCOPED_TRACE(separate);
        SetUp();
        Cengine& e = theEngine;
        square_and_circle();
        // Measured from the drawn circle and not worked out from the radius, so the expected
        // result follows the geometry the command really gets.
        const double circle = area_of_pen(7);
        op.prompts.push_back([separate](vorn::ParamDialog& d) {
            EXPECT_EQ(d.value_captions[0], "sp clip");
            EXPECT_EQ(d.values[0], 6);
            d.values[0] = 5.85;  // 6 after adding 0.2
            d.values[1] = 7;
            d.checks[0] = separate;
            return 1;
        });
        doc.OnCommand(33484);
        EXPECT_EQ(e.m_clip_pen_a, 6);
        EXPECT_EQ(e.m_clip_separate, separate);
        // The sources lost their pens; the result is the square less the circle.
        EXPECT_EQ(area_of_pen(7), 0);
        double result = 0;
        size_t result_pieces = 0;
        // Pieces 0 and 1 are the square and the circle; whatever comes after them is the result.
        // Its areas are added with their signs, because the hole runs against the outline and so
        // subtracts itself, giving 10000 less the circle.
        for (size_t k = 2; k < e.m_pieces.size(); ++k, ++result_pieces)
            for (auto& pl : e.m_pieces[k]->plines) result += pl->area();
        EXPECT_NEAR(std::fabs(result), 10000 - circle, 10000 * 1e-4);
        // Separated, the outline and the hole are pieces of their own; otherwise one piece holds
        // both.
        EXPECT_EQ(result_pieces, separate ? 2u : 1u);
        EXPECT_EQ(e.count_selected_plines(0), 0);
    }
}

TEST_F(MillingTest, IntersectionKeepsTheBoundingOutline) {
    Cengine& e = theEngine;
    square_and_circle();
    const double circle = area_of_pen(7);
    op.prompts.push_back([](vorn::ParamDialog& d) {
        EXPECT_EQ(d.value_captions[0], "sp intersection");
        d.values = {6, 7};
        return 1;
    });
    doc.OnCommand(33522);
    EXPECT_NEAR(area_of_pen(7), circle, 1e-9);  // the bounding circle keeps its pen
    EXPECT_EQ(e.m_pieces[0]->at(0).sp, 0);      // the square's source does not
    // The square has lost pen 6, so only the new outline is measured here. It covers the circle to
    // within a thousandth.
    EXPECT_NEAR(area_of_pen(6), circle, circle * 1e-3);
}

// Nothing of pen B selected: only the message; the sources keep their pens and selection.
TEST_F(MillingTest, BooleanWithNothingToClipChangesNothing) {
    for (int id : {33484, 33522})
        for (int lang : {2, 0}) {
            SCOPED_TRACE(id);
            SetUp();
            Cengine& e = theEngine;
            e.m_language = lang;
            square_and_circle();
            // Piece 1 is the pen 7 circle. It stays in the drawing, so what the command misses is
            // a selected line of that pen, not the pen itself.
            e.m_pieces[1]->select(0);
            const std::string before = document_json(theEngine);
            op.prompts.push_back([](vorn::ParamDialog& d) {
                d.values = {6, 7};
                return 1;
            });
            doc.OnCommand(id);
            // The Chinese text depends on the command, while both share one English message.
            const char* zh = id == 33484 ? "请选择要被裁剪的和要去裁剪的线条" : "请选择要被取交集的和限制范围的线条";
            EXPECT_EQ(sink.shown.back().text, lang ? "please select right pline" : zh);
            EXPECT_EQ(document_json(theEngine), before);
        }
}

TEST_F(MillingTest, PenPastAnIntIsRefused) {
    square_and_circle();
    const std::string before = document_json(theEngine);
    op.prompts.push_back([](vorn::ParamDialog& d) {
        // The first pen is valid, yet the whole dialog is refused because 1e12 does not fit an
        // int.
        d.values = {6, 1e12};
        return 1;
    });
    doc.OnCommand(33484);
    EXPECT_TRUE(sink.saw("value out of range"));
    // Pen B keeps the 7 it had before the dialog.
    EXPECT_EQ(theEngine.m_clip_pen_b, 7);
    EXPECT_EQ(document_json(theEngine), before);
}

}  // namespace

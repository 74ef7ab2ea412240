// The Industry menu's offset, extend and mark line entries in the real window: each enabled,
// each prompt opened from its item in both languages and cancelled without a change, and a
// typed extend distance and offset radius confirmed with QTest.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest/QTest>

#include "commands/ui/offset_form.h"
#include "commands/ui/param_form.h"
#include "document_json.h"
#include "engine_fixture.h"
#include "ui_fixture.h"

namespace {

// These items are all checked to be enabled, and thirteen of them are opened as well: eleven with
// a ParamForm, 32790 and 32791 with an OffsetForm. at() throws for an id the menu lacks, so a
// missing item fails the test too.
const int kOffsetEntries[] = {32790, 32791, 32782, 32781, 32910, 33020, 33196, 33150, 33000, 33032,
                              33033, 33133, 33187, 33208, 33397, 33399, 33415, 33454, 33468, 33487};

// The tests here share one rhythm: work() builds a known document, when_shown() is armed with what
// to do in the prompt, then trigger() on the menu item runs the command. The results are checked
// straight after trigger(), by which time the prompt has closed.
class IndustryOffsetMenuTest : public UiTest {
protected:
    // A 100 x 50 rectangle of pen 2 and an open line of pen 4, both selected.
    static void work(bool select = true) {
        Cengine& e = theEngine;
        // Starting from a new document keeps the indices fixed: the tests rely on m_pieces[0]
        // being the rectangle and m_pieces[1] the line.
        e.new_document(nullptr);
        Cpiece rect(make_pline({{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}, {0, 0, 0}}, 2));
        rect.select(select ? 1 : 0);
        e.add_piece(rect);
        Cpiece line(make_pline({{120, 0, 0}, {130, 0, 0}}, 4));
        line.select(select ? 1 : 0);
        e.add_piece(line);
        e.end_edit(1);
        e.m_param_prompt = 1;
        e.m_special_mode = 0;
        // These starting values differ from what the tests type (3 for the extend distance, 4 and
        // 2 for the radius), so a typed value stored despite Cancel shows up.
        e.m_offset_in_out = 1.5;
        e.m_offset_join = 2;
        e.m_offset_keep = 1;
        e.m_offset_pen = 0;
        e.m_extend_dist = 8;
    }
    static void type(QLineEdit* edit, const char* text) {
        // Selecting first makes the keys replace the prefilled text; otherwise 3 typed into a
        // field holding 8 would give 83 or 38.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
};

TEST_F(IndustryOffsetMenuTest, PromptsOpenFromTheMenuAndCancelCleanly) {
    ASSERT_EQ(start(), 1);
    for (int id : kOffsetEntries) EXPECT_TRUE(frame().m_items.at(id)->isEnabled()) << id;
    struct Case {
        int id;
        const char* zh;
        const char* en;
        bool box = false;  // the caption is the first check box's
    };
    const Case cases[] = {
        {32782, "延伸长度", "extend dist"},       {32781, "延伸长度", "extend dist"},
        {32910, "延伸长度", "extend dist"},       {33020, "延伸长度", "extend dist"},
        {33196, "延伸到长度", "extend to dist"},  {33150, "延伸长度(填正数)", "extend dist"},
        {33000, "圆型mark点直径", "mark dia"},    {33187, "十字线长度", "mark dia"},
        {33208, "偏移距离", "offset dist"},       {33454, "割掉的sp", "cut sp"},
        {33487, "y方向也删除中间的mark点", "do with y", true},
    };
    for (int lang : {0, 2})
        for (const Case& c : cases) {
            // Id and language share one number in a failure message: 32782 in language 2 reads
            // 327822.
            SCOPED_TRACE(c.id * 10 + lang);
            Cengine& e = theEngine;
            e.m_language = lang;
            work(c.id != 33000);  // same circles asks only with nothing selected
            const std::string before = document_json(e, true);
            const QString want = QString::fromUtf8(lang ? c.en : c.zh);
            // The checks on the form live in the callback, so without this flag an item that opens
            // no prompt would pass unnoticed.
            bool driven = false;
            when_shown<ParamForm>(&driven, [&c, &want](ParamForm& f) {
                if (c.box) EXPECT_EQ(f.check_boxes[0]->text(), want);
                else EXPECT_EQ(f.value_labels[0]->text(), want);
                // A value is typed before rejecting, so Cancel is tried on a changed field and not
                // on an untouched form.
                type(f.value_edits[0], "3");
                f.reject();
            });
            frame().m_items.at(c.id)->trigger();
            EXPECT_TRUE(driven);
            EXPECT_EQ(document_json(e, true), before);
            // The distance belongs to the engine and is checked apart from the document
            // comparison.
            EXPECT_EQ(e.m_extend_dist, 8);
        }
    for (int lang : {0, 2})
        for (int id : {32790, 32791}) {
            SCOPED_TRACE(id * 10 + lang);
            Cengine& e = theEngine;
            e.m_language = lang;
            work();
            const std::string before = document_json(e, true);
            bool driven = false;
            when_shown<OffsetForm>(&driven, [id, lang](OffsetForm& f) {
                // 32791 is titled as the plain offset, 32790 as the inward one; the direction list
                // below follows the same split, index 0 for 32791 and 1 for 32790.
                const char* title = id == 32791 ? (lang ? "offset" : "偏移") : lang ? "offset in" : "内缩";
                EXPECT_EQ(f.windowTitle(), QString::fromUtf8(title));
                EXPECT_EQ(f.radius_label->text(), QString::fromUtf8(lang ? "cut radius" : "偏移距离(铣刀半径)"));
                EXPECT_EQ(f.keep_outer->text(), QString::fromUtf8(lang ? "only outer" : "偏移后只保留最外层外框"));
                EXPECT_EQ(f.direction->currentIndex(), id == 32790 ? 1 : 0);
                type(f.radius, "4");
                f.reject();
            });
            frame().m_items.at(id)->trigger();
            EXPECT_TRUE(driven);
            EXPECT_EQ(document_json(e, true), before);
            EXPECT_EQ(e.m_offset_in_out, 1.5);
        }
}

// Under special handling 20 the offsets ask the short prompt: the distance and two boxes, the
// third box hidden; Cancel leaves everything.
TEST_F(IndustryOffsetMenuTest, ShortOffsetPromptUnderSpecialHandling20) {
    ASSERT_EQ(start(), 1);
    for (int lang : {0, 2}) {
        SCOPED_TRACE(lang);
        Cengine& e = theEngine;
        e.m_language = lang;
        work();
        // Must follow work(), which sets the mode back to 0.
        e.m_special_mode = 20;
        const std::string before = document_json(e, true);
        bool driven = false;
        when_shown<ParamForm>(&driven, [lang](ParamForm& f) {
            EXPECT_EQ(f.value_labels[0]->text(), QString::fromUtf8(lang ? "offset dist" : "向内偏移距离"));
            EXPECT_EQ(f.check_boxes[0]->text(), QString::fromUtf8(lang ? "delete original" : "删除原图"));
            EXPECT_EQ(f.check_boxes[1]->text(), QString::fromUtf8(lang ? "delete inner" : "只保留最外框"));
            EXPECT_TRUE(f.check_boxes[1]->isChecked());
            // isHidden() asks whether this box itself was hidden, whatever the state of its
            // parents.
            EXPECT_TRUE(f.check_boxes[2]->isHidden());
            type(f.value_edits[0], "4");
            f.reject();
        });
        frame().m_items.at(32790)->trigger();
        EXPECT_TRUE(driven);
        EXPECT_EQ(document_json(e, true), before);
        EXPECT_EQ(e.m_offset_in_out, 1.5);
        // theEngine outlives the test, so the mode is put back.
        e.m_special_mode = 0;
    }
}

// Typed and confirmed: the open line alone selected and extended at its end by 3, and the rectangle offset in by 2
// with sharp corners (its source turned to SP0).
TEST_F(IndustryOffsetMenuTest, TypedValuesConfirmed) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    work();
    // work() selects both pieces; with the rectangle deselected the extend has just the line to
    // act on.
    e.m_pieces[0]->select(0);
    bool driven = false;
    when_shown<ParamForm>(&driven, [](ParamForm& f) {
        type(f.value_edits[0], "3");
        f.accept();
    });
    frame().m_items.at(32782)->trigger();
    EXPECT_TRUE(driven);
    EXPECT_EQ(e.m_extend_dist, 3);
    // The line runs from x = 120 to 130, so an extension of 3 at its end gives 133.
    EXPECT_DOUBLE_EQ(e.m_pieces[1]->at(0).points.back().x, 133);

    // Rebuilding drops the extended line and selects the rectangle again for the offset.
    work();
    driven = false;
    when_shown<OffsetForm>(&driven, [](OffsetForm& f) {
        type(f.radius, "2");
        f.accept();
    });
    frame().m_items.at(32790)->trigger();
    EXPECT_TRUE(driven);
    EXPECT_EQ(e.m_offset_in_out, 2);
    bool found = false;
    // The search goes through all pieces, so the test does not depend on where the command puts
    // its result.
    for (auto& p : e.m_pieces)
        for (auto& pl : p->plines) {
            pl->calc_box(1);
            // An inset of 2 on each side turns 0..100 by 0..50 into 2..98 by 2..48. The box is
            // computed just before, and the pen must still be 2.
            if (pl->sp == 2 && pl->min_x == 2 && pl->max_x == 98 && pl->min_y == 2 && pl->max_y == 48) found = true;
        }
    EXPECT_TRUE(found);
}

}  // namespace

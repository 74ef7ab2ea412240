// The Select menu and the Info menu's selections in the real window: every entry enabled; each
// prompt opened from its item in both languages, Cancel leaving selection, flow and settings
// file as they were and OK selecting as the rule does; the select tools form driven with QTest.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>

#include "commands/select_dialog.h"
#include "commands/ui/param_form.h"
#include "commands/ui/select_form.h"
#include "engine_fixture.h"
#include "ui_fixture.h"
#include "settings_bytes.h"

namespace {

// The test below looks these up with at(), so an id that has no item in the frame fails the run
// instead of being passed over.
const int kSelectIds[] = {32912, 32842, 33185, 32776, 32774, 32775, 32846, 32847, 32849, 32848, 33027, 33028,
                          32844, 32996, 33103, 33102, 33119, 32853, 33115, 32895, 33531, 33530, 33167, 32896,
                          33525, 33445, 33435, 32897, 33321, 33211, 32925, 32926, 32927, 32928, 32929, 32930,
                          32931, 32932, 32933, 32934, 33310, 33311, 32884, 33064, 33065, 33400, 33403, 33370,
                          33292, 33257, 32997, 33390, 33284};

class SelectMenuTest : public UiTest {
protected:
    static void work() {
        Cengine& e = theEngine;
        e.new_document(nullptr);
        for (double x : {0.0, 500.0}) {
            Cpiece p(make_pline({{x, 0, 0}, {x + 300, 0, 0}, {x + 300, 300, 0}, {x, 300, 0}, {x, 0, 0}}, 1));
            e.add_piece(p);
        }
        Cpiece line(make_pline({{1000, 0, 0}, {1005, 0, 0}}, 2));
        e.add_piece(line);
        e.end_edit(1);
        e.m_param_prompt = 1;
        e.m_long_size = 200;
        e.m_short_size = 15;
    }
    // One digit per polyline in the order work() adds them: "110" means both squares are selected
    // and the short line is not.
    static std::string selection() {
        std::string out;
        for (auto& p : theEngine.m_pieces)
            for (auto& pl : p->plines) out += pl->selected ? '1' : '0';
        return out;
    }
    // Selecting the old text first makes the typed keys replace it; otherwise they would be added
    // to the preset already in the field.
    static void type(QLineEdit* edit, const char* text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
};

TEST_F(SelectMenuTest, EveryEntryIsEnabled) {
    ASSERT_EQ(start(), 1);
    for (int id : kSelectIds) EXPECT_TRUE(frame().m_items.at(id)->isEnabled()) << id;
}

// Each prompt from its item: captions in both languages, Cancel changing nothing, OK selecting.
TEST_F(SelectMenuTest, EveryPromptFromTheMenu) {
    // The captions stand in the order of the form's value_labels, since the test compares them
    // index by index.
    struct Prompt {
        int id;
        std::vector<const char*> en, zh;
        const char* after_ok;  // the selection after OK with the presets
    } prompts[] = {
        {32996, {"more than"}, {"大于长度"}, "110"},
        {33103, {"less than"}, {"小于长度"}, "000"},
        {33102, {"more than"}, {"大于长度"}, "110"},
        {33119, {"more than"}, {"大于跨度"}, "110"},
        {32853, {"more than"}, {"大于长度"}, "110"},
        {33115, {"less than"}, {"小于跨度"}, "001"},
        {32895, {"less than"}, {"小于长度"}, "001"},
        {33531, {"short dist", "long dist"}, {"短距离", "长距离"}, "000"},
        {33530, {"short dist", "long dist"}, {"短距离", "长距离"}, "000"},
        {33167, {"min dist", "max dist", "min SP", "max SP"}, {"最小长度", "最大长度", "最小SP", "最大SP"}, "000"},
        {32896, {"max dist", "min dist"}, {"最大长度", "最小长度"}, "001"},
        {33525, {"mark dia"}, {"圆型mark点直径"}, "000"},
        {33445, {"nearby dist"}, {"附近多远距离"}, "000"},
        {32897, {"dist error"}, {"长度的允许误差"}, "000"},
        {33211, {"start", "end"}, {"起始序号", "结束序号"}, "111"},
    };
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    for (int lang : {2, 0}) {
        e.m_language = lang;
        for (const Prompt& p : prompts) {
            SCOPED_TRACE(std::to_string(p.id) + " lang " + std::to_string(lang));
            // Rebuilding the drawing for every prompt keeps the selection left by the previous
            // prompt's OK out of this one's comparison.
            work();
            // Recording is on with an empty flow, so a cancelled command that still recorded
            // itself would show up as a row.
            e.m_flow_recording = 1;
            e.m_flows[0].rows = 0;
            // Saving first puts the values set by work() into the settings, so any later
            // difference in the bytes comes from the prompt and not from the setup.
            e.save_params(0);
            const std::string bytes = settings_bytes(), sel = selection();
            bool driven = false;
            // The handler has to be in place before trigger(), because the checks right after that
            // call expect the form to have been opened and closed already. If no form appears,
            // driven stays false.
            when_shown<ParamForm>(&driven, [&](ParamForm& f) {
                const auto& want = lang == 2 ? p.en : p.zh;
                for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(f.value_labels[k]->text().toStdString(), want[k]);
                // 77 differs from the presets 200 and 15, which gives Cancel a changed value to
                // throw away.
                type(f.value_edits[0], "77");
                f.reject();
            });
            frame().m_items.at(p.id)->trigger();
            EXPECT_TRUE(driven);
            EXPECT_EQ(selection(), sel);
            EXPECT_EQ(settings_bytes(), bytes);
            EXPECT_EQ(e.m_flows[0].rows, 0);
            EXPECT_EQ(e.m_flow_recording, 1);

            // The Cancel round left this true, so without the reset a form that failed to open for
            // OK would go unnoticed.
            driven = false;
            when_shown<ParamForm>(&driven, [](ParamForm& f) { f.accept(); });
            frame().m_items.at(p.id)->trigger();
            EXPECT_TRUE(driven);
            EXPECT_EQ(selection(), p.after_ok);
            EXPECT_EQ(settings_bytes(), bytes);  // the presets changed nothing
        }
    }
}

TEST_F(SelectMenuTest, SelectFormListsInBothLanguages) {
    qt_app();
    for (bool english : {true, false}) {
        CselectDlg d;
        d.english = english;
        SelectForm f(d);
        // Kept as a named object because the table below stores pointers to its vectors.
        const CselectDlg::Lists l = CselectDlg::lists(english);
        const std::pair<QComboBox*, const std::vector<std::string>*> lists[] = {
            {f.mode, &l.mode}, {f.kind, &l.kind}, {f.pen, &l.pen}, {f.size, &l.size}, {f.attr, &l.attr},
            {f.trend, &l.trend}};
        for (const auto& [box, items] : lists) {
            // The counts must agree before the loop runs, as it uses the box's count to index the
            // expected items.
            ASSERT_EQ(box->count(), int(items->size()));
            for (int k = 0; k < box->count(); ++k) EXPECT_EQ(box->itemText(k).toStdString(), (*items)[k]);
        }
        EXPECT_EQ(f.windowTitle(), "Dialog");
        EXPECT_EQ(f.max_label->text(), QString::fromUtf8(english ? "max" : "最大"));
        EXPECT_EQ(f.min_label->text(), QString::fromUtf8(english ? "min" : "最小"));
    }
    // The loop above compares the form with lists() itself, so these two literals pin the actual
    // wording, letter for letter.
    EXPECT_EQ(CselectDlg::lists(false).kind[1], "按尺寸选择");
    EXPECT_EQ(CselectDlg::lists(true).size[0], "select (lenght < min)");
}

TEST_F(SelectMenuTest, SelectFormKindEnablesItsControls) {
    qt_app();
    CselectDlg d;
    d.english = true;
    d.kind = 2;
    SelectForm f(d);
    f.show();
    // Each control belongs to one kind, and max and min go together with size under kind 1.
    // Checking all six each time also catches a control that stays enabled after its kind is left.
    auto expect_enabled = [&f](int kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(f.pen->isEnabled(), kind == 0);
        EXPECT_EQ(f.size->isEnabled(), kind == 1);
        EXPECT_EQ(f.max->isEnabled(), kind == 1);
        EXPECT_EQ(f.min->isEnabled(), kind == 1);
        EXPECT_EQ(f.attr->isEnabled(), kind == 2);
        EXPECT_EQ(f.trend->isEnabled(), kind == 3);
    };
    expect_enabled(2);  // as it opens
    // Real key presses need the focus on the box. From kind 2, Up leads to 1 and then 0, and End
    // jumps to the last entry, 3.
    f.kind->setFocus();
    QTest::keyClick(f.kind, Qt::Key_Up);
    expect_enabled(1);
    QTest::keyClick(f.kind, Qt::Key_Up);
    expect_enabled(0);
    QTest::keyClick(f.kind, Qt::Key_End);
    expect_enabled(3);
    // A value that is no number keeps the form open.
    f.kind->setCurrentIndex(1);
    expect_enabled(1);
    int warned = 0;
    type(f.max, "abc");
    // The warning box runs its own event loop inside accept(), so the timer that dismisses it must
    // be armed beforehand; otherwise the test would hang there.
    QTimer::singleShot(0, [&warned] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++warned;
            box->accept();
        }
    });
    f.accept();
    EXPECT_EQ(warned, 1);
    EXPECT_TRUE(f.isVisible());
    // The form shows kind 1 by now, but the dialog data still holds the 2 it was opened with: a
    // refused accept() stores nothing.
    EXPECT_EQ(d.kind, 2);
    type(f.max, "123.25");
    f.accept();
    EXPECT_EQ(d.kind, 1);
    // 123.25 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(d.max, 123.25);
}

// From the menu: the mode list at "clear pre sel" on every opening, a stored max of 0 shown as
// the long size, OK storing without saving and selecting, Cancel changing nothing.
TEST_F(SelectMenuTest, SelectToolsFromTheMenu) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    for (int lang : {2, 0}) {
        SCOPED_TRACE(lang);
        e.m_language = lang;
        work();
        // Both limits start at 0 so that the form has to fall back on the sizes from work(), 200
        // and 15. The stored mode 2 differs from the 0 the form must show.
        e.m_seltool_max = 0;
        e.m_seltool_min = 0;
        e.m_seltool_mode = 2;
        e.m_seltool_kind = 1;
        e.m_seltool_size = 1;
        e.save_params(0);
        const std::string bytes = settings_bytes();
        bool driven = false;
        when_shown<SelectForm>(&driven, [lang](SelectForm& f) {
            EXPECT_EQ(f.mode->currentIndex(), 0);
            EXPECT_EQ(f.mode->currentText().toStdString(), lang == 2 ? "clear pre sel" : "先取消之前的选择重新选");
            EXPECT_EQ(f.max->text(), "200");
            EXPECT_EQ(f.min->text(), "15");
            EXPECT_TRUE(f.size->isEnabled());
            // Neither this 1 nor the 0 the form opened with may reach the engine on Cancel, which
            // is why the stored mode is expected to remain 2.
            f.mode->setCurrentIndex(1);
            f.reject();
        });
        frame().m_items.at(33284)->trigger();
        EXPECT_TRUE(driven);
        EXPECT_EQ(selection(), "000");
        EXPECT_EQ(e.m_seltool_mode, 2);
        EXPECT_EQ(settings_bytes(), bytes);

        driven = false;
        when_shown<SelectForm>(&driven, [](SelectForm& f) {
            EXPECT_EQ(f.mode->currentIndex(), 0);  // again, whatever was stored
            // 250 is not the fallback of 200, so finding it in m_seltool_max afterwards proves
            // that the typed value was stored.
            type(f.max, "250");
            f.accept();
        });
        frame().m_items.at(33284)->trigger();
        EXPECT_TRUE(driven);
        EXPECT_EQ(selection(), "110");  // the outlines longer than 250
        EXPECT_EQ(e.m_seltool_mode, 0);
        EXPECT_EQ(e.m_seltool_max, 250);
        EXPECT_EQ(e.m_refine_select, 0);
        EXPECT_EQ(settings_bytes(), bytes);  // kept in memory only
    }
}

}  // namespace

// The cutting order and notch entries in the real window, and the sort, SP order and offset
// dialogs driven through their widgets offscreen in both languages.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "commands/offset_dialog.h"
#include "commands/sort_dialogs.h"
#include "commands/ui/offset_form.h"
#include "commands/ui/param_form.h"
#include "commands/ui/sort_form.h"
#include "commands/ui/sp_order_form.h"
#include "document_json.h"
#include "engine_fixture.h"
#include "ui_fixture.h"
#include "settings_bytes.h"

namespace {

// These entries, like the three ids written inline in the first test, are only checked for being
// enabled. That test never triggers them.
const int kPlainOrder[] = {32838, 32777, 32780, 32778, 32779, 33135, 33294};
// Each of these is triggered in both languages, and each must open a ParamForm. An entry that acts
// at once or opens another kind of dialog fails the check of seen.
const int kPromptedOrder[] = {33025, 33046, 33047, 33249, 33260, 33300, 33315, 33316, 33343, 33177, 33178, 33319,
                         33443, 33488, 33489, 33030, 33261, 33209, 33299, 33297, 33298, 33341, 33055, 33052,
                         32992, 33054, 33056, 33051, 33053, 32989, 33172, 33048, 33473, 33162, 33118, 33058,
                         33059, 33460, 33355, 33124, 33254, 33122};

// Runs fill on the next modal dialog of type T; false in *seen when none of that type opened.
template <class T>
void drive_next_dialog(bool* seen, std::function<void(T&)> fill) {
    // The timer cannot fire until an event loop runs, and the next one is the dialog's own modal
    // loop. So the driver has to be armed before the call that opens the dialog, and the variable
    // behind seen must live until that call returns.
    QTimer::singleShot(0, [seen, fill] {
        auto* form = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!form) {
            // A modal widget of another type is closed here, because its loop would otherwise wait
            // for input that never comes and block the test.
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
            return;
        }
        *seen = true;
        // This runs inside the dialog's modal loop, so fill has to end with accept or reject for
        // the opening call to return. It may arm another driver first for a dialog opened on top
        // of this one.
        fill(*form);
    });
}

// Gives each pass the same start: three closed triangles 100 apart, spanning x 0 to 60, 100 to 160
// and 200 to 260, with no flow rows. Recording and prompting are switched on, so a command that
// recorded itself despite a cancel would show up as a row.
void drawing() {
    Cengine& e = theEngine;
    e.new_document(nullptr);
    for (int k = 0; k < 3; ++k) {
        Cpiece p(make_pline({{k * 100.0, 0, 0}, {k * 100.0 + 60, 0, 0}, {k * 100.0 + 60, 60, 0}, {k * 100.0, 0, 0}}, 1));
        e.add_piece(p);
    }
    e.end_edit(1);
    // The history is cleared after the edit is closed, so adding the triangles does not count as
    // an undoable step of the test.
    e.reset_undo();
    e.m_flows[0].rows = 0;
    e.m_flow_recording = 1;
    e.m_param_prompt = 1;
}


// toLatin1 puts one byte for each character and toUtf8 puts several for anything above 127, so the
// two agree for pure ASCII alone. An empty string also counts as ASCII.
bool ascii(const QString& s) { return s.toLatin1() == s.toUtf8(); }

TEST_F(UiTest, CuttingOrderAndNotchEntriesEnabledAndEachPromptCancelsCleanly) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    for (int id : kPlainOrder) EXPECT_TRUE(frame().m_items.at(id)->isEnabled()) << id;
    for (int id : {32812, 32813, 33161}) EXPECT_TRUE(frame().m_items.at(id)->isEnabled()) << id;
    for (int id : kPromptedOrder) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(frame().m_items.at(id)->isEnabled());
        for (int lang : {1, 2}) {
            SCOPED_TRACE(lang);
            e.m_language = lang;
            drawing();
            // Both snapshots are taken after drawing() and the language change, so a later
            // difference can come only from the command or its dialog.
            const std::string doc = document_json(e, true), settings = settings_bytes();
            bool seen = false;
            drive_next_dialog<ParamForm>(&seen, [lang](ParamForm& f) {
                for (size_t k = 0; k < f.value_labels.size(); ++k) {
                    // Empty captions are skipped because ascii() is true for them, which would
                    // fail the check in language 1, where each label must hold non-ASCII text.
                    if (f.value_hidden[k] || f.value_labels[k]->text().isEmpty()) continue;
                    EXPECT_EQ(ascii(f.value_labels[k]->text()), lang == 2) << f.value_labels[k]->text().toStdString();
                }
                // Rejecting ends the modal loop, and only then does trigger() below return to the
                // comparisons.
                f.reject();
            });
            frame().m_items.at(id)->trigger();
            EXPECT_TRUE(seen);
            EXPECT_EQ(document_json(e, true), doc);
            EXPECT_EQ(settings_bytes(), settings);
            EXPECT_EQ(e.m_flows[0].rows, 0);
            EXPECT_EQ(e.m_flow_recording, 1);
        }
    }
}

// The sort dialog from the Optimize menu: lists in both languages, the enabling rules, ">>"
// to the SP order dialog, and OK storing while Cancel does not.
TEST_F(UiTest, SortDialogFromTheOptimizeMenu) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    for (int lang : {1, 2}) {
        SCOPED_TRACE(lang);
        e.m_language = lang;
        drawing();
        e.m_sort_zone_mode = 0;
        e.m_sort_priority = 0;
        e.m_sort_inner_on = 0;
        e.m_inner_number_mode = 8;  // no item for it
        // The table starts as 1 to 20 in order, so row 4 of the SP order dialog reads "SP 5".
        for (int k = 0; k < 20; ++k) e.m_sp_order[k] = k + 1;
        bool seen = false, sp_seen = false;
        drive_next_dialog<SortForm>(&seen, [&](SortForm& f) {
            EXPECT_EQ(f.priority->count(), 6);
            EXPECT_EQ(f.zones->count(), 5);
            EXPECT_EQ(f.inner_kind->count(), 11);
            EXPECT_EQ(f.send_order->currentIndex(), -1);
            EXPECT_EQ(ascii(f.priority->itemText(1)), lang == 2);
            EXPECT_EQ(f.priority->itemText(4), lang == 2 ? QString("zero prior") : QString::fromUtf8("左下角的优先"));
            // No zones, near priority: near point and find first only.
            EXPECT_TRUE(f.priority->isEnabled());
            EXPECT_TRUE(f.near_point->isEnabled());
            EXPECT_TRUE(f.find_first->isEnabled());
            EXPECT_FALSE(f.dir_point->isEnabled());
            EXPECT_FALSE(f.consider->isEnabled());
            EXPECT_FALSE(f.inner_kind->isEnabled());
            // Every priority other than the first swaps the enabled set: near_point and find_first
            // go off, dir_point and consider come on.
            for (int p = 1; p <= 5; ++p) {
                f.priority->setCurrentIndex(p);
                EXPECT_FALSE(f.near_point->isEnabled());
                EXPECT_FALSE(f.find_first->isEnabled());
                EXPECT_TRUE(f.dir_point->isEnabled());
                EXPECT_TRUE(f.consider->isEnabled());
            }
            // Any zone choice overrides the priority, still at 5 from the loop above: the priority
            // list itself is disabled and only dir_point stays on among the choices checked.
            for (int z = 1; z <= 4; ++z) {
                f.zones->setCurrentIndex(z);
                EXPECT_FALSE(f.priority->isEnabled());
                EXPECT_FALSE(f.consider->isEnabled());
                EXPECT_FALSE(f.find_first->isEnabled());
                EXPECT_FALSE(f.near_point->isEnabled());
                EXPECT_TRUE(f.dir_point->isEnabled());
            }
            // Zones go back to 0 so that the priority list counts again. Index 3 is the value
            // expected in the engine after OK.
            f.zones->setCurrentIndex(0);
            f.priority->setCurrentIndex(3);
            f.inner_on->setChecked(true);
            EXPECT_TRUE(f.inner_kind->isEnabled());
            f.inner_on->setChecked(false);
            EXPECT_FALSE(f.inner_kind->isEnabled());
            // ">>": the SP order dialog over this one; its fifth line to the top, then OK.
            drive_next_dialog<SpOrderForm>(&sp_seen, [](SpOrderForm& s) {
                // The dialog lists 11 lines although the engine's table has 20 entries.
                ASSERT_EQ(s.list->count(), 11);
                s.list->setCurrentRow(4);
                s.top->click();
                EXPECT_EQ(s.list->item(0)->text(), "SP 5");
                EXPECT_EQ(s.list->currentRow(), 0);
                s.accept();
            });
            // The click returns only when the SP order dialog has closed, so its driver is armed
            // before it.
            f.sp_order->click();
            f.weight->setText("nan");
            bool warned = false;
            drive_next_dialog<QMessageBox>(&warned, [](QMessageBox& m) { m.accept(); });
            // This accept opens the warning, whose driver dismisses it, and must leave the form
            // open. The accept after the weight is set to 7 is the one that closes it.
            f.accept();
            EXPECT_TRUE(warned);
            EXPECT_TRUE(f.isVisible());
            f.weight->setText("7");
            f.accept();
        });
        frame().m_items.at(33161)->trigger();
        EXPECT_TRUE(seen);
        EXPECT_TRUE(sp_seen);
        EXPECT_EQ(e.m_sort_priority, 3);
        EXPECT_EQ(e.m_sort_outer_weight, 7.0);
        // The lists have no item for mode 8, so OK has to keep the stored value and not write back
        // the -1 of an empty selection.
        EXPECT_EQ(e.m_inner_number_mode, 8);
        EXPECT_EQ(e.m_sp_order[0], 5);
        // Cancel stores nothing.
        seen = false;
        drive_next_dialog<SortForm>(&seen, [](SortForm& f) {
            f.priority->setCurrentIndex(5);
            f.reject();
        });
        frame().m_items.at(33161)->trigger();
        EXPECT_TRUE(seen);
        // The value is still 3 from the accepted pass, not the 5 chosen before the cancel.
        EXPECT_EQ(e.m_sort_priority, 3);
    }
}

TEST_F(UiTest, SpOrderButtons) {
    ASSERT_EQ(start(), 1);
    vorn::SpOrderDialog d;
    d.order = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const vorn::SpOrderDialog kept = d;
    SpOrderForm f(d, &frame());
    // Drops the three characters "SP " from each line, so the rows "SP 5", "SP 1" read as "5,1".
    auto order = [&f] {
        QStringList s;
        for (int k = 0; k < f.list->count(); ++k) s << f.list->item(k)->text().mid(3);
        return s.join(",").toStdString();
    };
    // At either end there is nowhere to go: down on the last row and up on the first leave the
    // order unchanged.
    f.list->setCurrentRow(10);
    f.down->click();
    EXPECT_EQ(order(), "1,2,3,4,5,6,7,8,9,10,11");
    f.list->setCurrentRow(0);
    f.up->click();
    EXPECT_EQ(order(), "1,2,3,4,5,6,7,8,9,10,11");
    // Row 4 holds 5. It moves to the front, the four lines before it shift down by one, and the
    // selection follows it, so the down click that comes next moves 5 again and swaps it with 1.
    f.list->setCurrentRow(4);
    f.top->click();
    EXPECT_EQ(order(), "5,1,2,3,4,6,7,8,9,10,11");
    EXPECT_EQ(f.list->currentRow(), 0);
    f.down->click();
    EXPECT_EQ(order(), "1,5,2,3,4,6,7,8,9,10,11");
    // Row 2 now holds 2. It goes to the end with the selection on row 10, and the up click then
    // swaps it with 11.
    f.list->setCurrentRow(2);
    f.bottom->click();
    EXPECT_EQ(order(), "1,5,3,4,6,7,8,9,10,11,2");
    EXPECT_EQ(f.list->currentRow(), 10);
    f.up->click();
    EXPECT_EQ(order(), "1,5,3,4,6,7,8,9,10,2,11");
    f.reset->click();
    EXPECT_EQ(order(), "1,2,3,4,5,6,7,8,9,10,11");
    f.reject();
    EXPECT_EQ(d.order, kept.order);
}

// Cancel in the SP order dialog leaves the engine's table as it was.
TEST_F(UiTest, SpOrderCancelKeepsTheTable) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    // The table runs from 20 down to 1, so neither the line moved to the top nor the ascending
    // order of a reset could pass for the original.
    for (int k = 0; k < 20; ++k) e.m_sp_order[k] = 20 - k;
    bool seen = false;
    drive_next_dialog<SpOrderForm>(&seen, [](SpOrderForm& s) {
        s.list->setCurrentRow(3);
        s.top->click();
        s.reset->click();
        s.reject();
    });
    CsporderDlg d;
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    EXPECT_TRUE(seen);
    // All 20 entries are compared, including those past the lines the dialog lists.
    for (int k = 0; k < 20; ++k) EXPECT_EQ(e.m_sp_order[k], 20 - k);
}

TEST_F(UiTest, OffsetDialog) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    for (int lang : {1, 2}) {
        SCOPED_TRACE(lang);
        e.m_language = lang;
        CoffsetDlg d;
        // With this original and auto_link off, the times field starts disabled. The checks below
        // show that either ticking auto_link or choosing original 0 enables it.
        d.original = 2;
        d.auto_link = 0;
        d.times = 3;
        bool seen = false;
        drive_next_dialog<OffsetForm>(&seen, [lang](OffsetForm& f) {
            EXPECT_EQ(f.windowTitle(), QString::fromUtf8(lang == 1 ? "偏移" : "offset"));
            EXPECT_EQ(f.radius_label->text(), "par");
            EXPECT_TRUE(f.keep_outer->text().isEmpty());  // an empty caption, the box still shown
            EXPECT_FALSE(f.keep_outer->isHidden());
            EXPECT_EQ(f.direction->count(), 2);
            EXPECT_EQ(f.corner->count(), 3);
            EXPECT_EQ(f.original->count(), 3);
            EXPECT_EQ(f.result_pen->count(), 10);
            if (lang == 2) {
                EXPECT_EQ(f.original->itemText(1), "original -> SP0");
                EXPECT_EQ(f.result_pen->itemText(9), "SP9");
                EXPECT_EQ(f.times_label->text(), "offset times");
            } else {
                EXPECT_EQ(f.direction->itemText(1), QString::fromUtf8("向内偏移(内缩)"));
                EXPECT_EQ(f.result_pen->itemText(9), QString::fromUtf8("偏移后改成SP9"));
                EXPECT_EQ(f.times_label->text(), QString::fromUtf8("偏移次数"));
            }
            EXPECT_FALSE(f.times->isEnabled());
            f.auto_link->setChecked(true);
            EXPECT_TRUE(f.times->isEnabled());
            f.auto_link->setChecked(false);
            EXPECT_FALSE(f.times->isEnabled());
            f.original->setCurrentIndex(0);
            EXPECT_TRUE(f.times->isEnabled());
            // Refused: a count past 1000 and a distance that is no number.
            for (auto [edit, text] : {std::pair{f.times, "1001"}, std::pair{f.radius, "nan"}}) {
                edit->setText(text);
                bool warned = false;
                drive_next_dialog<QMessageBox>(&warned, [](QMessageBox& m) { m.accept(); });
                f.accept();
                EXPECT_TRUE(warned) << text;
                EXPECT_TRUE(f.isVisible());
                f.times->setText("1000");
                f.radius->setText("2.5");
            }
            // With both fields valid this accept closes the form, and DoModal returns IDOK with
            // the values typed last.
            f.accept();
        });
        EXPECT_EQ(d.DoModal(), IDOK);
        EXPECT_TRUE(seen);
        EXPECT_EQ(d.times, 1000);
        EXPECT_EQ(d.radius, 2.5);
        EXPECT_EQ(d.original, 0);
    }
}

}  // namespace

namespace {

// A stored index the offset lists have no item for shows no choice and survives OK.
TEST_F(UiTest, OffsetListIndexBeyondTheListIsKept) {
    ASSERT_EQ(start(), 1);
    theEngine.m_language = 2;
    CoffsetDlg d;
    // The pen list has ten items, 0 to 9, so 12 lies past its end.
    d.result_pen = 12;
    // An index inside its list of three, as a contrast: it must be shown as selected and come back
    // unchanged.
    d.corner = 1;
    bool seen = false;
    drive_next_dialog<OffsetForm>(&seen, [](OffsetForm& f) {
        EXPECT_EQ(f.result_pen->currentIndex(), -1);
        EXPECT_EQ(f.corner->currentIndex(), 1);
        f.accept();
    });
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_TRUE(seen);
    // The list's current index is -1 at OK, and writing that back would lose the stored 12.
    EXPECT_EQ(d.result_pen, 12);
    EXPECT_EQ(d.corner, 1);
}

}  // namespace

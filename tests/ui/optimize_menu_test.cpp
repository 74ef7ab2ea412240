// The Optimize, Edit > adjust and Info entries of the compensation and clean-up commands in
// the real window: each enabled, each prompt opened from its menu item in both languages,
// Cancel leaving everything as it was, OK doing what the scripted operator's OK does.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <functional>

#include "commands/ui/param_form.h"
#include "commands/vorn_doc.h"
#include "settings/ui/pen_forms.h"
#include "document_json.h"
#include "engine_fixture.h"
#include "ui_fixture.h"
#include "settings_bytes.h"

namespace {

// Entries without a prompt.
const int kPlain[] = {32919, 33022, 33036, 33248, 33181, 33420, 32814, 33367, 32983, 32984, 33107};
// Entries with one.
const int kOptimizePrompted[] = {32810, 32811, 32987, 33042, 33044, 33333, 33040, 32771, 32914, 32909, 33195, 33038,
                                 33035, 33183, 33535, 33010, 33011, 33012, 33013, 33014, 33015, 33016, 33017, 33455,
                                 33007, 33008, 33009, 33394, 33456, 33082, 33083, 33328, 33061, 33215, 33224, 33326,
                                 33330, 33344, 33360, 33362, 33191, 33430, 33428, 33448, 33417, 32809, 32985, 32986,
                                 33156, 33391, 33114, 33116, 33153, 33152, 33087, 33089, 33111, 33112, 33495, 33497,
                                 33523, 33526, 33085, 33365, 33458, 33232, 33247, 32783, 32784};

// Sets up the same small drawing before each run, opens the prompts through the real menu items
// and compares the document, the settings file, the recorded flow rows and the undo count. One
// test cancels each prompt in two languages and expects no trace of it; another accepts each
// prompt and expects the result the same command gives under a scripted operator. The engine is
// one global object that keeps its state between runs, so drawing() has to come before each of
// them.
class OptimizeMenuTest : public UiTest {
protected:
    // A drawing with something for every command: a closed square with a hole, an open zigzag.
    static void drawing() {
        new_holed_square_and_zigzag();
        Cengine& e = theEngine;
        e.m_pieces[0]->plines[0]->selected = 1;
        e.end_edit(1);
        e.reset_undo();
        // No rows but recording on: a cancelled command that still recorded a step would show as a
        // row.
        e.m_flows[0].rows = 0;
        e.m_flow_recording = 1;
        e.m_param_prompt = 1;
        e.m_compensated = e.m_pen_offset_done = 0;
    }
    // Triggers the item; drive gets the form it opens.
    void open_from_menu(int id, std::function<void(ParamForm&)> drive) {
        bool driven = false;
        // Queued before trigger(), because a modal form runs its own event loop inside that call;
        // the timer fires there and finds the form as the active modal widget.
        QTimer::singleShot(0, [&driven, drive] {
            auto* form = qobject_cast<ParamForm*>(QApplication::activeModalWidget());
            if (!form) {
                ADD_FAILURE() << "no form";
                // Another modal window has to be closed here, or trigger() would not return and
                // the test would hang.
                if (QWidget* w = QApplication::activeModalWidget()) w->close();
                return;
            }
            driven = true;
            drive(*form);
        });
        frame().m_items.at(id)->trigger();
        EXPECT_TRUE(driven);
    }
};

TEST_F(OptimizeMenuTest, EveryEntryEnabledAndEachPromptCancelsCleanly) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    // These entries are only checked for being enabled, not triggered.
    for (int id : kPlain) EXPECT_TRUE(frame().m_items.at(id)->isEnabled()) << id;
    for (int id : {33376, 33377}) EXPECT_TRUE(frame().m_items.at(id)->isEnabled()) << id;
    for (int id : kOptimizePrompted) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(frame().m_items.at(id)->isEnabled());
        for (int lang : {1, 2}) {
            SCOPED_TRACE(lang);
            e.m_language = lang;
            drawing();
            // Taken after drawing() in each round, so the comparison below sees only what the
            // cancelled prompt did.
            const std::string doc = document_json(e, true), settings = settings_bytes();
            const int undo = e.m_undo_count;
            open_from_menu(id, [lang](ParamForm& f) {
                for (size_t k = 0; k < f.value_labels.size(); ++k) {
                    if (f.value_hidden[k]) continue;
                    EXPECT_FALSE(f.value_labels[k]->text().isEmpty()) << k;
                    // Chinese captions in language 1, plain ASCII ones in language 2.
                    const bool ascii = f.value_labels[k]->text().toLatin1() == f.value_labels[k]->text().toUtf8();
                    // toLatin1() replaces characters it cannot hold and toUtf8() writes several
                    // bytes for anything beyond ASCII, so the two are equal only for pure ASCII
                    // text.
                    EXPECT_EQ(ascii, lang == 2) << f.value_labels[k]->text().toStdString();
                }
                // A check box the command does not use has no caption and must be hidden; one with
                // a caption must not be.
                for (size_t k = 0; k < f.check_boxes.size(); ++k)
                    EXPECT_EQ(f.check_boxes[k]->isHidden(), f.check_boxes[k]->text().isEmpty());
                f.reject();
            });
            EXPECT_EQ(document_json(e, true), doc);
            EXPECT_EQ(settings_bytes(), settings);
            EXPECT_EQ(e.m_flows[0].rows, 0);
            EXPECT_EQ(e.m_undo_count, undo);
            EXPECT_EQ(e.m_flow_recording, 1);
        }
    }
}

TEST_F(OptimizeMenuTest, OkFromTheMenuActsAsTheScriptedOk) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    e.m_language = 2;
    e.m_paging_on = 1;
    // Copies only the Csettings part of the engine, without the document.
    const Csettings start_settings = e;
    for (int id : kOptimizePrompted) {
        SCOPED_TRACE(id);
        // Puts back the settings an earlier command may have changed. It comes before drawing(),
        // which sets some engine fields itself.
        static_cast<Csettings&>(e) = start_settings;
        e.m_merge_angle = 180;
        drawing();
        open_from_menu(id, [](ParamForm& f) { f.accept(); });
        const std::string menu = document_json(e, true);
        const int rows = e.m_flows[0].rows;

        static_cast<Csettings&>(e) = start_settings;
        e.m_merge_angle = 180;
        drawing();
        vorn::ScriptedOperator scripted;
        // Returning 1 without touching the dialog is the scripted form of pressing OK on unchanged
        // values.
        scripted.prompts.assign(2, [](vorn::ParamDialog&) { return 1; });
        // set_operator() hands back the previous operator, which must be reinstated before
        // scripted goes out of scope at the end of this round.
        vorn::Operator* window = vorn::set_operator(&scripted);
        frame().m_doc->OnCommand(id);
        vorn::set_operator(window);
        EXPECT_EQ(document_json(e, true), menu);
        EXPECT_EQ(e.m_flows[0].rows, rows);
    }
}

// A stored offset kind with no item shows no choice, and OK keeps it.
TEST_F(OptimizeMenuTest, OffsetKindWithoutItemShowsNoChoice) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    drawing();
    // The list has seven items, indexes 0 to 6, so 9 matches none and the current index is -1.
    e.m_pen_offset_type = 9;
    bool shown = false;
    when_shown<PenOffsetForm>(&shown, [](PenOffsetForm& f) {
        EXPECT_EQ(f.kind->count(), 7);
        EXPECT_EQ(f.kind->currentIndex(), -1);
        f.accept();
    });
    frame().m_items.at(33384)->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(e.m_pen_offset_type, 9);
    // Set again so that the 2 expected below can come only from the choice made in the form.
    e.m_pen_offset_type = 9;
    when_shown<PenOffsetForm>(&shown, [](PenOffsetForm& f) {
        f.kind->setCurrentIndex(2);
        f.accept();
    });
    frame().m_items.at(33384)->trigger();
    EXPECT_EQ(e.m_pen_offset_type, 2);
}

}  // namespace

// The Status menu in the real window: every entry enabled and checked by the mode it sets, each
// prompt opened from its menu item in both languages with its captions, Cancel leaving modes
// and settings as they were, OK storing what the scripted run stores.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>

#include "app/menu_table.h"
#include "commands/ui/param_form.h"
#include "commands/ui/shape_forms.h"
#include "commands/vorn_doc.h"
#include "engine_fixture.h"
#include "platform/text.h"
#include "ui_fixture.h"
#include "settings_bytes.h"

namespace {

// Triggers the Status menu's entries and checks the modes they set, the prompts they open and what
// those prompts store. The tests call drawing() for a known document and mode, then compare
// memory(), the engine's fields as text, and settings_bytes(), the saved settings, across a cancel
// or between two runs. Prompts are modal, so open_from_menu queues the code that answers one
// before it triggers the item. The engine is global and carries state from one row to the next,
// which is why the rows reset it.
class StatusMenuTest : public UiTest {
protected:
    static void drawing() {
        Cengine& e = theEngine;
        e.new_document(nullptr);
        for (int i = 0; i < 3; ++i) {
            // Squares of side 50 set 60 apart: for i = 1, x runs from 60 to 110. There are several
            // because the click sort refuses a document with a single piece.
            Cpiece p(make_pline({{60.0 * i, 0, 0}, {60.0 * i + 50, 0, 0}, {60.0 * i + 50, 50, 0},
                                 {60.0 * i, 50, 0}, {60.0 * i, 0, 0}},
                                1));
            e.add_piece(p);
        }
        e.end_edit(1);
        e.reset_undo();
        // With this on, the commands ask for their values; the test of every entry turns it off to
        // reach the modes directly.
        e.m_param_prompt = 1;
        // A starting mode that the prompted commands must leave on OK, so a command that did
        // nothing is recognisable by the 12.
        e.m_edit_mode = 12;
        e.m_show_nodes = e.m_show_sequence = 0;
    }
    // The mode-related memory a prompt may change.
    static std::string memory() {
        const Cengine& e = theEngine;
        // The format and the arguments must stay in step: 14 conversions for 14 fields. %g keeps
        // six significant digits, so a smaller difference does not show.
        return vorn::c_format("%d %g %d %d %g %g %d %d %d %d %s %g %g %d", e.m_edit_mode, e.m_circle_diameter,
                              e.m_extend_no_shorten, e.m_extend_no_extend, e.m_size_mark_width,
                              e.m_size_mark_height, e.m_size_mark_count, e.m_click_sort_next, e.m_show_nodes,
                              e.m_show_sequence, e.m_text.c_str(), e.m_text_height, e.m_ascii_font_offset,
                              e.m_ascii_font_choice);
    }
    template <class T>
    void open_from_menu(int id, std::function<void(T&)> drive) {
        // The queued code writes to this local through a pointer, which works because trigger()
        // returns only after the modal prompt has closed. The drive function must therefore accept
        // or reject the form, or the test hangs.
        bool driven = false;
        when_shown<T>(&driven, drive);
        frame().m_items.at(id)->trigger();
        EXPECT_TRUE(driven);
    }
};

// Gives the visible captions, values before boxes, which is the order the lists in PromptRow
// follow.
std::vector<std::string> labels(const ParamForm& f) {
    std::vector<std::string> out;
    for (size_t k = 0; k < f.value_labels.size(); ++k)
        if (!f.value_hidden[k]) out.push_back(f.value_labels[k]->text().toStdString());
    for (QCheckBox* b : f.check_boxes)
        if (!b->isHidden()) out.push_back(b->text().toStdString());
    return out;
}

struct PromptRow {
    int id;
    std::vector<std::string> zh, en;  // shown value captions, then shown box captions
};

// Each list is compared whole, so a caption added, dropped or moved in a prompt fails its row.
// 32882 is not here because it opens a TextForm, not a ParamForm.
const PromptRow kPrompts[] = {
    {33101, {"圆的直径"}, {"circle dia"}},
    {32800, {"不能缩短", "不能延长"}, {"no shorten", "no extend"}},
    {33305,
     {"宽度", "深度", "间隔", "半码间隔", "码数(10:方形,5:U形,1:V形)", "加0.5码(半码U形间隔不一样)", "向内"},
     {"width", "height", "gap", "half gap", "size", "add 0.5", "inner"}},
    {33517, {"开始序号"}, {"start seq"}},
};

TEST_F(StatusMenuTest, EveryEntryEnabledAndCheckedByItsMode) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    drawing();
    e.m_param_prompt = 0;
    for (const auto& [id, mode] : kModeCommands) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(frame().m_items.at(id)->isEnabled());
        // The skip comes after the enabled check, so these two entries are still covered by that
        // one.
        if (id == 33517 || id == 32882) continue;  // always prompt: below
        frame().m_items.at(id)->trigger();
        EXPECT_EQ(e.m_edit_mode, mode);
        EXPECT_EQ(menu_checked(e, id), 1);
    }
}

TEST_F(StatusMenuTest, EachPromptCancelsCleanlyInBothLanguages) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    for (const PromptRow& r : kPrompts)
        for (int lang : {1, 2}) {
            SCOPED_TRACE(std::to_string(r.id) + (lang == 2 ? " en" : " zh"));
            e.m_language = lang;
            drawing();
            // Taken after the language and the drawing are set, so that neither counts as a change
            // made by the prompt.
            const std::string mem = memory(), settings = settings_bytes();
            open_from_menu<ParamForm>(r.id, [&](ParamForm& f) {
                EXPECT_EQ(labels(f), lang == 2 ? r.en : r.zh);
                // An edit made before the cancel would show in the snapshots if it leaked. The
                // guard is for prompts that show no value field, such as 32800 with its two boxes.
                if (!f.value_edits.empty() && !f.value_hidden[0]) f.value_edits[0]->setText("77");
                f.reject();
            });
            EXPECT_EQ(memory(), mem);
            EXPECT_EQ(settings_bytes(), settings);
        }
    for (int lang : {1, 2}) {
        SCOPED_TRACE(lang == 2 ? "text en" : "text zh");
        e.m_language = lang;
        drawing();
        e.m_text = "AB";
        const std::string mem = memory(), settings = settings_bytes();
        open_from_menu<TextForm>(32882, [&](TextForm& f) {
            EXPECT_EQ(f.height_label->text().toStdString(), lang == 2 ? "height" : "文字高度height");
            EXPECT_EQ(f.angle_label->text().toStdString(), lang == 2 ? "degree" : "文字角度degree");
            EXPECT_EQ(f.text->toPlainText(), "AB");
            f.height->setText("30");
            f.reject();
        });
        EXPECT_EQ(memory(), mem);
        EXPECT_EQ(settings_bytes(), settings);
    }
}

TEST_F(StatusMenuTest, OkFromTheMenuStoresWhatTheScriptedRunStores) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    e.m_language = 2;
    // Copies only the Csettings part of the engine. Assigning it back through the cast restores
    // that part and leaves the rest, such as the document, alone.
    const Csettings start_settings = e;
    struct Row {
        int id;
        std::function<void(ParamForm&)> in_window;
        std::function<void(vorn::ParamDialog&)> scripted;
    };
    // The two functions of a row must make the same entries: index k of value_edits or check_boxes
    // stands for index k of values or checks. For 33305 both set 0, 1 and 4 to 10, 4 and 250 and
    // leave the other values as offered.
    const Row rows[] = {
        {33101, [](ParamForm& f) { f.value_edits[0]->setText("-8"); }, [](vorn::ParamDialog& d) { d.values[0] = -8; }},
        {32800, [](ParamForm& f) { f.check_boxes[1]->setChecked(true); },
         [](vorn::ParamDialog& d) { d.checks[1] = 1; }},
        {33305,
         [](ParamForm& f) {
             f.value_edits[0]->setText("10");
             f.value_edits[1]->setText("4");
             f.value_edits[4]->setText("250");
         },
         [](vorn::ParamDialog& d) { d.values[0] = 10, d.values[1] = 4, d.values[4] = 250; }},
        {33517, [](ParamForm& f) { f.value_edits[0]->setText("3"); }, [](vorn::ParamDialog& d) { d.values[0] = 3; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        static_cast<Csettings&>(e) = start_settings;
        e.m_circle_diameter = 6, e.m_extend_no_shorten = e.m_extend_no_extend = 0, e.m_click_sort_next = 0;
        drawing();
        // Without the old file, the bytes read afterwards are what this run saved, not what an
        // earlier row left.
        std::remove((e.m_exe_dir + "xparam.dat").c_str());
        open_from_menu<ParamForm>(r.id, [&r](ParamForm& f) {
            r.in_window(f);
            f.accept();
        });
        const std::string menu = memory(), menu_settings = settings_bytes();

        static_cast<Csettings&>(e) = start_settings;
        // Must repeat the setup of the menu run exactly, or the two results would differ for
        // reasons other than the prompt.
        e.m_circle_diameter = 6, e.m_extend_no_shorten = e.m_extend_no_extend = 0, e.m_click_sort_next = 0;
        drawing();
        std::remove((e.m_exe_dir + "xparam.dat").c_str());
        vorn::ScriptedOperator scripted;
        // Answers the one prompt this command opens; returning 1 stands for OK.
        scripted.prompts.push_back([&r](vorn::ParamDialog& d) {
            r.scripted(d);
            return 1;
        });
        // set_operator hands back the operator it replaces. That one is put back right after the
        // command, since scripted is a local that ends with this pass of the loop.
        vorn::Operator* window = vorn::set_operator(&scripted);
        frame().m_doc->OnCommand(r.id);
        vorn::set_operator(window);
        EXPECT_EQ(memory(), menu);
        EXPECT_EQ(settings_bytes(), menu_settings);
        // Two runs that both did nothing would also compare equal; having left mode 12 rules that
        // out.
        EXPECT_NE(e.m_edit_mode, 12);
    }

    // The text dialog: a changed height is stored and saved.
    static_cast<Csettings&>(e) = start_settings;
    drawing();
    e.m_text = "AB";
    e.m_text_height = 10;
    std::remove((e.m_exe_dir + "xparam.dat").c_str());
    open_from_menu<TextForm>(32882, [](TextForm& f) {
        f.height->setText("25");
        f.accept();
    });
    EXPECT_EQ(e.m_text_height, 25);
    EXPECT_EQ(e.m_edit_mode, 14);
    // The file was removed above, so bytes found here were saved by this OK.
    EXPECT_FALSE(settings_bytes().empty());
}

}  // namespace

// The side panel's pages on the real window: a page built into the panel's place, the
// operator's clicks and keys through QTest, the focus looked up afterwards, and a drawing with
// something for every page's commands.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QtTest/QTest>
#include <cstdlib>
#include <ostream>
#include <string>

#include "commands/vorn_doc.h"
#include "document_json.h"
#include "engine_fixture.h"
#include "settings_bytes.h"
#include "app/ui/side_panel.h"
#include "ui_fixture.h"
#include "view/vorn_view.h"

class SidePageTest : public UiTest {
protected:
    // The side panel's page of this class, its tab chosen as the operator chooses it.
    template <class Page>
    Page& show_page() {
        Cedit& panel = *frame().m_side_panel;
        for (int i = 0; i < Cedit::kPages; ++i)
            if (auto* p = qobject_cast<Page*>(panel.page(i))) {
                if (panel.current() == i) panel.ShowCurrentPage();
                else panel.tabs()->setCurrentIndex(i);
                qt_app().processEvents();
                return *p;
            }
        ADD_FAILURE() << "no such page";
        std::abort();
    }
    // A click as the operator gives it: the button takes the focus first.
    static void click(QPushButton* b) {
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->text().toStdString();
        b->setFocus();
        QTest::mouseClick(b, Qt::LeftButton);
        qt_app().processEvents();
    }
    // Types text over the field's and ends editing with Return, where a typed value is taken.
    static void type(QLineEdit* edit, const char* text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        qt_app().processEvents();
    }
    bool view_focused() { return frame().focusWidget() == frame().m_view; }

    // A holed square, a zigzag, a notched outline and three small squares, the outer square's
    // outline and the first small square selected: each page's commands find something to do.
    static void drawing() {
        new_holed_square_and_zigzag();
        Cengine& e = theEngine;
        auto add = [&e](const Cpline& pl) {
            Cpiece q(pl);
            e.add_piece(q);
        };
        // An outline with an I notch, a T notch and a V notch on its edges.
        Cpiece notched(make_pline({{500, 0, 0}, {600, 0, 0}, {600, 80, 0}, {500, 80, 0}, {500, 0, 0}}, 1));
        for (const Cpline& pl : {make_pline({{530, 0, 0}, {530, 5, 0}}, 1), make_pline({{560, 0, 0}, {560, 5, 0}}, 1),
                                 make_pline({{558, 5, 0}, {562, 5, 0}}, 1),
                                 make_pline({{500, 40, 0}, {504, 43, 0}, {500, 46, 0}}, 1)})
            notched.plines.push_back(std::make_unique<Cpline>(pl));
        e.add_piece(notched);
        for (int i = 0; i < 3; ++i) {
            const double x = 700 + 60 * i;
            add(make_pline({{x, 0, 0}, {x + 40, 0, 0}, {x + 40, 40, 0}, {x, 40, 0}, {x, 0, 0}}, 1));
        }
        e.m_pieces[0]->plines[0]->selected = 1;
        e.m_pieces[4]->select(1);
        // The last square crosses the work area's edge.
        e.m_work_x = 840;
        e.end_edit(1);
        e.reset_undo();
        e.m_param_prompt = 1;
        e.m_edit_mode = 0;
        // Switches the order commands turn on, as they leave them.
        e.m_inside_click_select = 1;
        e.m_show_sequence = 1;
        e.m_click_sort_next = 0;
    }
    // What a command can change: the drawing, the mode, the prompts and forms shown, the
    // messages (since the last clearing of the recorded ones).
    struct Trace {
        std::string doc;
        int mode;
        size_t prompts;
        std::string prompt_captions, messages;
        bool operator==(const Trace&) const = default;
        friend void PrintTo(const Trace& t, std::ostream* os) {
            *os << "mode " << t.mode << ", " << t.prompts << " prompts [" << t.prompt_captions << "], messages ["
                << t.messages << "], drawing of " << t.doc.size() << " bytes";
        }
    };
    Trace trace(const vorn::ScriptedOperator& op) {
        std::string captions, messages;
        for (const auto& d : op.asked)
            for (const auto& c : d.value_captions) captions += c + "|";
        for (const auto& m : msgs.shown) messages += m.text + "|";
        const size_t forms = op.asked.size() + size_t(op.frames_shown + op.concaves_shown) + op.pen_offsets_shown.size() +
                             op.pen_rules_shown.size();
        return {document_json(theEngine), theEngine.m_edit_mode, forms, captions, messages};
    }
};

// The window in English shows no Chinese: every caption, label, button, tab, list and combo item,
// table header and cell, menu item, tooltip and status text of the frame, with each page of
// every tab brought up in turn, in each head layout; and in Chinese the same walk finds Chinese,
// so the walk does read the window.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include <set>
#include <string>
#include <vector>

#include "languages.h"
#include "ui_fixture.h"

namespace {

// What the operator can read in the widget tree under root that is shown now, and in its menus.
void collect(QWidget* root, std::set<std::string>* out) {
    auto add = [&](const QObject* where, const QString& text) {
        if (!text.trimmed().isEmpty()) out->insert(std::string(where->metaObject()->className()) + ": " + text.toStdString());
    };
    // A menu captions its items as it opens, as the operator sees them.
    std::function<void(QMenu*)> menu = [&](QMenu* m) {
        emit m->aboutToShow();
        for (const QAction* a : m->actions()) {
            add(m, a->text());
            add(m, a->toolTip() == a->text() ? QString() : a->toolTip());
            if (a->menu()) menu(a->menu());
        }
    };
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    for (QWidget* w : all) {
        if (!w->isVisibleTo(root) && w != root) continue;
        if (w->isWindow()) add(w, w->windowTitle());
        add(w, w->toolTip());
        if (auto* l = qobject_cast<QLabel*>(w)) add(w, l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) add(w, b->text());
        if (auto* g = qobject_cast<QGroupBox*>(w)) add(w, g->title());
        if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i) add(w, t->tabText(i));
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) add(w, c->itemText(i));
        if (auto* l = qobject_cast<QListWidget*>(w))
            for (int i = 0; i < l->count(); ++i) add(w, l->item(i)->text());
        if (auto* t = qobject_cast<QTableWidget*>(w)) {
            for (int c = 0; c < t->columnCount(); ++c)
                if (t->horizontalHeaderItem(c)) add(w, t->horizontalHeaderItem(c)->text());
            for (int r = 0; r < t->rowCount(); ++r)
                for (int c = 0; c < t->columnCount(); ++c)
                    if (t->item(r, c)) add(w, t->item(r, c)->text());
        }
        if (auto* s = qobject_cast<QStatusBar*>(w)) add(w, s->currentMessage());
        if (auto* b = qobject_cast<QMenuBar*>(w))
            for (const QAction* a : b->actions()) {
                add(w, a->text());
                if (a->menu()) menu(a->menu());
            }
    }
}

// The texts of the whole window, each tab's every page shown once.
std::set<std::string> walk(QWidget& frame) {
    std::set<std::string> texts;
    for (QTabWidget* tabs : frame.findChildren<QTabWidget*>()) {
        if (!tabs->isVisibleTo(&frame)) continue;
        const int kept = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            qt_app().processEvents();
            collect(&frame, &texts);
        }
        tabs->setCurrentIndex(kept);
        qt_app().processEvents();
    }
    collect(&frame, &texts);
    return texts;
}

TEST_F(UiTest, TheWindowInEnglishShowsNoChinese) {
    struct Layout {
        const char* name;
        int beams, vertical, machine_window;
    };
    const Layout layouts[] = {{"one head", 0, 0, 1}, {"two heads, vertical", 2, 1, 1}, {"no machine window", 0, 0, 0}};
    for (const Layout& l : layouts) {
        for (int language : {2, 0}) {
            SCOPED_TRACE(std::string(l.name) + (language ? " en" : " zh"));
            Cengine& e = theEngine;
            e.m_language = language;
            e.m_beams = l.beams;
            e.m_layout_vertical = l.vertical;
            e.m_show_machine_window = l.machine_window;
            ASSERT_EQ(start(), 1);
            const std::set<std::string> texts = walk(frame());
            EXPECT_GT(texts.size(), 100u);
            int chinese = 0;
            for (const std::string& t : texts) {
                if (!vorn_test::has_chinese(t)) continue;
                ++chinese;
                if (language >= 2) ADD_FAILURE() << "Chinese in the English window: " << t;
            }
            EXPECT_TRUE(language >= 2 || chinese > 50) << chinese;
            app.reset();
        }
    }
}

}  // namespace

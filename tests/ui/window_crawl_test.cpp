// Every window a menu command opens, in English, shows no Chinese: each command of the menus is
// run on a small drawing with the loopback machine as head 1, every dialog, box and window it
// opens is read (caption, labels, buttons, boxes, lists, tabs, each page of every tab) and
// closed, and the status line it leaves is read too. Three windows once gave the Chinese text as
// the English one ("Z2- 余地", "只处理选中的only sel", "线条不能反向no reverse"). In Chinese
// the same crawl finds Chinese in every window the program made, so no English placeholder
// stands where the Chinese text should be; in Chinese alone (language 1) every caption of every
// window and menu, and every menu item's accessible name, is Chinese but for names and units.
#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "commands/vorn_doc.h"
#include "engine_fixture.h"
#include "languages.h"
#include "loopback.h"
#include "machine_sim.h"
#include "platform/work.h"
#include "ui_fixture.h"

namespace {

// Commands that end or restart the program, or leave it for another.
const std::set<int> kNotRun = {57665};

// The texts a window shows now, each page of each of its tabs brought up in turn.
std::vector<std::string> window_texts(QWidget* w) {
    std::vector<std::string> out;
    auto add = [&](const QString& t) {
        if (!t.trimmed().isEmpty()) out.push_back(t.toStdString());
    };
    auto read = [&] {
        add(w->windowTitle());
        QList<QWidget*> all = w->findChildren<QWidget*>();
        for (QWidget* c : all) {
            if (!c->isVisibleTo(w)) continue;
            if (auto* l = qobject_cast<QLabel*>(c)) add(l->text());
            if (auto* b = qobject_cast<QAbstractButton*>(c)) add(b->text());
            if (auto* g = qobject_cast<QGroupBox*>(c)) add(g->title());
            if (auto* t = qobject_cast<QTabBar*>(c))
                for (int i = 0; i < t->count(); ++i) add(t->tabText(i));
            if (auto* b = qobject_cast<QComboBox*>(c))
                for (int i = 0; i < b->count(); ++i) add(b->itemText(i));
            if (auto* l = qobject_cast<QListWidget*>(c))
                for (int i = 0; i < l->count(); ++i) add(l->item(i)->text());
            if (auto* t = qobject_cast<QTableWidget*>(c))
                for (int i = 0; i < t->columnCount(); ++i)
                    if (t->horizontalHeaderItem(i)) add(t->horizontalHeaderItem(i)->text());
        }
        if (auto* m = qobject_cast<QMessageBox*>(w)) add(m->text());
    };
    read();
    for (QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
        const int kept = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            read();
        }
        tabs->setCurrentIndex(kept);
    }
    return out;
}

// A word that names rather than says: a unit, a key, a file's or a setting's name, or a word
// written as a code ("Vcut", "bZpen0", "SP3", "ANSI": digits, capitals inside or throughout).
bool is_name(const QString& w) {
    static const std::set<QString> names = {
        "mm", "cm", "m", "in", "px", "pt", "s", "ms", "dxf", "plt", "pce", "arr", "nc", "hpg", "pdf", "ai", "svg",
        "shx", "ini", "txt", "wex", "vorn", "mark", "English", "Ctrl", "Shift", "Alt", "Del", "Esc", "OK", "dx", "dy",
        "Tab", "Enter", "AutoCAD", "PgUp", "PgDn", "Home", "End", "lang", "Dy", "Vcut", "Zrad"};
    if (w.size() == 1 || names.count(w)) return true;
    bool inner_capital = false, digit = false;
    for (qsizetype i = 0; i < w.size(); ++i) {
        digit = digit || w.at(i).isDigit();
        inner_capital = inner_capital || (i > 0 && w.at(i).isUpper());
    }
    return digit || inner_capital || (w.size() > 1 && w.at(0).isUpper() && w.at(1).isUpper());
}

// The English words of a text that are not names.
int english_words(const std::string& text) {
    static const QRegularExpression word("[A-Za-z][A-Za-z0-9]*");
    // A key in brackets ("[o]", "[F2]"), the accelerator after a tab and a file's name
    // ("gbcbig.shx") are no words.
    static const QRegularExpression keys("\\[[^\\]]*\\]|\\t.*$|[\\w-]+\\.[A-Za-z]{2,4}\\b");
    const QString t = QString::fromStdString(text).remove(keys);
    int n = 0;
    for (auto it = word.globalMatch(t); it.hasNext();) n += !is_name(it.next().captured());
    return n;
}

// A caption that needs no Chinese: names, units, numbers, keys and signs alone.
bool name_or_unit(const std::string& text) { return english_words(text) == 0; }

struct CrawledWindow {
    std::string command;  // the menu item's caption
    std::string window;   // the window's class and title
    std::vector<std::string> texts;
    bool qt_own = false;  // a file dialog: Qt's own words
};

class WindowCrawlTest : public UiTest {
protected:
    // A drawing with something for every command: a closed square with a hole, an open zigzag,
    // a short line, all selected.
    static void drawing() {
        new_holed_square_and_zigzag();
        Cengine& e = theEngine;
        for (auto& piece : e.m_pieces) piece->select(1);
        e.end_edit(1);
        e.reset_undo();
        e.m_param_prompt = 1;
    }

    // Runs every menu command; whatever window it opens is read and closed (Cancel, or its
    // close button), as often as windows come, until the command returns.
    std::vector<CrawledWindow> crawl() {
        std::vector<CrawledWindow> seen;
        std::string command;
        std::set<QWidget*> before;
        auto sweep = [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || before.count(w) || w == &frame()) continue;
                CrawledWindow s{command, std::string(w->metaObject()->className()) + " " + w->windowTitle().toStdString(),
                       window_texts(w), qobject_cast<QFileDialog*>(w) != nullptr};
                seen.push_back(std::move(s));
                if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
                else w->close();
            }
        };
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, sweep);
        closer.start(5);
        for (const auto& [id, action] : frame().m_items) {
            if (kNotRun.count(id) || !action->isEnabled() || action->menu()) continue;
            command = std::to_string(id) + " " + action->text().toStdString();
            drawing();
            before.clear();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible()) before.insert(w);
            msgs.shown.clear();
            frame().set_pane(kPaneGeneral, "");
            action->trigger();
            qt_app().processEvents();
            sweep();
            // The boxes of the recording sink and the status line are read as the windows are.
            CrawledWindow said{command, "boxes and status line", {}};
            for (const auto& m : msgs.shown) said.texts.push_back(m.text);
            said.texts.push_back(frame().m_panes[kPaneGeneral]->toolTip().isEmpty()
                                     ? frame().m_panes[kPaneGeneral]->text().toStdString()
                                     : frame().m_panes[kPaneGeneral]->toolTip().toStdString());
            seen.push_back(std::move(said));
            // A command may leave a mode or a run going: the next starts from the same place.
            vorn::clear_stop();
            theEngine.m_conti_cutting = 0;
        }
        closer.stop();
        return seen;
    }
};

TEST_F(WindowCrawlTest, EveryWindowOfTheMenusInEnglishShowsNoChinese) {
    vorn_test::MachineSim sim([] {
        vorn_test::MachineSim::Options o;
        o.base_ip = vorn_test::test_ip(40);
        o.heads = 1;
        return o;
    }());
    ASSERT_TRUE(sim.ok()) << sim.error();
    vorn_test::use_test_local_address();
    for (int language : {2, 0}) {
        SCOPED_TRACE(language ? "en" : "zh");
        Cengine& e = theEngine;
        e.m_language = language;
        vorn_test::put_address(e.m_machine_ip, vorn_test::test_ip(40));
        e.m_port = 1234;
        ASSERT_EQ(start(), 1);
        const std::vector<CrawledWindow> seen = crawl();
        int windows = 0;
        for (const CrawledWindow& s : seen) {
            if (s.window != "boxes and status line") ++windows;
            if (language >= 2) {
                for (const std::string& t : s.texts)
                    if (vorn_test::has_chinese(t)) ADD_FAILURE() << s.command << ": " << s.window << ": " << t;
                continue;
            }
            // In Chinese every window of the program's own says something in Chinese.
            if (s.qt_own || s.window == "boxes and status line" || s.texts.empty()) continue;
            bool chinese = false;
            for (const std::string& t : s.texts) chinese = chinese || vorn_test::has_chinese(t);
            if (!chinese) ADD_FAILURE() << s.command << ": " << s.window << " has no Chinese: " << s.texts.front();
        }
        std::printf("%s: %zu commands' windows and lines read, %d windows\n", language ? "en" : "zh", seen.size(),
                    windows);
        EXPECT_GT(windows, 100);
        msgs.shown.clear();
        app.reset();
    }
}

// Chinese alone: every caption of every window the menus open and of the menus themselves is
// Chinese, and so is each menu item's accessible name, whether or not its menu was opened. The
// menu item "send file name string", the titles "offset" and "frame" and the buttons of two
// dialogs once stayed English, and the names of the items of unopened submenus bilingual.
TEST_F(WindowCrawlTest, EveryCaptionOfTheChineseWindowIsChinese) {
    vorn_test::MachineSim sim([] {
        vorn_test::MachineSim::Options o;
        o.base_ip = vorn_test::test_ip(41);
        o.heads = 1;
        return o;
    }());
    ASSERT_TRUE(sim.ok()) << sim.error();
    vorn_test::use_test_local_address();
    Cengine& e = theEngine;
    e.m_language = 1;
    vorn_test::put_address(e.m_machine_ip, vorn_test::test_ip(41));
    e.m_port = 1234;
    ASSERT_EQ(start(), 1);
    // The menus before any opens.
    int items = 0;
    std::vector<QMenu*> menus(frame().m_top_menus.begin(), frame().m_top_menus.end());
    for (size_t i = 0; i < menus.size(); ++i) {
        QMenu* menu = menus[i];
        const std::string title = menu->title().toStdString();
        if (!vorn_test::has_chinese(title) && !name_or_unit(title)) ADD_FAILURE() << "menu: " << title;
        QAccessibleInterface* acc = QAccessible::queryAccessibleInterface(menu);
        ASSERT_NE(acc, nullptr);
        for (int k = 0; k < acc->childCount(); ++k) {
            const std::string name = acc->child(k)->text(QAccessible::Name).toStdString();
            if (name.empty()) continue;  // a separator
            ++items;
            if (!vorn_test::has_chinese(name) && !name_or_unit(name))
                ADD_FAILURE() << title << " > accessible name: " << name;
            if (vorn_test::has_chinese(name) && english_words(name) >= 2)
                ADD_FAILURE() << title << " > bilingual accessible name: " << name;
        }
        for (QAction* a : menu->actions())
            if (a->menu()) menus.push_back(a->menu());
    }
    EXPECT_GT(items, 400);
    const std::vector<CrawledWindow> seen = crawl();
    int windows = 0;
    for (const CrawledWindow& s : seen) {
        if (s.window == "boxes and status line" || s.qt_own) continue;
        ++windows;
        for (const std::string& t : s.texts)
            if (!vorn_test::has_chinese(t) && !name_or_unit(t)) ADD_FAILURE() << s.command << ": " << s.window << ": " << t;
    }
    std::printf("zh: %zu commands' windows and lines read, %d windows, %d menu items\n", seen.size(), windows, items);
    EXPECT_GT(windows, 100);
}

}  // namespace

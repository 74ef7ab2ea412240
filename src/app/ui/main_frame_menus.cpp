// The main window's menu bar from the menu table, the keys of its items, the commands they run
// and each menu's captions, check marks and enabled states as it opens.
#include "app/ui/main_frame.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include <string>
#include <vector>

#include "app/menu_table.h"
#include "app/ui/vorn_app.h"
#include "app/ui/work_progress.h"
#include "ui/form_widgets.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"

namespace {

using widgets::qs;

// Keys a desktop program has that the menu's captions do not name: Redo by the desktop's own
// keys and Ctrl+Y, Ctrl+Q to end the program as the tray's "exit vorn" does.
struct ExtraKey {
    int id;
    const char* shown;  // in the menu item's caption
    QList<QKeySequence> keys;
};
const std::vector<ExtraKey>& extra_keys() {
    static const std::vector<ExtraKey> keys = [] {
        QList<QKeySequence> redo = QKeySequence::keyBindings(QKeySequence::Redo);
        for (const QKeySequence& k : {QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")})
            if (!redo.contains(k)) redo << k;
        return std::vector<ExtraKey>{{57644, "Ctrl+Y", redo}, {32923, "Ctrl+Q", {QKeySequence("Ctrl+Q")}}};
    }();
    return keys;
}

// The extra key a menu item's caption shows, when its caption names none.
std::string shown_extra_key(int id) {
    for (const ExtraKey& k : extra_keys())
        if (k.id == id) return k.shown;
    return "";
}

// Commands the frame and the application handle themselves.
bool frame_command(int id) { return id == 57665 || id == 57664 || id == 32921 || id == 32923; }

}  // namespace

// The application's own command (Info > "is send several"); defined with the application.
void send_to_several_command();

void CMainFrame::build_menu() {
    menuBar()->clear();
    m_top_menus.clear();
    m_submenus.clear();
    m_items.clear();
    const std::vector<MenuEntry>& all = menu_entries();
    std::vector<QMenu*> stack;
    for (size_t i = 0; i < all.size(); ++i) {
        const MenuEntry& m = all[i];
        switch (m.kind) {
        case MenuKind::submenu: {
            QMenu* menu = stack.empty() ? menuBar()->addMenu(qs(menu_resource_caption(m)))
                                        : stack.back()->addMenu(qs(menu_resource_caption(m)));
            if (stack.empty()) m_top_menus.push_back(menu);
            else m_submenus.emplace_back(menu, int(i));
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { update_menu(menu); });
            stack.push_back(menu);
            break;
        }
        case MenuKind::end:
            if (!stack.empty()) stack.pop_back();
            break;
        case MenuKind::separator:
            if (!stack.empty()) stack.back()->addSeparator();
            break;
        case MenuKind::item: {
            if (stack.empty()) break;
            std::string caption = menu_resource_caption(m);
            if (caption.find('\t') == std::string::npos && !shown_extra_key(m.id).empty())
                caption += "\t" + shown_extra_key(m.id);
            QAction* a = stack.back()->addAction(qs(caption));
            const int id = m.id;
            a->setData(id);
            a->setCheckable(menu_checked(theEngine, id) >= 0);
            a->setEnabled(command_built(id));
            connect(a, &QAction::triggered, this, [this, id] { run_command(id); });
            m_items[id] = a;
            break;
        }
        }
    }
    m_file_tray_items[0] = m_file_tray_items[1] = nullptr;
    if (!m_tray_available) add_tray_items_to_file_menu();
    for (QMenu* top : m_top_menus) update_menu(top);
}

void CMainFrame::add_tray_items_to_file_menu() {
    if (m_top_menus.empty()) return;
    QMenu* file = m_top_menus[0];
    file->addSeparator();
    const int ids[2] = {32921, 32923};
    for (int i = 0; i < 2; ++i) {
        m_file_tray_items[i] = file->addAction("");
        m_file_tray_items[i]->setData(ids[i]);
        connect(m_file_tray_items[i], &QAction::triggered, this, [this, id = ids[i]] { run_command(id); });
    }
    caption_tray_items(m_file_tray_items[0], m_file_tray_items[1]);
}

void CMainFrame::build_accelerators() {
    // The keys of the captions' accelerators, kept apart from the menu items so they work with
    // the menu bar switched off. As the menu would, a key runs its command only while the
    // command's update handler enables it (Undo with nothing to undo does nothing).
    for (const MenuEntry& m : menu_entries()) {
        std::string key = m.kind == MenuKind::item ? menu_accelerator(m) : "";
        if (key.empty()) continue;
        auto* s = new QShortcut(QKeySequence(qs(key)), this);
        const int id = m.id;
        connect(s, &QShortcut::activated, this, [this, id] {
            if (command_built(id) && menu_state_enabled(theEngine, id)) run_command(id);
        });
    }
    for (const ExtraKey& k : extra_keys())
        for (const QKeySequence& key : k.keys) {
            auto* s = new QShortcut(key, this);
            const int id = k.id;
            connect(s, &QShortcut::activated, this, [this, id] {
                if (command_built(id) && (!menu_find(id) || menu_state_enabled(theEngine, id))) run_command(id);
            });
        }
}

bool CMainFrame::command_built(int id) const { return frame_command(id) || (m_doc && m_doc->HasCommand(id)); }

bool CMainFrame::run_command(int id) {
    // Work runs and serves the event loop meanwhile: no second command starts inside it.
    if (m_work && m_work->busy()) return false;
    bool done = true;
    switch (id) {
    case 57665: OnAppExit(); break;
    case 57664: send_to_several_command(); break;
    case 32921: OnTrayShow(); break;
    case 32923: OnTrayExit(); break;
    default: done = m_doc && m_doc->OnCommand(id); break;
    }
    refresh_toolbars();
    return done;
}

void CMainFrame::update_menu(QMenu* menu) {
    const Cengine& e = theEngine;
    for (QAction* a : menu->actions()) {
        if (a->menu()) continue;  // submenus caption themselves when they open
        bool ok = false;
        int id = a->data().toInt(&ok);
        if (!ok || id == 0) continue;
        const MenuEntry* m = menu_find(id);
        if (!m) {
            if (a == m_file_tray_items[0] || a == m_file_tray_items[1])
                caption_tray_items(m_file_tray_items[0], m_file_tray_items[1]);
            continue;
        }
        std::string caption, key = menu_accelerator(*m);
        if (key.empty()) key = shown_extra_key(id);
        if (menu_item_caption(e, *m, &caption)) a->setText(qs(key.empty() ? caption : caption + "\t" + key));
        int checked = m->handler ? menu_checked(e, id) : -1;
        if (checked >= 0) a->setChecked(checked != 0);
        a->setEnabled(command_built(id) && menu_state_enabled(e, id));
    }
}

void CMainFrame::ApplyMenuLanguage(int reload) {
    const Cengine& e = theEngine;
    if (reload > 0) load_qt_translations(e.m_language);
    if (!e.m_show_menu) {
        menuBar()->hide();
        return;
    }
    if (reload > 0 && e.m_language == 0) build_menu();
    std::string caption;
    for (size_t i = 0; i < m_top_menus.size(); ++i)
        if (menu_top_caption(e, int(i), &caption)) m_top_menus[i]->setTitle(qs(caption));
    const std::vector<MenuEntry>& all = menu_entries();
    for (auto& [menu, index] : m_submenus)
        if (menu_submenu_caption(e, all[index], &caption)) menu->setTitle(qs(caption));
    // Every item takes its caption now, not first as its menu opens: a screen reader names the
    // items of a menu never opened by their text.
    for (QMenu* top : m_top_menus) update_menu(top);
    for (auto& [menu, index] : m_submenus) update_menu(menu);
    if (reload > 0) menuBar()->update();
}

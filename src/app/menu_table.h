// The main menu as data: eleven top-level menus with their submenus, items and separators in
// order, each item with its command id and its Chinese and English captions, and the rules
// that give every item its caption, check mark and enabled state under the language setting.
// The main window builds its menu bar from this table; nothing here knows a window.
#pragma once

#include <string>
#include <utility>
#include <vector>

class Cengine;

enum class MenuKind { item, separator, submenu, end };

struct MenuEntry {
    MenuKind kind;
    int id;          // command id of an item; 0 for the others
    const char* en;  // language 2
    const char* zh;  // language 1
    bool handler;    // false: no check mark or state, its caption in the window's language only
};

// The whole menu bar: top-level menus open with submenu entries and close with end entries.
const std::vector<MenuEntry>& menu_entries();
// The top-level menus in order (File ... Optimize) with their captions.
struct TopMenu {
    const char* zh;
    const char* en;
    const char* key;
};
extern const TopMenu kTopMenus[11];

// The caption the menu resource gives: the Chinese and the English text side by side, and
// for the framework's standard commands a mnemonic and the accelerator after a tab.
std::string menu_resource_caption(const MenuEntry& m);
// The accelerator of an item ("Ctrl+Z"), "" when it has none.
std::string menu_accelerator(const MenuEntry& m);

// The caption an item or submenu shows now: false leaves the caption it has (language 0).
bool menu_item_caption(const Cengine& e, const MenuEntry& m, std::string* out);
bool menu_submenu_caption(const Cengine& e, const MenuEntry& m, std::string* out);
bool menu_top_caption(const Cengine& e, int position, std::string* out);

// The key a language-3 lookup uses for an item ("optimize" for "optimize  [o]").
std::string menu_item_key(const MenuEntry& m);

// -1 when the item has no check mark, else 0 or 1 from its switch or the edit mode.
int menu_checked(const Cengine& e, int id);
// Undo and Redo follow the undo ring; every other item is enabled as far as this table goes.
bool menu_state_enabled(const Cengine& e, int id);

// The edit mode a Status command selects, -1 for other commands.
int menu_edit_mode(int id);
extern const std::pair<int, int> kModeCommands[31];

// The entry of a command id, nullptr when no item carries it.
const MenuEntry* menu_find(int id);
// What a command is called now, as the title of the prompt it opens: its item's caption in
// the language on show without the key ("[z]", an accelerator) or the dots of an item that
// opens a dialog; "" when no item carries the id.
std::string menu_command_name(const Cengine& e, int id);

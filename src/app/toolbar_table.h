// The two toolbars as data: their buttons in order with the separators, and the tooltip each
// button shows under the language setting.
#pragma once

#include <string>
#include <vector>

struct ToolButton {
    int id;
    const char* en;
    const char* zh;
    bool separator_after;
};

const std::vector<ToolButton>& toolbar1_buttons();
const std::vector<ToolButton>& toolbar2_buttons();

// The tooltip of a command id, empty when the table has none (the button then shows its
// default text).
std::string toolbar_tooltip(int id, int language);

// A short caption for the button face: the phrase without its shortcut hint in brackets.
std::string toolbar_label(const ToolButton& b, int language);

// The picture of a button: an icon name of the freedesktop icon themes ("edit-undo"), or one
// of vorn's own icons as ":/vorn/icons/<name>.svg"; "" for the pen buttons, which show their
// pen's colour.
std::string toolbar_icon(int id);
// The pen number a button gives the selection (0 to 11), -1 for the other buttons.
int toolbar_pen(int id);

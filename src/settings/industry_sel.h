// The industry selection: the trade the program's face is set up for, the toolbars, machine
// window, menu bar and split layout shown, and the accuracy level of the drawing's point
// tolerances. Plain values; the form in ui/ shows them and the Industry menu's command stores them.
#pragma once

#include <string>
#include <vector>

struct Cindustrysel {
    // In the dialog's order; each is one setting of the settings record.
    int industry = 0;        // m_panel_start_tab: index into industries()
    int toolbar1 = 1;        // m_show_toolbar1
    int toolbar2 = 1;        // m_show_toolbar2
    int machine_window = 1;  // m_show_machine_window
    int no_auto = 1;         // m_industry_no_auto_show
    int accuracy = 0;        // m_accuracy_level: index into accuracy_levels()
    int vertical = 0;        // m_layout_vertical
    int menu = 1;            // m_show_menu

    int language = 0;  // the language setting: 0 and 1 Chinese, else English

    enum Caption { kTitle, kLine, kToolbar1, kToolbar2, kMachineWindow, kNoAuto, kVertical, kMenu, kCaptions };
    std::string caption(Caption c) const;
    std::vector<std::string> industries() const;
    std::vector<std::string> accuracy_levels() const;

    // An industry picked in the list: its index and the layout boxes it goes with; the menu
    // bar, the box against opening by itself and the accuracy level stay as they are.
    void choose_industry(int index);

    // "" when the values may be accepted: every box on or off. A list index with no item (a
    // value stored by another version) is kept as it is.
    std::string check() const;
};

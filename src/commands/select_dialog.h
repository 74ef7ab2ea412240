// The select tools dialog as plain data: a previous-selection mode and one rule of pen, size,
// attribute or direction, with the min and max lengths the size rules use. The lists are
// filled in the current language; the kind decides which list and edits are enabled.
#pragma once

#include <string>
#include <vector>

class Cengine;

class CselectDlg {
public:
    // In the order the dialog exchanges them.
    int mode = 0;  // 0 clear the previous selection, 1 add to it, 2 select within it
    int kind = 0;  // 0 pen, 1 size, 2 attribute, 3 direction
    int pen = 0;
    int size = 0;
    double max = 0;
    int attr = 0;
    int trend = 0;
    double min = 0;
    bool english = false;  // set from the language by DoModal

    struct Lists {
        std::vector<std::string> mode, kind, pen, size, attr, trend;
    };
    static Lists lists(bool english);

    // Which controls the kind enables: the pen list, the size list with both edits, the
    // attribute list, the direction list.
    struct Enabled {
        bool pen, size, attr, trend;
    };
    static Enabled enabled(int kind);

    void from_settings(const Cengine& e);
    void to_settings(Cengine& e) const;
    std::string check() const { return ""; }  // no range checks
    int DoModal();  // IDOK or IDCANCEL
};

// The resize dialog as plain data: the selection's size when it opened, the new size in mm or
// in percent, the lock that keeps X:Y while a size is typed, and the reference point. The
// caller presets the members, runs DoModal and reads them back after OK.
#pragma once

#include <string>
#include <vector>

class CresizeDlg {
public:
    // An opening size not above this gives no ratio or scale factor: it is not divided by.
    static constexpr double kLeastSize = 3e-4;
    double old_x = 0, old_y = 0;    // the selection's width and height when the dialog opened
    double size_x = 0, size_y = 0;  // 0 to 100000 mm
    double rate_x = 0, rate_y = 0;  // 1 to 10000 %
    int rate = 0;       // the percentages count instead of the sizes
    int reference = 0;  // 0 select min, 1 select mid, 2 self min, 3 self mid
    int lock = 0;       // keep X:Y while a size is typed
    // Set by DoModal in the current language.
    std::string lock_caption, rate_caption;
    std::vector<std::string> references;

    // "" when every field holds a number within its range, else the reason shown (naming the
    // range); *field is then the refused field: 0 size X, 1 size Y, 2 percent X, 3 percent Y.
    std::string check(int* field = nullptr) const;
    // A size typed with the lock on: the other size keeps the opening ratio. Nothing while rate
    // is on, the lock off, or the opening size of the typed axis is too small to divide by.
    // true when the other size changed.
    bool size_x_typed(double v);
    bool size_y_typed(double v);
    bool sizes_enabled() const { return rate == 0; }  // the percentages otherwise
    int DoModal();  // IDOK or IDCANCEL
};

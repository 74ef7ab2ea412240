// The milling frame's margins: left, bottom, right and top of the selection's box and the
// sizes of its two right corners. The caller presets the members, runs DoModal, reads them back.
#pragma once

#include <string>

class CframeDlg {
public:
    double left = 0, bottom = 0, right = 0, top = 0;
    double corner_rb = 0, corner_rt = 0;  // lower and upper right corner
    // "" when every value lies within 0 to 500, else the reason shown; the form stays open.
    std::string check() const;
    int DoModal();  // IDOK or IDCANCEL
};

// The reason a dialog value outside min..max is refused, as every fixed-layout dialog words it.
std::string range_refusal(double min, double max);

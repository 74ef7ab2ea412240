// The concave template's dialog as plain data: slot size (and the middle slot's own), frame
// margins and corners, slot distances above and below the middle, holes, the crosswise switch;
// its parameters kept in ".ccv" files of 196 bytes, 26 fields, little-endian, no header.
#pragma once

#include <string>

class CconcaveDlg {
public:
    double d = 0, r = 0, w = 0;
    double ob = 0, ol = 0, or_ = 0, ot = 0;  // margins ("or" is a keyword)
    double rb = 0, rt = 0;
    int slot_round = 0;
    double sb1 = 0, sb2 = 0, sb3 = 0;
    double st1 = 0, st2 = 0, st3 = 0;
    double hx = 0, hy = 0;
    double dx = 0, dy = 0, dy2 = 0;
    int hole_round = 0;
    double d2 = 0, r2 = 0, w2 = 0;  // the middle slot's depth, radius and width
    int horizontal = 0;
    bool english = false;  // captions; set from the language by DoModal

    static constexpr int kFileSize = 196;

    // "" when every ranged value lies within 0 to 500, else the reason shown; the form stays open.
    std::string check() const;
    // The slot tests run after OK, in order; "" or the first failure's message.
    std::string slot_refusal() const;
    int DoModal();  // IDOK or IDCANCEL

    // The fields in file order; reading stops at the end of a shorter file and a field cut
    // short, or holding no finite number, keeps its value. 0 read, 1 not readable.
    std::string to_bytes() const;
    void from_bytes(const std::string& bytes);
    int read_ccv(const std::string& path);
    int write_ccv(const std::string& path) const;  // 0 written, 1 not
    // The "open" and "save" buttons: a file dialog through the operator, then the file. A
    // chosen file whose extension is not "ccv" (any case) changes nothing.
    int open_file();
    int save_file();
};

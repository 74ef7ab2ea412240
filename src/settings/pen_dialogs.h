// The pen-rule dialog (pens by size and closedness, rule rows 0 to 9) and the pen-offset dialog
// (offset kind, three pens with their distances): plain values with their captions, lists and
// checks. The forms in ui/ show them; the Industry and Optimize commands store and apply them.
#pragma once

#include <string>
#include <vector>

class Cengine;

struct CpartspDlg {
    static constexpr int kRows = 10;  // the settings hold 20 slots; the dialog edits 0 to 9
    static constexpr double kMaxBound = 99999;
    struct Row {
        int enabled = 0;  // m_pen_rule_on
        int measure = 0;  // m_pen_rule_kind: 0 none, 1 length, 2 span
        double min = 0, max = 9999;
        int shape = 0;  // m_pen_rule_closed: 0 none, 1 closed, 2 open
        int sp = 0;     // m_pen_rule_pen; the list offers SP0 to SP9
    };
    Row rows[kRows];
    int language = 0;  // 0 and 1 Chinese, else English

    static CpartspDlg from(const Cengine& e);
    // The rows into slots 0 to 9; true when any value differed.
    bool store(Cengine& e) const;

    std::string title() const;
    std::string enable_caption(int row) const;  // "0启用" .. "9启用", "0enable" .. "9enable"
    std::vector<std::string> measures() const;
    std::vector<std::string> shapes() const;
    static std::vector<std::string> pens();  // "SP0" .. "SP9"
    // The bounds of a row are edited only while its measure is not "none"; a measure with no
    // item shown counts as one.
    static bool bounds_enabled(int measure_index) { return measure_index != 0; }

    // "" when the values may be accepted, else the reason naming the first bound outside
    // 0..99999 (NaN included); *row and *upper then say which.
    std::string check(int* row = nullptr, bool* upper = nullptr) const;
};

struct CoffsetspDlg {
    int kind = 0;  // m_pen_offset_type, 0 to 6
    int pens[3] = {5, 5, 5};
    double dists[3] = {0.1, 0.1, 0.1};
    int language = 0;  // 0 and 1 Chinese, else English

    static CoffsetspDlg from(const Cengine& e);
    // The values into the settings; true when any differed.
    bool store(Cengine& e) const;

    std::string title() const;
    std::vector<std::string> kinds() const;
    std::string pen_caption(int k) const;   // "(1)偏移笔号SP", "(1)offset sp"
    std::string dist_caption(int k) const;  // "(1)偏移距离/半径", "(1)offset dist"

    // "" when the values may be accepted: the dialog checks no range, only that each distance
    // is a number.
    std::string check() const;
};

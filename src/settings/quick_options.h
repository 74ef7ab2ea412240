// The quick options dialog's values: the work area, the near distance and delete-point error,
// paging, eight automatic steps, the language, the import pen mapping and the sorting. Plain
// values with their captions, lists and range check; the form in ui/ shows them and
// apply_quick_options (options_apply.h) takes them back after OK.
#pragma once

#include <string>
#include <vector>

class Cengine;

struct Cconfig1Dlg {
    int work_x = 2400, work_y = 1500;
    double near_dist = 0.2;
    double delete_point_error = 0.02;  // m_chord_tol
    int paging = 0;                    // m_paging_on
    int auto_del_repeat = 0, auto_del_near = 0;
    int auto_del_line_mid = 0;  // m_smooth_del_mid
    int auto_merge_near = 0, auto_del_isolate = 0, auto_make_piece = 0, auto_near_prior = 0;
    int auto_close_to_axis = 0;  // m_close_to_axis
    int language = 0;            // list index; a stored value with no item shows no choice
    int import_pen_map = 0;
    int sort_prior = 1;  // items 0 to 5 only: the zone sorts 6 to 9 show no choice

    int caption_language = 0;  // the language the dialog opened in: 0 and 1 Chinese, else English

    static Cconfig1Dlg from(const Cengine& e);

    enum Caption {
        kTitle, kWorkX, kWorkY, kNearDist, kDelPointErr, kPaging, kDelRepeat, kDelNear, kDelLineMid,
        kMergeNear, kDelIsolate, kMakePiece, kNearPrior, kCloseToAxis, kLanguage, kPenMap, kSort, kCaptions
    };
    std::string caption(Caption c) const;
    std::vector<std::string> languages() const;
    std::vector<std::string> pen_maps() const;
    std::vector<std::string> sort_priors() const;

    // "" when the values may be accepted, else the reason naming the first field outside its
    // range (NaN included); *field then holds its caption.
    std::string check(Caption* field = nullptr) const;
};

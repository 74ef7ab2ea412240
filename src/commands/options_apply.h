// What the two options dialogs do after OK: their values go back into the engine, dependent
// settings are put into a consistent state, the settings file and its backup are written, and
// the change is applied (pages split again, captions renewed, a restart where one is needed).
// Plain functions of the settings before and after, run without a window; the dialogs are in settings/ui/.
#pragma once

#include <string>

#include "settings/quick_options.h"
#include "settings/settings_record.h"

class Cengine;
class CvornDoc;

namespace vorn {

// The settings a driver remembers before its dialog opens, to tell what OK changed.
struct OptionsBefore {
    int ui_scale = 0;  // m_ui_scale_setting
    int language = 0;
    int arc_mode = 0;
    int work_x = 0;
    int show_machine_window = 0;
    int special_mode = 0;
    int beams = 0;  // m_beams, the head layout
    double origin_x = 0;
    double move_step = 0;
};
OptionsBefore remember_options(const Cengine& e);

// The full dialog's values: a copy of the settings of which OK takes back exactly the fields the
// dialog's table shows (CconfigDlg::copy_back), plus the two unstored automatic steps. Memory-only values it
// shows (the merge angle, the last-page length) are members of the settings too.
struct FullOptions {
    Csettings s;
    int del_z_shape = 0;  // Cengine::m_del_z_shape
    int del_sharp = 0;    // Cengine::m_del_sharp_corner
};
// The dialog's values as a driver opens it.
FullOptions full_options_of(const Cengine& e);

// A head layout chosen in the open full dialog: two heads on one beam (1) want the send order by
// pen (1) rather than none; one head (0) sends in no pen order. Other layouts keep the order.
void choose_head_layout(Csettings& s, int layout);

// The monitor folder as the engine keeps it: at most this many UTF-16 units.
constexpr size_t kMonitorPathUnits = 998;

// The full dialog after OK: values back, corrections, exclusive steps, both settings files,
// re-paging, re-captioning and the restart. Always 0.
int apply_full_options(CvornDoc& doc, const OptionsBefore& before, const FullOptions& v);

// The quick dialog after OK: its 16 values back, the delete-point correction, both settings
// files, re-paging and re-captioning. Always 0.
int apply_quick_options(CvornDoc& doc, const OptionsBefore& before, const Cconfig1Dlg& v);

}  // namespace vorn

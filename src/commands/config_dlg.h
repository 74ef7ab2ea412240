// The full options dialog as plain data: a copy of the settings it shows, the table of its
// controls (caption in both languages, kind, theme, range, list items) and the changes its
// buttons make while it is open. The form in settings/ui/ draws the table; the document's driver copies
// the values in and, after OK, back into the engine.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "commands/options_apply.h"
#include "settings/settings_record.h"

class Cengine;

struct CconfigDlg {
    // The values the controls show: the settings (the merge angle and the last-page length are
    // among them, though the file never holds them) and the two unstored automatic steps.
    Csettings v;
    int del_z_shape = 0, del_sharp = 0;
    // The settings as the dialog found them: a value the operator leaves as it was stored is
    // never refused, even outside its range (a loopback machine's address ends in 1).
    Csettings stored;

    int language = 0;  // captions and list items: English when above 1

    enum class Kind { whole, decimal, text, check, list, button };
    // What a control does at once when it is ticked, chosen or clicked.
    enum Action { kNone, kDelLineMid, kForwardCut, kOvercut, kDelZShape, kDelSharp, kSpOrder, kNoOptimize,
                  kSortChosen, kBeamsChosen, kCustomHelp };
    enum Tab { kMachine, kMonitorPaging, kImportView, kEditing, kSteps1, kSteps2, kTabs };
    // How the driver takes a control's value back after OK.
    enum class Back {
        copied,    // into the engine as it stands
        own_rule,  // by a rule of the driver's own (apply_full_options)
        at_once,   // the control changes the engine while the dialog is open: nothing to take back
    };

    struct Field {
        const char* name;  // the setting's name, unique in the table
        const char* zh;    // the caption in Chinese with the English word beside it
        const char* en;
        Kind kind;
        Tab tab;
        // Exactly one of these reaches the value in a dialog (whole numbers may be doubles).
        int* (*i)(CconfigDlg&) = nullptr;
        double* (*d)(CconfigDlg&) = nullptr;
        std::string* (*s)(CconfigDlg&) = nullptr;
        bool ranged = false;
        double lo = 0, hi = 0;
        int list = -1;  // index into the lists of list_items()
        Action action = kNone;
        bool step = false;  // an automatic step that "no optimize" clears
        Back back = Back::copied;
    };
    static const std::vector<Field>& fields();
    static const Field* field(const char* name);
    static const char* tab_caption(Tab t, int language);

    std::string caption(const Field& f) const;
    std::vector<std::string> items(const Field& f) const;

    // The value as its control shows it: a number in the C locale, or the folder text.
    std::string text(const Field& f) const;
    // Takes a typed text: "" when stored, else the reason naming the field (and its range) and
    // nothing changes. Non-finite numbers are refused like any other text that is no number.
    std::string set_text(const Field& f, const std::string& typed);
    // "" when every value lies in its range or is still the stored one, else the first
    // field's reason.
    std::string check(const Field** bad = nullptr) const;
    double stored_value(const Field& f) const;

    void copy_in(const Cengine& e);
    // The values as the driver takes them back after OK.
    vorn::FullOptions options() const;
    // Every field marked copied, from the dialog's values v into the engine e.
    static void copy_back(const vorn::FullOptions& v, Cengine& e);

    // "no optimize": every automatic step off and the five step lists at their first item.
    void no_optimize();
    // Head layout 1 asks for pen order, layout 0 for piece order; the others leave it.
    void choose_beams(int beams);

    // Set by the driver: runs an action on the engine and may change the values shown.
    std::function<void(CconfigDlg&, Action)> act;
};

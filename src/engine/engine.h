// The one engine object: it owns the drawing, the settings, the undo ring, the lists every
// output is made from and the machine-link state. Bodies live by family in src/engine/ and
// src/operations/; this header stays light so touching one family rebuilds one file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "settings/settings_record.h"

class Cpiece;
class Cpline;

class Cengine : public Csettings {
public:
    Cengine();
    ~Cengine();
    Cengine(const Cengine&) = delete;
    Cengine& operator=(const Cengine&) = delete;

    // Messages are English when the language setting is above 1, Chinese otherwise.
    const char* lang_text(const char* en, const char* zh) const { return m_language > 1 ? en : zh; }
    int message(const char* en, const char* zh, int style = 0) const;

    // ==== Drawing, edits and undo ring (geometry helper) ====
    int begin_edit(int kind);
    int end_edit(int tag);

    int m_pending_edit = 0;
    int m_has_arcs = 0;
    // ==== end drawing ====


    // ==== Construction, folders and document lists ====
    std::string m_exe_dir;
    // ==== end construction ====


    // ==== Settings file ====
    // selector 0 "xparam.dat", 1 "xparam.bak", 10 and 11 the same with an 8-byte header.
    int load_params(int selector);  // 0 read, 1 cannot open, 2 wrong header or near distance
    int save_params(int selector);  // 0 written, 1 cannot write (after a message)
    int apply_accuracy_level();     // near distance and delete-point error from the level

    double m_ui_factor = 1.0;  // interface scale factor (1.0 at 96 dpi), derived at each load
    // ==== end settings file ====


    // ==== Flow tables, flow files and the language file ====
    // ==== end flows ====


    // ==== Machine link ====
    // ==== end machine link ====
};

extern Cengine theEngine;

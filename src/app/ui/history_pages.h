// The side panel's files, general log and machine log pages: the history of opened files,
// which survives restarts, and the two running logs of the status lines.
#pragma once

#include <string>
#include <vector>

#include "app/ui/side_panel.h"

class QCheckBox;
class QListWidget;
class QPushButton;

// "7 Files": a click on an entry opens that file again.
class Cedit7 : public CeditPage {
    Q_OBJECT
public:
    explicit Cedit7(CMainFrame* frame);
    // At each showing the box follows history_on, which a failed store may have cleared.
    void UpdateCaptions() override;
    // An opened file goes to the top (unless it is there already) and is selected; the
    // selection opens nothing.
    void add_entry(const std::string& path);
    const std::vector<std::string>& entries() const { return m_entries; }

    QListWidget* m_list;
    QPushButton* m_del;
    QCheckBox* m_save_log;

private:
    void fill_list();
    void OnSelChange(int row);
    void OnDel();
    void OnSaveLog();

    std::vector<std::string> m_entries;  // the list's texts, in its order
};

// "8 GLog" and the list part of "9 MLog": stamped lines, newest first, kept until "clear".
class LogPage : public CeditPage {
    Q_OBJECT
public:
    LogPage(CMainFrame* frame, const char* name, QColor background);
    void insert_line(const std::string& text);

    QListWidget* m_list;
    QPushButton* m_clear;
};

class Cedit8 : public LogPage {
    Q_OBJECT
public:
    explicit Cedit8(CMainFrame* frame);
};

// "9 MLog": the machine log with the buttons of the most used machine commands.
class Cedit9 : public LogPage {
    Q_OBJECT
public:
    explicit Cedit9(CMainFrame* frame);
    void UpdateCaptions() override;

    QPushButton *m_repeat, *m_pause, *m_absorb, *m_cancel, *m_conti;
};

// "5 Custom": the print-and-cut strip of the side panel, with a compact copy of the main flow
// whose row boxes tick its rows.
#pragma once

#include "ui/panel_page.h"

class QCheckBox;
class QPushButton;
class QTableWidget;

class Cedit5 : public CeditPage {
    Q_OBJECT
public:
    explicit Cedit5(widgets::WindowFrame* frame);
    // Every showing (also after "exe all" and "read") refills captions and rows.
    void UpdateCaptions() override { RefreshList(); }
    void UpdateControls() override;
    void RefreshList();

    QPushButton *m_print, *m_cut, *m_print_cut, *m_print_cut_conti, *m_close_to_laser, *m_to_last_pos;
    QCheckBox* m_to_usb;
    QPushButton *m_save_usb, *m_read, *m_exe_one, *m_exe_all, *m_query, *m_clear_counter;
    QTableWidget* m_list;

private:
    void OnItemChanged();
    void OnExeOne();
    void OnExeAll();
    void OnRead();
    int selected_row() const;

    int m_suppress = 0;
};

// The flow tab of the right-hand panel: the main flow's rows with codes, names and values, run
// one at a time or all checked, added through the add-operation dialog, deleted, moved, read
// from and saved to ".opl" files, and the switch that arms command recording.
#pragma once

#include "commands/add_op.h"
#include "ui/panel_page.h"

class QCheckBox;
class QPushButton;
class QTableWidget;

class Coperate2 : public widgets::FlowPage {
    Q_OBJECT
public:
    explicit Coperate2(widgets::WindowFrame* frame);

    // vorn::FlowListPage
    void RefreshList() override;
    void ScrollToLast() override;
    int ReplaceRow(int code, double value) override;

    // The panel shows the page: a refill, and the members into the boxes after the first time.
    void UpdateCaptions() override { RefreshList(); }
    void UpdateControls() override { members_to_boxes(); }
    void OnExeOne();
    void OnListDblClk();
    void OnExeAllChecked();
    void OnRead();
    void OnSave();
    void OnAdd();
    void OnDialog();
    void OnDel();
    void OnUp();
    void OnDown();
    void OnEdit();
    void OnTop();
    void OnBot();
    void OnAuto();
    void OnItemChanged();
    // Recording stopped elsewhere (a recorded command): "auto" unticked.
    void StopRecording() override;

    QTableWidget* m_list;
    QPushButton *m_exe_one, *m_exe_all, *m_read, *m_save, *m_add, *m_del, *m_up, *m_down, *m_top, *m_bot;
    QCheckBox *m_dialog_box, *m_edit_box, *m_auto_box;
    int m_dialog = 0, m_edit = 0, m_auto = 0;
    int m_current_row = -1;  // the row "add" opened the dialog on; -1 after every refill

private:
    int selected_row() const;
    void write_row(int i);
    void disarm();
    void run_row(bool document);
    int movable_row(int toward) const;
    void step_row(int toward);
    void boxes_to_members();
    void members_to_boxes();
    void focus_list();
    // The editing buttons and "auto" are shown only while "edit" is ticked.
    void show_editing();

    int m_suppress = 0;
};

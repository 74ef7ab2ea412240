// Two pages of the side panel: "1 Edit", quick edits of the selection with the keyboard move
// step and a chosen extra command, and "10 Mark", shortcuts of the sign-making trade. Their
// buttons run the document's commands as the menus do; the frame is side_panel.h.
#pragma once

#include "app/ui/side_panel.h"

class QComboBox;
class QLabel;
class QLineEdit;

class Cedit1 : public CeditPage {
    Q_OBJECT
public:
    explicit Cedit1(CMainFrame* frame);

    void UpdateCaptions() override;
    void UpdateControls() override;
    std::vector<DluControl> controls() override;

    // Copies of the selection one selection height below, or one width to the left.
    void OnCopyDown();
    void OnCopyLeft();
    void OnExecute();

    double m_step = 0.0;  // the keyboard move step shown in the step box
    int m_execute = 0;    // the execute choice

    QLineEdit* m_step_edit = nullptr;
    QComboBox* m_execute_list = nullptr;

private:
    void copy_by(bool down);
    std::string on_step_typed(const QString& text);
    void on_execute_chosen(int index);

    QLabel* m_step_label = nullptr;
};

class Cedit10 : public CeditPage {
    Q_OBJECT
public:
    explicit Cedit10(CMainFrame* frame);

    void UpdateCaptions() override;
    std::vector<DluControl> controls() override;

    // The touch screen without camera: the same command to head 1 twice, 30 ms apart.
    void OnNoCamera();
};

// The right-hand panel of the vertical layout: a row of command buttons, the split button that
// runs the main flow or the optimisation, and a tab bar over the machine page and the flow
// page. The panel owns the frame only; the pages follow the side panel's page pattern and
// live in their own files.
#pragma once

#include <QWidget>

#include <vector>

#include "app/ui/side_panel.h"

class CMainFrame;
class QAction;
class QMenu;
class QPushButton;
class QToolButton;

class Coperate : public PanelFrame {
    Q_OBJECT
public:
    static constexpr int kPages = 2;
    static constexpr int kMachinePage = 0;  // tab "1 machine": Coperate1
    static constexpr int kFlowPage = 1;     // tab "2 industry": Coperate2
    // The split button's menu choices.
    static constexpr int kChoiceFlow = 33532;
    static constexpr int kChoiceOptimize = 33533;

    explicit Coperate(CMainFrame* frame);

    // Builds the tabs and pages, selects the start tab, then shows the current page.
    void OnInitialUpdate();
    void ShowCurrentPage() override;
    // The split button: a menu choice (kChoiceFlow, kChoiceOptimize) sets the mode first; 0
    // runs the present mode.
    void OnExeFlow(int choice);

    QPushButton* button(int id) const;
    QToolButton* split() const { return m_split; }
    QAction* split_action(int choice) const;

    int m_split_mode = 0;  // 0 runs the main flow, 1 optimises

protected:
    void resizeEvent(QResizeEvent* ev) override;

private:
    void place();
    void caption_split();

    std::vector<QPushButton*> m_buttons;
    QToolButton* m_split = nullptr;
    QMenu* m_split_menu = nullptr;
    QAction* m_choice_flow = nullptr;
    QAction* m_choice_optimize = nullptr;
};

// The side panel's Sorting page: stepping the selection through the cutting order, selecting
// the first pieces by a number, the click-sort and manual-nesting modes and the order commands.
#pragma once

#include <map>

#include "app/ui/side_page.h"

class Cedit4 : public SidePage {
    Q_OBJECT
public:
    explicit Cedit4(CMainFrame* frame);
    void UpdateCaptions() override;

    int m_seq = 0;
    double m_gap = 0;
    QLineEdit* m_seq_edit = nullptr;  // 1155
    QLineEdit* m_gap_edit = nullptr;  // 1417
    std::map<int, QPushButton*> m_buttons;  // by template id

protected:
    void UpdateControls() override;

private:
    // "<<", ">>" and their "1 -- M" forms: one piece before or after, mode 1 keeping all before.
    void step(bool next, int mode);
    std::string sequence_typed();
    std::string gap_typed();
};

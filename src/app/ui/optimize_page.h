// The side panel's Optimize page: whole-drawing optimisations and two execute buttons, each
// running the canned operation or chain chosen in its list.
#pragma once

#include <map>

#include "app/ui/side_page.h"

class Cedit2 : public SidePage {
    Q_OBJECT
public:
    explicit Cedit2(CMainFrame* frame);
    void UpdateCaptions() override;

    // Runs the execute entry of this value; values without an entry run nothing.
    void RunExecute(int value);
    // The notches-to-I button: T, U and V notches to I, asked first when prompts are on.
    void NotchesToI();

    int m_execute1 = 0, m_execute2 = 0;
    QComboBox* m_list1 = nullptr;
    QComboBox* m_list2 = nullptr;
    // Buttons by their template id.
    std::map<int, QPushButton*> m_buttons;

protected:
    void UpdateControls() override;

private:
    void choose(int which, int index);
    void notch_chain(bool t_notches);
};

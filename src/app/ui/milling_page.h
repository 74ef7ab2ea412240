// The side panel's Milling page: the milling-cutter tools, each its menu command.
#pragma once

#include <map>

#include "app/ui/side_page.h"

class Cedit3 : public SidePage {
    Q_OBJECT
public:
    explicit Cedit3(CMainFrame* frame);
    void UpdateCaptions() override;

    std::map<int, QPushButton*> m_buttons;  // by template id
};

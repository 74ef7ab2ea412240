// The add-operation dialog's members and commands without a window: composing main-flow rows
// from the catalogue, clearing the main flow, and copying it to and from the nine sub flows.
// The Qt dialog (flows/ui/add_op_form.h) only moves these members to and from its controls.
#pragma once

#include <string>
#include <vector>

#include "flows/op_catalogue.h"

namespace vorn {

// The flow list page as the dialog reaches it through the main window; nullptr where the
// window has no flow page.
class FlowListPage {
public:
    virtual ~FlowListPage() = default;
    virtual void RefreshList() = 0;
    virtual void ScrollToLast() = 0;
    // Replaces the code and value of the row that was selected when the dialog opened; 1 after
    // "please select one row" when there is none (any refill forgets it).
    virtual int ReplaceRow(int code, double value) = 0;
};

// A parameter text as a row stores it: the number it starts with, 0 when it starts with none
// ("abc") or reads as no finite number.
double typed_param(const std::string& text);

}  // namespace vorn

class Caddop {
public:
    int m_start_row = -1;  // the page's selected row when it opened the dialog
    int m_entry = 0;       // index in the operation list
    int m_category = 0;    // 0 to 6
    std::string m_param;
    int m_sub_flow = 0;  // 0 "null", 1 to 9
    std::string m_name;
    std::vector<vorn::op_list_entry> m_ops;  // the operation list of the category

    int code() const { return m_entry + 1000 * m_category + 1001; }
    // The row value of the chosen code: the parameter text for 4001 to 4999, else 0.
    double value() const;
    // "" when one more row from the members may be appended, else why not in the current
    // language: the 150-row limit, or a code the catalogue does not have (a list left without
    // a choice by a foreign flow file's row).
    std::string check() const;

    std::vector<std::string> category_list() const;
    std::vector<std::string> sub_flow_list() const;

    // Opening: a selected 4001-4999 row chooses its parameter; the lists are filled.
    void OnInitDialog();
    int FillOperationList();
    // The handlers run after the controls were copied into the members.
    void OnCategoryChanged();
    void OnOperationChanged();
    void OnSubFlowChanged();
    // "add": one row at the end of the main flow, saved; 1 when refused after its message.
    int OnAdd(vorn::FlowListPage* page);
    int OnReplace(vorn::FlowListPage* page);
    void OnClear(vorn::FlowListPage* page);
    int OnReadSubFlow(vorn::FlowListPage* page);
    int OnSaveSubFlow();
};

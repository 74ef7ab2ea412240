// The add-operation dialog's window: two lists for category and operation, the parameter and
// sub-flow name edits, the sub-flow list and seven buttons over the members of Caddop.
#pragma once

#include <QDialog>

#include "commands/add_op.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class AddOpForm : public QDialog {
    Q_OBJECT
public:
    // page: the flow page the buttons refill and replace in, or nullptr when there is none.
    AddOpForm(Caddop& d, vorn::FlowListPage* page, QWidget* parent = nullptr);

    QComboBox *m_category, *m_operation, *m_sub_flow;
    QLineEdit *m_param, *m_name;
    QPushButton *m_add, *m_ok, *m_exit, *m_replace, *m_clear, *m_read_sub, *m_save_sub;

    void accept() override;

private:
    void to_members();
    void to_controls();
    Caddop& m_d;
    vorn::FlowListPage* m_page;
};

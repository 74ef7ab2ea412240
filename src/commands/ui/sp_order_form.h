// The SP order dialog: the pens in cutting order, one "SP n" line each, and the five buttons
// that move the selected line or restore 1, 2, ... on a copy written back on OK.
#pragma once

#include <QDialog>

#include "platform/operator.h"

class QListWidget;
class QPushButton;

class SpOrderForm : public QDialog {
    Q_OBJECT
public:
    explicit SpOrderForm(vorn::SpOrderDialog& d, QWidget* parent = nullptr);
    QListWidget* list = nullptr;
    QPushButton *up = nullptr, *down = nullptr, *top = nullptr, *bottom = nullptr, *reset = nullptr;
    void accept() override;

private:
    void act(void (vorn::SpOrderDialog::*move)());
    void refill();
    vorn::SpOrderDialog& m_d;
    vorn::SpOrderDialog m_edit;
};

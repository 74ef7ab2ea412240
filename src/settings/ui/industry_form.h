// The industry selection form: the box against opening by itself, the industry and accuracy
// lists, the menu-bar, toolbar, machine-window and split-layout boxes. Picking an industry sets
// the layout boxes it goes with at once.
#pragma once

#include <QDialog>

#include "settings/industry_sel.h"

class QCheckBox;
class QComboBox;
class QLabel;

class IndustryForm : public QDialog {
    Q_OBJECT
public:
    explicit IndustryForm(Cindustrysel& d, QWidget* parent = nullptr);
    QCheckBox *no_auto = nullptr, *menu = nullptr, *toolbar1 = nullptr, *toolbar2 = nullptr,
              *machine_window = nullptr, *vertical = nullptr;
    QLabel* line = nullptr;
    QComboBox *industry = nullptr, *accuracy = nullptr;
    Cindustrysel current() const;
    void accept() override;

private:
    void show_boxes(const Cindustrysel& v);
    Cindustrysel& m_d;
};

// The milling frame's margins around a drawn box: left, right, top and bottom of it and the
// two right corners; no captions. OK keeps the form open on a value outside 0 to 500.
#pragma once

#include <QDialog>

class CframeDlg;
class QLineEdit;

class FrameForm : public QDialog {
    Q_OBJECT
public:
    explicit FrameForm(CframeDlg& d, QWidget* parent = nullptr);
    // left, bottom, right, top, lower right corner, upper right corner
    QLineEdit* fields[6] = {};
    void accept() override;

private:
    CframeDlg& m_d;
};

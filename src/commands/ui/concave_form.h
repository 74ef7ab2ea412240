// The concave template's form: a picture of the template (crosswise or lengthwise, our own
// line drawing) on the left; open and save buttons, the crosswise box and every field on the
// right. It edits the dialog's members in place; the buttons read and write ".ccv" files.
#pragma once

#include <QDialog>
#include <QWidget>
#include <vector>

class CconcaveDlg;
class QCheckBox;
class QLineEdit;
class QPushButton;

class ConcavePicture : public QWidget {
    Q_OBJECT
public:
    explicit ConcavePicture(QWidget* parent = nullptr);
    bool crosswise = true;

protected:
    void paintEvent(QPaintEvent*) override;
};

class ConcaveForm : public QDialog {
    Q_OBJECT
public:
    explicit ConcaveForm(CconcaveDlg& d, QWidget* parent = nullptr);
    struct Field {
        double* member;
        bool ranged;
        QLineEdit* edit;
    };
    std::vector<Field> fields;
    QCheckBox *horizontal = nullptr, *slot_round = nullptr, *hole_round = nullptr;
    QPushButton *open = nullptr, *save = nullptr;
    ConcavePicture* picture = nullptr;
    QLineEdit* field(const char* name) const;  // by object name: "d", "r2", "st1", ...
    void show_members();
    // Controls into the members in order; the first refused value stops it, reported when
    // `report`, with the focus on its field. false when one was refused.
    bool take_controls(bool report);
    void accept() override;

private:
    CconcaveDlg& m_d;
};

// The right-hand panel's machine page: jogging while a button is held, one-step moves, and the
// machine commands (repeat, cancel, pause, set zero, to zero and the rest) to head 1.
#pragma once

#include <string>
#include <vector>

#include "app/ui/side_page.h"

class HoldJog;
class QComboBox;
class QLineEdit;

// Waits between the page's timed sends; tests may shorten them.
struct OperateTiming {
    int second_device_ms = 20;  // head 1's doubled command, then the second controller's
    int zero_gap_ms = 30;       // before each of set zero's two "cmd(1057)"
};
extern OperateTiming g_operate_timing;

class Coperate1 : public SidePage {
    Q_OBJECT
public:
    explicit Coperate1(CMainFrame* frame);
    ~Coperate1() override;

    void UpdateCaptions() override;
    void UpdateControls() override;

    // The commands of the page's buttons.
    void OnRepeat();
    void OnCancel();
    void OnPause();
    void OnSetZero();
    void OnToZero();

    double m_jog_speed = 500.0;  // jog speed; commands send it x 100
    int m_orient = 0;            // copy of machine_orientation
    int m_head = 0;              // the head index the page's commands go to

    QPushButton* button(int id) const;
    HoldJog* jog(int id) const;
    QLineEdit* speed_edit() const { return m_speed; }
    QComboBox* orientation() const { return m_orient_list; }

private:
    struct Control {
        int id;
        QPushButton* button;
        HoldJog* jog;  // the eight hold-to-jog buttons only
    };
    QPushButton* add(int id, int x, int y, int cx, int cy);
    void add_command(int id, int x, int y, int cx, int cy, void (Coperate1::*handler)());
    void add_jog(int id, int x, int y, int cx, int cy);
    void send(const std::string& text, int head);
    void after_command();

    std::vector<Control> m_controls;
    QLineEdit* m_speed = nullptr;
    QComboBox* m_orient_list = nullptr;
};

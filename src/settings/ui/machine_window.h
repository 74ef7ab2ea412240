// The machine operation window below the view in the horizontal layout with the machine
// window: jog, step, start, pause and cancel of up to four heads, zero, the free command and the
// send buttons. This file builds the window, its captions, jogging, steps, the orientation list
// and the jog speed; the command buttons' actions are in machine_window_cmds.cpp.
#pragma once

#include <vector>

#include "commands/mouse_dispatch.h"
#include "ui/machine_panel.h"

class CvornDoc;
class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace widgets {
class WindowFrame;
}

class Cmachine : public widgets::MachinePanel {
    Q_OBJECT
public:
    explicit Cmachine(widgets::WindowFrame* frame);
    ~Cmachine() override;

    // Captions and enabling; run at creation, after an orientation change and by the options
    // dialog when the language or the move step changed. Returns 0.
    int UpdateCaptions() override;
    void OnInitialUpdate() override;

    // ---- command buttons (machine_window_cmds.cpp) ----
    void OnOnePageContinue() override;  // "conti one"; also timer 1, the right-hand panel and the log page
    void OnRepeat1();
    void OnRepeat2();
    void OnRepeat12();
    void OnRepeat3();
    void OnRepeat4();
    void OnPause1();
    void OnPause2();
    void OnPause12();
    void OnPause3();
    void OnPause4();
    void OnCancel1();
    void OnCancel2();
    void OnCancel12();
    void OnCancel3();
    void OnCancel4();
    void OnSetZero();  // also Ctrl+'.' in the view
    void OnToRange();  // trace the job's frame
    void OnCmd();      // the free command with m_cmd_number
    void OnCmd30();
    void OnCmd34();
    void OnAbsorb();
    void OnOrigin();
    void OnToZero();
    void OnToLaser();
    void OnFastSlow();  // also Ctrl+'/' in the view
    void OnClamp();
    void OnRoll();
    void OnContiRepeat();  // "conti2": repeat for ever
    void OnSend1();
    void OnSend2();
    void OnSend12();
    void OnSend3();
    void OnSend4();
    // ---- end command buttons ----

    // ---- jogging, steps, head, orientation and speed (machine_window.cpp) ----
    // Step button at position p (StepButton order: [X+], [X-], [Y+], [Y-] when horizontal).
    void OnStep(int p);
    void OnHead(int k);
    void OnOrientation(int item);
    // What the view's keyboard jog uses: this window's speed and head, set zero and fast/slow.
    const vorn::JogLink& jog_link() override;

    // Control by its English caption ("1 repeat", "head 3", "X+" position names "jog X+").
    QAbstractButton* control(const char* name) const;
    QPushButton* jog_button(int position) const { return m_jog[position]; }
    QPushButton* step_button(int position) const { return m_step[position]; }
    QComboBox* orientation_list() const { return m_orient_list; }
    QLineEdit* jog_speed_edit() const { return m_speed_edit; }
    QLineEdit* cmd_edit() const { return m_cmd_edit; }

    double m_jog_speed = 500.0;
    int m_head = 0;
    int m_orient = 0;
    int m_cmd_number = 0;

    // The table of command buttons: English and Chinese captions and the handler.
    struct CommandButton {
        const char* en;
        const char* zh;  // nullptr: the caption stays in every language
        void (Cmachine::*handler)();
    };
    static const std::vector<CommandButton>& command_buttons();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void focusInEvent(QFocusEvent* ev) override;
    void mousePressEvent(QMouseEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void keyReleaseEvent(QKeyEvent* ev) override;

private:
    void build();
    void after_command(bool repaint);
    CvornDoc& doc() const;
    void forward_key(QKeyEvent* ev);
    bool typing_in_edit() const;

    widgets::WindowFrame* m_frame;
    std::vector<QPushButton*> m_buttons;  // in the order of command_buttons()
    QPushButton* m_jog[8] = {};
    QPushButton* m_step[4] = {};
    QRadioButton* m_heads[4] = {};
    QComboBox* m_orient_list = nullptr;
    QLineEdit* m_speed_edit = nullptr;
    QLineEdit* m_cmd_edit = nullptr;
    vorn::JogLink m_link;
    int m_jog_head = 0;
};

// The machine page's controls and commands. Its commands are texts of the machine protocol
// sent to head 1 without waiting for an answer; the view takes the focus after each.
#include "app/ui/machine_page.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "ui/hold_jog.h"
#include "app/ui/main_frame.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "machine/commands.h"
#include "machine/my_eth.h"
#include "platform/message.h"
#include "platform/number_text.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "commands/machine_ops.h"

OperateTiming g_operate_timing;

namespace {

constexpr double kMaxJogSpeed = 9999.0;

struct Caption {
    int id;
    const char* zh;
    const char* en;  // language 2, and the key of language 3
};
const Caption kCaptions[] = {
    {1494, "重复/加工", "repeat"}, {1053, "取消", "cancel"},      {1119, "暂停", "pause"},
    {1052, "单页连版", "conti one"}, {1054, "定零点", "set zero"}, {1055, "走边框", "to range"},
    {1051, "吸风", "absorb"},       {1056, "到零点", "to zero"},   {1050, "快慢", "slow"},
    {1498, "拉料", "roll"},
};

struct Jog {
    int id;
    JogButton button;  // the button's place, as the horizontal machine names it
};
const Jog kJogs[] = {
    {1039, JogButton::x_plus}, {1497, JogButton::x_minus}, {1040, JogButton::y_plus}, {1041, JogButton::y_minus},
    {1045, JogButton::z_plus}, {1043, JogButton::z_minus}, {1044, JogButton::w_plus}, {1042, JogButton::w_minus},
};

struct StepKey {
    int id;
    StepButton button;
};
const StepKey kStepKeys[] = {
    {1049, StepButton::x_plus}, {1048, StepButton::x_minus}, {1046, StepButton::y_plus}, {1047, StepButton::y_minus}};

// The second controller takes commands when it is connected and has not been given up.
bool second_device_linked() {
    const CMyEth& eth = theMyEth();
    return eth.m_connected && !eth.m_given_up;
}

}  // namespace

Coperate1::Coperate1(CMainFrame* frame) : SidePage(frame, "Coperate1", QColor(40, 140, 100)) {
    setFocusPolicy(Qt::ClickFocus);
    // Commands in three columns, then the speed and the orientation, then the jog cross with
    // Z and W beside it, and the one-step row.
    add_command(1494, 4, 4, 76, 18, &Coperate1::OnRepeat);
    add_command(1053, 84, 4, 76, 18, &Coperate1::OnCancel);
    add_command(1119, 164, 4, 76, 18, &Coperate1::OnPause);
    add_command(1052, 4, 24, 76, 18, nullptr);
    add_command(1054, 84, 24, 76, 18, &Coperate1::OnSetZero);
    add_command(1055, 164, 24, 76, 18, nullptr);
    add_command(1051, 4, 44, 76, 18, nullptr);
    add_command(1056, 84, 44, 76, 18, &Coperate1::OnToZero);
    add_command(1050, 164, 44, 76, 18, nullptr);
    add_command(1498, 4, 64, 76, 18, nullptr);
    m_speed = edit(84, 65, 76, 16);
    m_speed->setObjectName("edit1495");
    m_orient_list = list(164, 65, 76, 40);
    m_orient_list->setObjectName("combo1496");
    add_jog(1040, 44, 90, 36, 22);
    add_jog(1497, 4, 114, 36, 22);
    add_jog(1039, 84, 114, 36, 22);
    add_jog(1041, 44, 138, 36, 22);
    add_jog(1045, 140, 90, 36, 22);
    add_jog(1043, 140, 138, 36, 22);
    add_jog(1044, 188, 90, 36, 22);
    add_jog(1042, 188, 138, 36, 22);
    for (int i = 0; i < 4; ++i) {
        const StepKey s = kStepKeys[i];
        QPushButton* b = add(s.id, 4 + 60 * i, 168, 56, 18);
        connect(b, &QPushButton::clicked, this, [this, s] {
            send(machine_cmd(step_code(s.button, theEngine.m_machine_orientation)), m_head);
            after_command();
        });
    }
    // Only the operator's typing is read back: the text the page writes raises nothing.
    watch_jog_speed(m_speed, kMaxJogSpeed, &m_jog_speed);
    connect(m_orient_list, &QComboBox::activated, this, [this](int index) {
        Cengine& e = eng();
        m_orient = index;
        e.m_machine_orientation = index;
        e.save_params(0);
        UpdateCaptions();
    });
    m_orient = eng().m_machine_orientation;
    UpdateCaptions();
}

Coperate1::~Coperate1() {
    // A page closed under the operator's finger stops the head while the page is still whole.
    for (const Control& c : m_controls)
        if (c.jog) c.jog->finish();
}

QPushButton* Coperate1::add(int id, int x, int y, int cx, int cy) {
    auto* b = new QPushButton(this);
    b->setObjectName(QString("button%1").arg(id));
    b->setFocusPolicy(Qt::TabFocus);
    place(b, x, y, cx, cy);
    m_controls.push_back({id, b, nullptr});
    return b;
}

void Coperate1::add_command(int id, int x, int y, int cx, int cy, void (Coperate1::*handler)()) {
    QPushButton* b = add(id, x, y, cx, cy);
    connect(b, &QPushButton::clicked, this, [this, id, handler] {
        if (handler) {
            (this->*handler)();
        } else {
            switch (id) {
            case 1052: doc().OnOnePageContinue(); break;
            case 1055: send(machine_cmd(kCmdFrame), m_head); break;
            case 1051: send(machine_cmd(kCmdSuction), m_head); break;
            case 1050: send(machine_cmd(kCmdFastSlow), m_head); break;
            case 1498: send(machine_cmd(kCmdPull), m_head); break;
            default: break;
            }
        }
        after_command();
    });
}

void Coperate1::add_jog(int id, int x, int y, int cx, int cy) {
    QPushButton* b = add(id, x, y, cx, cy);
    JogButton which = JogButton::x_plus;
    for (const Jog& j : kJogs)
        if (j.id == id) which = j.button;
    // The view may go before the page when the window closes mid-jog.
    QPointer<QWidget> view(m_frame->drawing_view());
    auto start = [this, which, view] {
        send(jog_command(which, m_jog_speed, m_orient), m_head);
        if (view) view->update();
    };
    auto stop = [this, view] {
        send(machine_cmd(kCmdJogStop), m_head);
        if (view) view->update();
    };
    m_controls.back().jog = new HoldJog(b, this, start, stop);
    // The release hands the keys back to the drawing, as every other command does.
    connect(b, &QPushButton::released, this, [this] { focus_view(); });
}

QPushButton* Coperate1::button(int id) const {
    for (const Control& c : m_controls)
        if (c.id == id) return c.button;
    return nullptr;
}

HoldJog* Coperate1::jog(int id) const {
    for (const Control& c : m_controls)
        if (c.id == id) return c.jog;
    return nullptr;
}

void Coperate1::send(const std::string& text, int head) { eng().send_machine_text(text, head); }

void Coperate1::after_command() {
    focus_view();
    update_views();
}

void Coperate1::UpdateCaptions() {
    const Cengine& e = eng();
    for (const Caption& c : kCaptions)
        if (QPushButton* b = button(c.id)) b->setText(caption(c.en, c.zh));
    const int orient = e.m_machine_orientation;
    for (const Jog& j : kJogs) button(j.id)->setText(jog_label(jog_code(j.button, orient)));
    for (const StepKey& s : kStepKeys) button(s.id)->setText(step_label(step_code(s.button, orient)));
    m_orient_list->clear();
    m_orient_list->addItem(e.m_language < 2 ? "横向" : "horizontal");
    m_orient_list->addItem(e.m_language < 2 ? "竖向" : "vertical");
    m_orient_list->setCurrentIndex(orient == 1 ? 1 : 0);
    // An edit lays its text out at once, which loads the fonts: the speed goes in when the page
    // is first shown, never in a hidden run.
    if (m_speed->text().isEmpty() && isVisible()) m_speed->setText(QString::fromStdString(vorn::shortest_number(m_jog_speed)));
}

void Coperate1::UpdateControls() {
    m_speed->setText(QString::fromStdString(vorn::shortest_number(m_jog_speed)));
    m_orient = eng().m_machine_orientation;
    m_orient_list->setCurrentIndex(m_orient == 1 ? 1 : 0);
}

void Coperate1::OnRepeat() { eng().send_machine_twice(machine_cmd(kCmdStart), m_head); }

void Coperate1::OnCancel() {
    eng().send_machine_twice(machine_cmd(kCmdCancel), m_head);
    if (second_device_linked()) {
        vorn::sleep_ms(g_operate_timing.second_device_ms);
        eth_cancel();
    }
}

void Coperate1::OnPause() {
    // A labelling job between its steps would go on with the next label.
    Cengine& e = eng();
    e.m_label_busy = 0;
    e.mfunc_step = 0;
    e.send_machine_twice(machine_cmd(kCmdPause), m_head);
    if (second_device_linked()) {
        vorn::sleep_ms(g_operate_timing.second_device_ms);
        eth_pause();
    }
}

void Coperate1::OnToZero() {
    Cengine& e = eng();
    if (e.m_beams <= 1) {
        send(machine_cmd(kCmdToZero), m_head);
        return;
    }
    double x = 0, y = 0;
    {
        std::lock_guard<std::mutex> lock(e.m_lock_b);
        x = e.m_head_status[0].offset2[0];
        y = e.m_head_status[0].offset2[1];
    }
    send(machine_cmd_mm(kCmdGoTo, {x + e.m_origin_x, y + e.m_origin_y}), m_head);
}

void Coperate1::OnSetZero() {
    Cengine& e = eng();
    if (e.m_beams != 2 && e.m_beams != 3) {
        send(machine_cmd(kCmdSetZero), m_head);
        return;
    }
    if (e.m_conti_cutting) {
        e.message("Continuous cutting runs: zero cannot be set", "单页连版过程中,不能定零点");
        return;
    }
    for (int head = 1; head <= 2; ++head) {
        int paused = 0;
        {
            std::lock_guard<std::mutex> lock(e.m_lock_b);
            paused = e.m_head_status[head - 1].paused();
        }
        if (e.m_head_busy[head] || paused) {
            e.message(vorn::c_format("Beam %d is cutting or paused: zero cannot be set", head).c_str(),
                      vorn::c_format("横梁 %d 正在加工或暂停,不能定零点", head).c_str());
            return;
        }
    }
    take_beam_zero(e, g_operate_timing.zero_gap_ms);
}

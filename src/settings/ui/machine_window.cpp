// The machine window's controls: their rows in the bottom pane, captions and enabling by the
// head layout, the jog and step buttons labelled by the machine's orientation, the head
// choice, the orientation list and the jog speed. Keys typed outside its edits act on the view.
#include "settings/ui/machine_window.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "engine/engine.h"
#include "machine/commands.h"
#include "platform/number_text.h"
#include "platform/text.h"
#include "ui/hold_jog.h"
#include "ui/panel_page.h"
#include "ui/window_frame.h"

namespace {

const QColor kBackground(160, 160, 190);

// Places in the grid: row, column. The jog cross holds the speed in its middle, the step cross
// the orientation list; the heads' columns hold their repeat, pause, cancel and send buttons.
struct Cell {
    int row, col;
};
// Indexed by the JogButton value. The first four lie right, left, above and below the speed edit
// at (1, 1); the last four fill rows 3 and 4 of columns 0 and 1.
constexpr Cell kJogCells[8] = {{1, 2}, {1, 0}, {0, 1}, {2, 1}, {3, 0}, {3, 1}, {4, 0}, {4, 1}};
// Indexed by the StepButton value, in the same right, left, above, below order around (1, 4).
constexpr Cell kStepCells[4] = {{1, 5}, {1, 3}, {0, 4}, {2, 4}};
constexpr Cell kHeadCells[4] = {{3, 3}, {3, 4}, {4, 3}, {4, 4}};
constexpr Cell kSpeedCell = {1, 1}, kOrientCell = {1, 4}, kCmdEditCell = {3, 12};
constexpr int kRows = 5;
constexpr double kMaxJogSpeed = 10000.0;

}  // namespace

// The English text is also the button's object name, by which control finds it, so it must stay
// unique and match the names used in UpdateCaptions. The order decides the grid places, and a null
// Chinese text means the English one is shown in every language.
const std::vector<Cmachine::CommandButton>& Cmachine::command_buttons() {
    static const std::vector<CommandButton> table = {
        {"1 repeat", "1 重复/加工", &Cmachine::OnRepeat1},
        {"1 pause", "1 暂停", &Cmachine::OnPause1},
        {"1 cancel", "1 取消", &Cmachine::OnCancel1},
        {"send1", "发送1", &Cmachine::OnSend1},
        {"origin", "回原点", &Cmachine::OnOrigin},
        {"2 repeat", "2 重复/加工", &Cmachine::OnRepeat2},
        {"2 pause", "2 暂停", &Cmachine::OnPause2},
        {"2 cancel", "2 取消", &Cmachine::OnCancel2},
        {"send2", "发送2", &Cmachine::OnSend2},
        {"to zero", "到零点", &Cmachine::OnToZero},
        {"12repeat", "12重复/加工", &Cmachine::OnRepeat12},
        {"12pause", "12暂停", &Cmachine::OnPause12},
        {"12cancel", "12取消", &Cmachine::OnCancel12},
        {"send12", "发送12", &Cmachine::OnSend12},
        {"to laser", "到定位点", &Cmachine::OnToLaser},
        {"3 repeat", "3 重复/加工", &Cmachine::OnRepeat3},
        {"3 pause", "3 暂停", &Cmachine::OnPause3},
        {"3 cancel", "3 取消", &Cmachine::OnCancel3},
        {"send3", "发送3", &Cmachine::OnSend3},
        {"to range", "走边框", &Cmachine::OnToRange},
        {"4 repeat", "4 重复/加工", &Cmachine::OnRepeat4},
        {"4 pause", "4 暂停", &Cmachine::OnPause4},
        {"4 cancel", "4 取消", &Cmachine::OnCancel4},
        {"send4", "发送4", &Cmachine::OnSend4},
        {"set zero", "定零点", &Cmachine::OnSetZero},
        {"absorb", "吸风", &Cmachine::OnAbsorb},
        {"clamp", "夹子", &Cmachine::OnClamp},
        {"roll", "拉料", &Cmachine::OnRoll},
        {"slow", "快慢", &Cmachine::OnFastSlow},
        {"conti2", "一直重复", &Cmachine::OnContiRepeat},
        {"conti one", "单页连版", &Cmachine::OnOnePageContinue},
        {"cmd30", nullptr, &Cmachine::OnCmd30},
        {"cmd34", nullptr, &Cmachine::OnCmd34},
        {"cmd", "cmd", &Cmachine::OnCmd},
    };
    return table;
}

// Creates the controls only. The edits' texts, the orientation items and the captions that depend
// on the engine come with OnInitialUpdate.
Cmachine::Cmachine(widgets::WindowFrame* frame) : m_frame(frame) {
    setObjectName("Cmachine");
    set_background(this, kBackground);
    setFocusPolicy(Qt::ClickFocus);
    build();
}

Cmachine::~Cmachine() = default;

CvornDoc& Cmachine::doc() const { return m_frame->document(); }

void Cmachine::build() {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 3, 4, 3);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    // The window never widens the main window beyond a small screen: its controls share the
    // pane the layout gives, narrower than their captions there.
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    setMinimumSize(1, 1);
    // Rows share the pane's height: the controls may be lower than the style would draw them,
    // never higher than the pane.
    auto fit = [](QWidget* w) {
        w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        // At least 16 pixels, or the font height plus 4 if that is more: a height of 10 gives 16,
        // a height of 15 gives 19.
        w->setMinimumHeight(std::max(16, w->fontMetrics().height() + 4));
        return w;
    };
    auto push = [this, &fit](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        // Clicking a button leaves the keyboard focus where it was; the event filter passes on
        // keys that reach the button all the same.
        b->setFocusPolicy(Qt::NoFocus);
        b->installEventFilter(this);
        fit(b);
        return b;
    };
    for (int p = 0; p < 8; ++p) {
        // The object name is made for orientation 0 and stays fixed, while UpdateCaptions changes
        // the visible label. Lookups by name therefore do not depend on the orientation.
        m_jog[p] = push(vorn::c_format("jog %s", jog_label(jog_code(JogButton(p), 0))).c_str());
        grid->addWidget(m_jog[p], kJogCells[p].row, kJogCells[p].col);
        // The stop goes where the jog went, whatever head is chosen meanwhile.
        auto start = [this, p] {
            m_jog_head = m_head;
            // Speed and orientation are read when the jog starts, not when the button is built, so
            // later changes apply to the next jog.
            theEngine.send_machine_text(jog_command(JogButton(p), m_jog_speed, theEngine.m_machine_orientation), m_jog_head);
            m_frame->redraw();
        };
        auto stop = [this] { theEngine.send_machine_text(machine_cmd(kCmdJogStop), m_jog_head); };
        new HoldJog(m_jog[p], this, start, stop);
    }
    for (int p = 0; p < 4; ++p) {
        m_step[p] = push(vorn::c_format("step %s", step_label(step_code(StepButton(p), 0))).c_str());
        grid->addWidget(m_step[p], kStepCells[p].row, kStepCells[p].col);
        connect(m_step[p], &QPushButton::clicked, this, [this, p] { OnStep(p); });
    }
    for (int k = 0; k < 4; ++k) {
        const std::string name = vorn::c_format("head %d", k + 1);
        m_heads[k] = new QRadioButton(QString::fromStdString(name), this);
        m_heads[k]->setObjectName(QString::fromStdString(name));
        m_heads[k]->setFocusPolicy(Qt::NoFocus);
        m_heads[k]->installEventFilter(this);
        fit(m_heads[k]);
        grid->addWidget(m_heads[k], kHeadCells[k].row, kHeadCells[k].col);
        // clicked is not sent by setChecked, so UpdateCaptions can restore the mark without
        // calling OnHead.
        connect(m_heads[k], &QRadioButton::clicked, this, [this, k] { OnHead(k); });
    }
    m_heads[0]->setChecked(true);

    m_speed_edit = new QLineEdit(this);
    m_speed_edit->setObjectName("jog speed");
    m_speed_edit->setAlignment(Qt::AlignCenter);
    fit(m_speed_edit);
    grid->addWidget(m_speed_edit, kSpeedCell.row, kSpeedCell.col);
    // Receives the address of m_jog_speed, the same member that the jog buttons and jog_link read.
    watch_jog_speed(m_speed_edit, kMaxJogSpeed, &m_jog_speed);

    m_orient_list = new QComboBox(this);
    m_orient_list->setObjectName("orientation");
    fit(m_orient_list);
    grid->addWidget(m_orient_list, kOrientCell.row, kOrientCell.col);
    // Must be activated rather than currentIndexChanged: OnOrientation calls UpdateCaptions, which
    // clears and refills this list, and those changes would call the handler again.
    connect(m_orient_list, &QComboBox::activated, this, [this](int item) { OnOrientation(item); });

    m_cmd_edit = new QLineEdit(this);
    m_cmd_edit->setObjectName("cmd number");
    fit(m_cmd_edit);
    grid->addWidget(m_cmd_edit, kCmdEditCell.row, kCmdEditCell.col);

    // The command buttons fill the head columns top to bottom, then the machine columns; the
    // free command's edit stands above its button.
    const auto& table = command_buttons();
    int col = 6, row = 0;
    for (const CommandButton& c : table) {
        QPushButton* b = push(c.en);
        // Appended in table order, because UpdateCaptions pairs m_buttons[i] with table[i].
        m_buttons.push_back(b);
        // Skips the cell of the edit. The first 30 buttons fill columns 6 to 11; the next three
        // take rows 0 to 2 of column 12, row 3 is the edit's, and "cmd" lands in row 4. Adding or
        // removing an entry shifts this, so kCmdEditCell must be adjusted with the table.
        if (row == kCmdEditCell.row && col == kCmdEditCell.col) ++row;
        grid->addWidget(b, row, col);
        const auto handler = c.handler;
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        if (++row == kRows) row = 0, ++col;
    }
    // Stays disabled, since UpdateCaptions does not enable this name again.
    control("cmd34")->setEnabled(false);
    for (int c = 0; c < grid->columnCount(); ++c) grid->setColumnStretch(c, 1);
}

// Needed once after construction, to fill the edits from the members and set everything that
// depends on the engine.
void Cmachine::OnInitialUpdate() {
    m_speed_edit->setText(QString::fromStdString(vorn::shortest_number(m_jog_speed)));
    m_cmd_edit->setText(QString::number(m_cmd_number));
    UpdateCaptions();
}

// Finds command, jog, step and head buttons by object name. The edits and the orientation list are
// not QAbstractButtons, so their names give nullptr, as does an unknown name. UpdateCaptions uses
// the result untested, so its names must exist.
QAbstractButton* Cmachine::control(const char* name) const {
    return findChild<QAbstractButton*>(QString::fromUtf8(name));
}

// Brings enabling, labels and the orientation list in line with theEngine. It has to run again
// after the beam count, language or orientation changes, because nothing here watches those
// values.
int Cmachine::UpdateCaptions() {
    const Cengine& e = theEngine;
    // Heads 3 and 4 need exactly 4 beams, the joint 1-2 buttons at least 2: with 3 beams the joint
    // buttons work and heads 3 and 4 stay disabled.
    const bool two = e.m_beams >= 2, four = e.m_beams == 4;
    for (const char* n : {"12repeat", "12cancel", "12pause", "send12"}) control(n)->setEnabled(two);
    for (const char* n : {"3 repeat", "4 repeat", "3 cancel", "4 cancel", "3 pause", "4 pause", "send3", "send4"})
        control(n)->setEnabled(four);
    m_heads[2]->setEnabled(four);
    m_heads[3]->setEnabled(four);

    const auto& table = command_buttons();
    for (size_t i = 0; i < table.size(); ++i) {
        const CommandButton& c = table[i];
        m_buttons[i]->setText(QString::fromStdString(c.zh ? e.lang_button_caption(c.en, c.zh) : c.en));
    }
    const int o = e.m_machine_orientation;
    for (int p = 0; p < 8; ++p) m_jog[p]->setText(jog_label(jog_code(JogButton(p), o)));
    for (int p = 0; p < 4; ++p) m_step[p]->setText(step_label(step_code(StepButton(p), o)));

    const bool zh = e.m_language < 2;
    // Rebuilt rather than renamed, which loses the selection, so the index is set again below.
    m_orient_list->clear();
    m_orient_list->addItem(zh ? "横向" : "horizontal");
    m_orient_list->addItem(zh ? "竖向" : "vertical");
    m_orient = o;
    // Any orientation other than 1 is shown as the first item.
    m_orient_list->setCurrentIndex(o == 1 ? 1 : 0);
    m_heads[m_head]->setChecked(true);
    return 0;
}

// Takes the code from the same step_code call that labels the button, so the command matches the
// label as long as UpdateCaptions has run since the last orientation change.
void Cmachine::OnStep(int p) {
    const std::string cmd = machine_cmd(step_code(StepButton(p), theEngine.m_machine_orientation));
    theEngine.send_machine_text(cmd, m_head);
    after_command(true);
}

void Cmachine::OnHead(int k) {
    // Other numbers are ignored, which keeps m_head a valid index into m_heads.
    if (k >= 0 && k < 4) m_head = k;
}

void Cmachine::OnOrientation(int item) {
    Cengine& e = theEngine;
    m_orient = item == 1 ? 1 : 0;
    // Stored in the engine before UpdateCaptions, which reads the orientation from there to
    // relabel the jog and step buttons.
    e.m_machine_orientation = m_orient;
    e.save_params(0);
    UpdateCaptions();
}

// Refreshes and returns one shared member, so speed and head are those of the latest call; ask
// again after either changes. The two callbacks capture this window and must not be called once it
// is gone.
const vorn::JogLink& Cmachine::jog_link() {
    m_link.speed = m_jog_speed;
    m_link.head = m_head;
    m_link.set_zero = [this] { OnSetZero(); };
    m_link.fast_slow = [this] { OnFastSlow(); };
    return m_link;
}

// Gives the keyboard back to the view, so that keys typed after a command go to the drawing.
void Cmachine::after_command(bool repaint) {
    m_frame->focus_view();
    if (repaint) m_frame->redraw();
}

// ---- keys and focus ----

void Cmachine::forward_key(QKeyEvent* ev) {
    // Without a drawing view the key is dropped.
    if (!m_frame->drawing_view()) return;
    // A copy is sent because the original is still being delivered to this window. sendEvent
    // returns only after the view has handled it, so a local object is enough.
    QKeyEvent copy(ev->type(), ev->key(), ev->modifiers(), ev->text(), ev->isAutoRepeat(), ev->count());
    QCoreApplication::sendEvent(m_frame->drawing_view(), &copy);
}

bool Cmachine::eventFilter(QObject* obj, QEvent* ev) {
    // Buttons would take Space, Return and the arrows for themselves: keys on them are the view's.
    if (ev->type() == QEvent::KeyPress || ev->type() == QEvent::KeyRelease) {
        forward_key(static_cast<QKeyEvent*>(ev));
        return true;
    }
    // Everything but keys, such as mouse presses and painting, takes the normal route.
    return MachinePanel::eventFilter(obj, ev);
}

// False when the window itself has the focus, so that its keys go to the view.
bool Cmachine::typing_in_edit() const {
    QWidget* f = QApplication::focusWidget();
    return f && f != this && isAncestorOf(f) && (f->inherits("QLineEdit") || f->inherits("QComboBox"));
}

// A key an edit or the list leaves unused stays with it; any other goes to the view.
void Cmachine::keyPressEvent(QKeyEvent* ev) {
    // Accepting stops Qt from passing the key further up to the parent widgets.
    if (typing_in_edit()) ev->accept();
    else forward_key(ev);
}

void Cmachine::keyReleaseEvent(QKeyEvent* ev) {
    if (typing_in_edit()) ev->accept();
    else forward_key(ev);
}

void Cmachine::focusInEvent(QFocusEvent* ev) {
    QWidget::focusInEvent(ev);
    m_frame->LayoutPanes();
}

// A click while the window already has the focus brings no focusInEvent, so the panes are laid out
// from here as well.
void Cmachine::mousePressEvent(QMouseEvent* ev) {
    QWidget::mousePressEvent(ev);
    m_frame->LayoutPanes();
}

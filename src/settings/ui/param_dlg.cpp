// The parameter dialog's controls and buttons over ParamSet (src/settings/param_set.*).
#include "settings/ui/param_dlg.h"
#include "ui/form_widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/save_file_dialog.h"
#include "engine/engine.h"
#include "ui/open_file_dialog.h"
#include "platform/text.h"

namespace {

using widgets::qs;

// Groups laid out in this many columns; the area scrolls when the screen is smaller.
constexpr int kGroupColumns = 4;

}  // namespace

// The controls are built from par_groups() and filed in m_lists or m_edits under their position,
// which is how fill_controls and take_controls match them to the record.
CparamDlg::CparamDlg(int board_id, int board_date, QWidget* parent)
    : QDialog(parent), m_board_id(board_id), m_board_date(board_date) {
    const int lang = theEngine.m_language;
    const bool en = lang > 1;
    setWindowTitle(en ? "machine param" : "机器参数");
    auto* outer = new QVBoxLayout(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    auto* body = new QWidget(m_scroll);
    auto* columns = new QHBoxLayout(body);
    QVBoxLayout* column[kGroupColumns];
    for (auto& c : column) {
        c = new QVBoxLayout;
        columns->addLayout(c);
    }
    // Groups go to the column with the fewest rows so far.
    int rows_in[kGroupColumns] = {};
    for (const ParGroup& g : par_groups()) {
        // A group weighs its rows plus 2, and a tie goes to the leftmost column. Groups of 5, 3, 8
        // and 4 rows load the columns with 7, 5, 10 and 6, so a fifth group goes to column 1.
        int* least = std::min_element(rows_in, rows_in + kGroupColumns);
        const int col = static_cast<int>(least - rows_in);
        *least += static_cast<int>(g.rows.size()) + 2;
        auto* box = new QGroupBox(en ? g.en : g.zh, body);
        auto* grid = new QGridLayout(box);
        const char* const* heads = en ? g.head_en : g.head_zh;
        bool any_head = false;
        for (int k = 0; k < 3; ++k) any_head |= *g.head_zh[k] != 0;
        int row = 0;
        if (any_head) {
            for (int k = 0; k < 3; ++k) {
                auto* head = new QLabel(heads[k], box);
                m_labels.push_back(head);
                grid->addWidget(head, 0, k + 1);
            }
            row = 1;
        }
        for (const ParRow& r : g.rows) {
            auto* label = new QLabel(en ? r.en : r.zh, box);
            m_labels.push_back(label);
            grid->addWidget(label, row, 0);
            for (int k = 0; k < 3; ++k) {
                const int pos = r.pos[k];
                // Position 0 leaves the cell empty. A positive one is a parameter, a negative one
                // a board value, so the sign is tested before par_kind is asked.
                if (pos == 0) continue;
                if (pos > 0 && par_kind(pos) == ParKind::list) {
                    auto* list = new QComboBox(box);
                    for (const std::string& item : par_list_items(pos, lang)) list->addItem(qs(item));
                    list->setObjectName(QString("par%1").arg(pos));
                    // A position may stand in one cell only: a second would replace this pointer,
                    // and the first control would no longer be filled or read.
                    m_lists[pos] = list;
                    grid->addWidget(list, row, k + 1);
                } else {
                    auto* edit = new QLineEdit(box);
                    edit->setObjectName(pos > 0 ? QString("par%1").arg(pos) : QString("board%1").arg(-pos));
                    edit->setReadOnly(par_read_only(pos));
                    edit->setMinimumWidth(70);
                    m_edits[pos] = edit;
                    grid->addWidget(edit, row, k + 1);
                }
            }
            ++row;
        }
        column[col]->addWidget(box);
    }
    for (auto& c : column) c->addStretch();
    m_scroll->setWidget(body);
    outer->addWidget(m_scroll);

    auto* buttons = new QHBoxLayout;
    auto add = [&](const char* en_text, const char* zh_text, void (CparamDlg::*slot)()) {
        auto* b = new QPushButton(en ? en_text : zh_text, this);
        // An auto-default button would be pressed by Enter in an edit, starting a file or machine
        // action while a value is being typed.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    m_read = add("read file", "read打开文件", &CparamDlg::OnReadFile);
    m_save = add("save param", "save保存参数", &CparamDlg::OnSaveParam);
    m_set_button = add("set to machine", "set电脑到机器", &CparamDlg::OnSetToMachine);
    m_get = add("get from machin", "get机器到电脑", &CparamDlg::OnGetFromMachine);
    m_reflash = add("reflash workrect", "更新幅面到配置选项", &CparamDlg::OnReflashWorkRect);
    m_exit = new QPushButton(en ? "exit" : "exit 关闭", this);
    m_exit->setAutoDefault(false);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_exit);
    outer->addLayout(buttons);

    fill_controls();
    // The whole set when the screen holds it; else the largest size it holds, scrolling.
    const QSize want = body->sizeHint() + QSize(60, 110);
    const QRect screen = (parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // On a free area of 1366 x 728 the window is at most 1326 x 668.
    resize(std::min(want.width(), screen.width() - 40), std::min(want.height(), screen.height() - 60));
}

// Overwrites anything typed since the last take_controls. Doubles get 15 significant digits, so
// 0.1 shows as 0.1, where 17 would show 0.10000000000000001.
void CparamDlg::fill_controls() {
    const MachineParams& p = m_set.m_params;
    for (auto& [pos, edit] : m_edits) {
        // The board's two values come from the constructor, not the record, and are tested first
        // because their positions are no index into ints or dbls.
        if (pos == kParBoardId) edit->setText(QString::number(m_board_id));
        else if (pos == kParBoardDate) edit->setText(QString::number(m_board_date));
        else if (par_is_double(pos)) edit->setText(qs(vorn::c_format("%.*g", 15, p.dbls[pos])));
        else edit->setText(QString::number(p.ints[pos]));
    }
    // An index with no item leaves the list showing no choice.
    for (auto& [pos, list] : m_lists) list->setCurrentIndex(p.ints[pos] >= 0 && p.ints[pos] < list->count() ? p.ints[pos] : -1);
}

// The fields are parsed into a copy that replaces the record in one step at the end, so a bad
// field late in the loop cannot leave it half updated.
bool CparamDlg::take_controls() {
    MachineParams p = m_set.m_params;
    // The map runs in ascending position, so of several bad fields the one with the lowest
    // position is reported, which need not be the topmost on screen.
    for (auto& [pos, edit] : m_edits) {
        if (par_read_only(pos)) continue;  // shown only; the record keeps its value
        const std::string text = edit->text().toStdString();
        bool ok = false;
        if (par_is_double(pos)) ok = vorn::parse_double(text, &p.dbls[pos]) && std::isfinite(p.dbls[pos]);
        else ok = vorn::parse_int(text, &p.ints[pos]);
        if (!ok) {
            std::string caption;
            for (const ParGroup& g : par_groups())
                for (const ParRow& r : g.rows)
                    if (std::find(r.pos, r.pos + 3, pos) != r.pos + 3) caption = theEngine.m_language > 1 ? r.en : r.zh;
            theEngine.message(("not a number: " + caption + " " + text).c_str(), ("不是数字: " + caption + " " + text).c_str());
            edit->setFocus();
            edit->selectAll();
            return false;
        }
    }
    // A record value of 7 in a list of 3 items shows no choice (-1) and stays 7 here instead of
    // becoming -1.
    for (auto& [pos, list] : m_lists)
        if (list->currentIndex() >= 0) p.ints[pos] = list->currentIndex();
    m_set.m_params = p;
    return true;
}

// The controls are not taken first: once a file is chosen, fill_controls replaces whatever was
// typed.
void CparamDlg::OnReadFile() {
    vorn::FileDialog d;
    d.open = true;
    d.filter = "par File (*.par)";
    if (run_file_dialog(this, d) != 1) return;
    m_set.ReadParFile(d.chosen[0]);
    fill_controls();
}

// A bad field stops this before a file name is asked for. If the file dialog is cancelled, the
// record still keeps the values just taken.
void CparamDlg::OnSaveParam() {
    if (!take_controls()) return;
    vorn::FileDialog d;
    d.open = false;
    d.filter = "par Files (*.par)";
    d.default_suffix = "par";
    if (run_save_dialog(this, d) != 1) return;
    m_set.WriteParFile(d.chosen[0]);
}

// SetToMachine works on the record, so the edits are taken first, and a refused field ends the
// action before it.
void CparamDlg::OnSetToMachine() {
    if (!take_controls()) return;
    m_set.SetToMachine();
}

void CparamDlg::OnGetFromMachine() {
    m_set.GetFromMachine();
    fill_controls();
}

// Taking the controls first makes a work size just typed count without a save.
void CparamDlg::OnReflashWorkRect() {
    if (!take_controls()) return;
    m_set.UpdateWorkArea();
}

// The Sorting page. The typed sequence and gap are taken only when the operator types them;
// a value outside its range is refused and the previous one stays.
#include "app/ui/sorting_page.h"

#include <QLineEdit>
#include <QPushButton>

#include "ui/typed_field.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/number_text.h"
#include "platform/text.h"

namespace {

struct Button {
    int id, x, y, w, h;
    const char* zh;
    const char* en;  // nullptr: the template's caption in every language
    void (CvornDoc::*handler)();
};

// The ids here and in kSeqSteps key the same m_buttons map, so they must differ across both
// tables: a repeated id would replace the earlier button's entry, and UpdateCaptions would then
// reach only the later one.
const Button kCommands[] = {
    {1069, 220, 1, 66, 20, "单击排序模式", "click sort", &CvornDoc::OnModeClickSort},
    {1070, 352, 1, 66, 21, "手工排料模式", "layout mode", &CvornDoc::OnModeLayout},
    {1060, 3, 25, 50, 21, "排到最前", "first", &CvornDoc::OnOrderFirst},
    {1061, 57, 25, 50, 21, "前移一位", "forward", &CvornDoc::OnOrderForward},
    {1062, 110, 25, 50, 21, "后移一位", "backward", &CvornDoc::OnOrderBackward},
    {1063, 164, 25, 50, 21, "排到最后", "last", &CvornDoc::OnOrderLast},
    {1064, 218, 25, 49, 21, "排到第几位", "set seq", &CvornDoc::OnOrderSetSequence},
};

struct SeqStep {
    int id, x, w;
    const char* caption;
    bool next;
    int mode;
};

// These captions are the same in every language, so the constructor sets them once and
// UpdateCaptions leaves these buttons alone.
const SeqStep kSeqSteps[] = {
    {1065, 42, 40, "<<", false, 0},
    {1066, 84, 40, ">>", true, 0},
    {1067, 128, 42, "1 -- M<<", false, 1},
    {1068, 172, 43, "1 -- M>>", true, 1},
};

constexpr int kMaxSeq = 50000;
constexpr double kMaxGap = 30;

}  // namespace

Cedit4::Cedit4(CMainFrame* frame) : SidePage(frame, "Cedit4", QColor(100, 100, 150)) {
    m_seq_edit = edit(4, 3, 34, 18);
    m_seq_edit->setObjectName("1155");
    // The handler's string is the reason for refusing the text; an empty one means the value was
    // taken.
    new TypedField(m_seq_edit, [this](const QString&) { return sequence_typed(); });
    for (const SeqStep& s : kSeqSteps) {
        QPushButton* b = button(s.x, 1, s.w, 21, [this, s] { step(s.next, s.mode); });
        b->setText(s.caption);
        b->setObjectName(QString::number(s.id));
        m_buttons[s.id] = b;
    }
    for (const Button& b : kCommands) {
        QPushButton* w = command_button(b.x, b.y, b.w, b.h, b.handler);
        w->setObjectName(QString::number(b.id));
        m_buttons[b.id] = w;
    }
    label(424, 6, 17, 10, "gap");
    m_gap_edit = edit(443, 4, 23, 15);
    m_gap_edit->setObjectName("1417");
    new TypedField(m_gap_edit, [this](const QString&) { return gap_typed(); });
    // Must come last: it looks up every kCommands id in m_buttons and writes to m_gap_edit, so a
    // button not yet entered would come back as a null pointer.
    UpdateCaptions();
}

void Cedit4::UpdateCaptions() {
    for (const Button& b : kCommands) m_buttons[b.id]->setText(caption(b.en, b.zh));
    // The engine's gap is read again here, so a value changed elsewhere replaces the page's copy.
    m_gap = eng().m_nest_gap;
    m_gap_edit->setText(QString::fromStdString(vorn::shortest_number(m_gap)));
}

void Cedit4::UpdateControls() {
    m_seq_edit->setText(QString::number(m_seq));
    m_gap_edit->setText(QString::fromStdString(vorn::shortest_number(m_gap)));
}

void Cedit4::step(bool next, int mode) {
    Cengine& e = eng();
    if (next) e.select_next_piece(mode);
    else e.select_prev_piece(mode);
    e.end_edit(kEditSelectionOnly);
    // The engine counts pieces from 0 and the field from 1: piece 4 shows as 5.
    m_seq = e.m_step_piece + 1;
    m_seq_edit->setText(QString::number(m_seq));
    e.m_show_sequence = 1;
    focus_view();
    update_views();
}

std::string Cedit4::sequence_typed() {
    if (std::string why = check_int(m_seq_edit->text(), 0, kMaxSeq, &m_seq); !why.empty()) return why;
    Cengine& e = eng();
    e.clear_selection();
    // The typed number is a count from the start of the order: 5 selects indices 0 to 4. With 0
    // the end index is -1, and the old selection has already been cleared.
    e.select_by_sequence(0, m_seq - 1);
    e.end_edit(kEditSelectionOnly);
    e.m_show_sequence = 1;
    update_views();
    return "";
}

std::string Cedit4::gap_typed() {
    // Parsing goes into a local, so a refused text reaches neither m_gap nor the engine; an
    // accepted one sets both, keeping them equal.
    double v = 0;
    if (std::string why = check_number(m_gap_edit->text(), 0, kMaxGap, &v); !why.empty()) return why;
    m_gap = v;
    eng().m_nest_gap = v;
    return "";
}

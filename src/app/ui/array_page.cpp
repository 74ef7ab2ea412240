// The Array-copy page: the controls of array-copy mode, their guards and the prompts of the
// automatic searches. The engine's array members are the truth; the page shows them after
// every action.
#include "app/ui/array_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <climits>
#include <initializer_list>
#include <cmath>
#include <limits>

#include "commands/params.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "shapes/array_mode.h"
#include "machine/feedback.h"
#include "platform/number_text.h"
#include "platform/text.h"

namespace {

// The value of the engine's m_edit_mode while array-copy mode is on.
constexpr int kArrayMode = 7;
// Upper limit of the minimum gap. A larger value in the page's field makes read_controls refuse
// the whole page; a larger one in a prompt is not taken over.
constexpr double kMaxMinGap = 20;
// Floor of the step. Without it, repeated division by ten would bring the step so near 0 that the
// plus and minus buttons had no visible effect.
constexpr double kMinStep = 0.01;

// Upper row at y 2, lower row at y 19, the labels under them; x in dialog units.
constexpr int kRowY[2] = {2, 19};
constexpr int kRowH = 15;
constexpr int kLabelY = 35;

QString number(double v) { return QString::fromStdString(vorn::shortest_number(v)); }

// The gaps, shifts and step take any number.
bool any_number(const QLineEdit* edit, double* out) {
    return typed_number(edit->text(), -std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), out);
}

}  // namespace

// All rows, edits and labels must exist before UpdateCaptions runs, since it sets text on each of
// them. m_built is still false during that call, so it shows the page's own defaults and does not
// read the engine; later calls do.
Cedit6::Cedit6(CMainFrame* frame) : SidePage(frame, "Cedit6", QColor(100, 150, 150)) {
    build_row(0);
    build_row(1);
    const int y0 = kRowY[0], y1 = kRowY[1];
    m_labels[6] = label(285, y0 + 3, 37, 10, "");
    m_min_gap_edit = edit(322, y0, 22, kRowH);
    m_auto_mirror = button(431, y0, 40, kRowH, [this] { AutoMirror(); });
    m_step_minus = button(287, y1, 10, kRowH, [this] { step_step(0.1); });
    m_step_edit = edit(297, y1, 24, kRowH);
    m_step_plus = button(321, y1, 10, kRowH, [this] { step_step(10); });
    m_auto_fill = button(431, y1, 40, kRowH, [this] { AutoFill(); });
    m_step_minus->setText("-");
    m_step_plus->setText("+");
    connect(m_step_edit, &QLineEdit::textEdited, this, [this] { step_typed(); });
    // The labels under the lower row: counts, gap 0, gap 1, turn kinds, shifts, step.
    const int xs[6] = {38, 82, 145, 196, 235, 287}, ws[6] = {42, 48, 48, 36, 48, 58};
    for (int i = 0; i < 6; ++i) m_labels[i] = label(xs[i], kLabelY, ws[i], 10, "");
    UpdateCaptions();
    m_built = true;
}

// Builds the controls of one axis, 0 for columns and 1 for rows. The handlers capture the axis
// number, so one set of methods serves both rows.
void Cedit6::build_row(int a) {
    Row& r = m_rows[a];
    const int y = kRowY[a], h = kRowH;
    auto sign = [this, y, h](int x, const char* text, std::function<void()> f) {
        QPushButton* b = button(x, y, 10, h, std::move(f));
        b->setText(text);
        return b;
    };
    r.pitch = edit(2, y, 34, h);
    // The pitch is for display only: it comes from the engine and is neither read from the control
    // nor written back.
    r.pitch->setEnabled(false);
    r.count_minus = sign(38, "-", [this, a] { count_step(a, -1); });
    r.count = edit(48, y, 20, h);
    r.count_plus = sign(68, "+", [this, a] { count_step(a, 1); });
    r.gap0_minus = sign(82, "-", [this, a] { value_step(a, 0, -1); });
    r.gap0 = edit(92, y, 28, h);
    r.gap0_plus = sign(120, "+", [this, a] { value_step(a, 0, 1); });
    r.separate = new QCheckBox(this);
    place(r.separate, 133, y, 10, h);
    r.gap1_minus = sign(145, "-", [this, a] { value_step(a, 1, -1); });
    r.gap1 = edit(155, y, 28, h);
    r.gap1_plus = sign(183, "+", [this, a] { value_step(a, 1, 1); });
    r.kind = list(196, y, 36, 80);
    r.shift_minus = sign(235, "-", [this, a] { value_step(a, 2, -1); });
    r.shift = edit(245, y, 28, h);
    r.shift_plus = sign(273, "+", [this, a] { value_step(a, 2, 1); });
    r.auto_gap = button(347, y, 46, h, [this, a] { AutoGap(a); });
    r.stagger = button(395, y, 34, h, [this, a] { Stagger(a); });
    // textEdited, activated and clicked are emitted for user actions, not for setText,
    // setCurrentIndex or setChecked. UpdateControls can therefore fill the controls without
    // starting these handlers again.
    connect(r.count, &QLineEdit::textEdited, this, [this, a] { count_typed(a); });
    connect(r.gap0, &QLineEdit::textEdited, this, [this, a] { value_typed(a, 0); });
    connect(r.gap1, &QLineEdit::textEdited, this, [this, a] { value_typed(a, 1); });
    connect(r.shift, &QLineEdit::textEdited, this, [this, a] { value_typed(a, 2); });
    connect(r.kind, &QComboBox::activated, this, [this, a] { kind_chosen(a); });
    connect(r.separate, &QCheckBox::clicked, this, [this, a] { separate_toggled(a); });
}

void Cedit6::UpdateCaptions() {
    const bool zh = eng().m_language < 2;
    auto t = [zh](const char* en, const char* cn) { return QString::fromUtf8(zh ? cn : en); };
    m_rows[0].auto_gap->setText(t("auto dist", "自动列间距"));
    m_rows[1].auto_gap->setText(t("auto dist", "自动行间距"));
    m_rows[0].stagger->setText(t("mis", "列错位"));
    m_rows[1].stagger->setText(t("mis", "行错位"));
    m_auto_fill->setText(t("auto fill", "自动铺满"));
    m_auto_mirror->setText(t("mirror", "自动镜像"));
    const char* const labels[7][2] = {{"col / row", "列数 / 行数"}, {"dist 0", "间距 0"}, {"dist 1", "间距 1"},
                                      {"mirror", "镜像"},          {"stagger", "错位距离 1"}, {"step", "加减间距的步长"},
                                      {"auto gap", "自动间隔"}};
    for (int i = 0; i < 7; ++i) m_labels[i]->setText(t(labels[i][0], labels[i][1]));
    for (Row& r : m_rows) {
        // Clearing keeps a language change from adding a second set of entries, but it also loses
        // the selection, which UpdateControls puts back afterwards. The position in the list is
        // the stored kind: 0 none, 1 half turn, 2 X mirror, 3 Y mirror.
        r.kind->clear();
        for (auto [en, cn] : {std::pair{"0", "无"}, {"180", "180"}, {"X", "X镜像"}, {"Y", "Y镜像"}})
            r.kind->addItem(t(en, cn));
    }
    if (!m_built) return UpdateControls();
    // Each showing reads the engine's values: the drawing may have changed since.
    ExchangeParams(0);
    enable_gap1(0);
    enable_gap1(1);
}

// This and the accessors below return references into the engine, so an assignment through them
// changes the engine at once. The page values in m_axis stay as they were until ExchangeParams(0).
int& Cedit6::engine_count(int a) { return a == 0 ? eng().m_array_cols : eng().m_array_rows; }
double& Cedit6::engine_gap(int a, int which) {
    Cengine& e = eng();
    if (a == 0) return which == 0 ? e.m_array_gap_col_even : e.m_array_gap_col_odd;
    return which == 0 ? e.m_array_gap_row_even : e.m_array_gap_row_odd;
}
// The column shift moves alternate columns along Y, the row shift alternate rows along X.
double& Cedit6::engine_shift(int a) { return a == 0 ? eng().m_array_shift_y : eng().m_array_shift_x; }
int& Cedit6::engine_separate(int a) {
    return a == 0 ? eng().m_array_separate_col_gaps : eng().m_array_separate_row_gaps;
}
int& Cedit6::engine_kind(int a) { return a == 0 ? eng().m_array_mirror_cols : eng().m_array_mirror_rows; }

void Cedit6::UpdateControls() {
    for (int a = 0; a < 2; ++a) {
        const Axis& v = m_axis[a];
        Row& r = m_rows[a];
        r.count->setText(QString::number(v.count));
        r.gap0->setText(number(v.gap0));
        r.gap1->setText(number(v.gap1));
        r.shift->setText(number(v.shift));
        r.pitch->setText(number(v.pitch));
        r.separate->setChecked(v.separate != 0);
        // A kind outside the list shows as no selection; read_controls then keeps the stored kind
        // instead of replacing it with -1.
        r.kind->setCurrentIndex(v.kind >= 0 && v.kind < r.kind->count() ? v.kind : -1);
    }
    m_step_edit->setText(number(m_step));
    m_min_gap_edit->setText(number(m_min_gap));
}

// Reads into local copies and commits them only when every field has been accepted. One refused
// field leaves all page values as they were, and callers rely on this when they put a control
// back.
bool Cedit6::read_controls() {
    Axis typed[2] = {m_axis[0], m_axis[1]};
    for (int a = 0; a < 2; ++a) {
        const Row& r = m_rows[a];
        Axis& v = typed[a];
        if (!typed_int(r.count->text(), INT_MIN, INT_MAX, &v.count) || !any_number(r.gap0, &v.gap0) ||
            !any_number(r.gap1, &v.gap1) || !any_number(r.shift, &v.shift))
            return false;
        v.separate = r.separate->isChecked() ? 1 : 0;
        if (r.kind->currentIndex() >= 0) v.kind = r.kind->currentIndex();
    }
    double min_gap = 0;
    if (!typed_number(m_min_gap_edit->text(), 0, kMaxMinGap, &min_gap)) return false;
    m_axis[0] = typed[0];
    m_axis[1] = typed[1];
    m_min_gap = min_gap;
    return true;
}

// Copies the page values into the engine but does not rebuild the drawing; callers follow it with
// array_update or a search where one is needed.
void Cedit6::write_engine() {
    for (int a = 0; a < 2; ++a) {
        const Axis& v = m_axis[a];
        engine_count(a) = v.count;
        engine_gap(a, 0) = v.gap0;
        engine_gap(a, 1) = v.gap1;
        engine_shift(a) = v.shift;
        engine_kind(a) = v.kind;
        engine_separate(a) = v.separate;
    }
    eng().m_array_min_gap = m_min_gap;
}

int Cedit6::ExchangeParams(int direction) {
    if (direction == 1) {
        if (!read_controls()) return 1;
        write_engine();
        return 0;
    }
    Cengine& e = eng();
    for (int a = 0; a < 2; ++a) {
        Axis& v = m_axis[a];
        v.count = engine_count(a);
        v.gap0 = engine_gap(a, 0);
        v.gap1 = engine_gap(a, 1);
        v.shift = engine_shift(a);
        v.kind = engine_kind(a);
        v.separate = engine_separate(a);
    }
    // The pitches travel only in this direction, from the engine to the page.
    m_axis[0].pitch = e.m_array_pitch_x;
    m_axis[1].pitch = e.m_array_pitch_y;
    m_min_gap = e.m_array_min_gap;
    UpdateControls();
    return 0;
}



// Works from the page value, not the check box, so m_axis must be up to date before the call.
void Cedit6::enable_gap1(int a) {
    const bool on = m_axis[a].separate != 0;
    for (QWidget* w : std::initializer_list<QWidget*>{m_rows[a].gap1, m_rows[a].gap1_minus, m_rows[a].gap1_plus})
        w->setEnabled(on);
}

// With a count of 1 there is no second column or row for a gap, shift or kind to act on.
bool Cedit6::axis_active(int a) { return eng().m_edit_mode == kArrayMode && engine_count(a) > 1; }

// Ends an action by redrawing and handing the keyboard focus to the view. The handlers for typed
// text call update_views alone, so that the focus stays in the field.
void Cedit6::finish() {
    update_views();
    focus_view();
}

// Returns true on failure so that a caller can leave at once; the message and finish have then
// been done already.
bool Cedit6::failed(int result, const char* zh) {
    if (result == 0) return false;
    eng().message("failed", zh);
    finish();
    return true;
}

// The switches are set in the engine first because ExchangeParams(0) copies the engine over the
// page. enable_gap1 comes after it, since it reads the copied values.
void Cedit6::found() {
    eng().m_array_separate_col_gaps = eng().m_array_separate_row_gaps = 1;
    ExchangeParams(0);
    enable_gap1(0);
    enable_gap1(1);
    finish();
}

void Cedit6::count_step(int a, int delta) {
    Cengine& e = eng();
    // The minus button stops at one column or row and does not switch the mode in that case.
    if (delta < 0 && engine_count(a) <= 1) return finish();
    // The mode switch says why it refuses, and then nothing changes.
    if (e.set_edit_mode(kArrayMode) == 0) {
        // Changes the engine directly without reading the fields, so unfinished text elsewhere
        // cannot block the step. The read back afterwards replaces such text with the engine's
        // values.
        engine_count(a) += delta;
        array_update(e);
        ExchangeParams(0);
    }
    finish();
}

void Cedit6::count_typed(int a) {
    if (!read_controls()) return;
    // A typed 0 or negative count becomes 1 in both the page value and the field.
    if (m_axis[a].count < 1) {
        m_axis[a].count = 1;
        m_rows[a].count->setText("1");
    }
    if (m_axis[a].count > 1 && eng().set_edit_mode(kArrayMode) == 0) {
        write_engine();
        array_update(eng());
    }
    update_views();
}

void Cedit6::value_step(int a, int which, int sign) {
    if (axis_active(a)) {
        // The target is a reference, so the step lands in the engine itself. With step 0.5 and the
        // minus button, a gap 0 of 3 becomes 2.5, and gap 1 also becomes 2.5 unless the axis has
        // separate gaps.
        double& target = which == 2 ? engine_shift(a) : engine_gap(a, which);
        target += sign * m_step;
        if (which == 0 && !engine_separate(a)) engine_gap(a, 1) = target;
        array_update(eng());
        ExchangeParams(0);
    }
    finish();
}

void Cedit6::value_typed(int a, int which) {
    if (!axis_active(a)) return;
    // Gap 1 has to be copied before ExchangeParams reads the controls, or the engine would get its
    // old value. The page is not refreshed afterwards, as that would rewrite the text being typed.
    if (which == 0 && !m_rows[a].separate->isChecked()) m_rows[a].gap1->setText(m_rows[a].gap0->text());
    if (ExchangeParams(1) != 0) return;
    array_update(eng());
    update_views();
}

void Cedit6::kind_chosen(int a) {
    Row& r = m_rows[a];
    // Outside the mode, with a count of 1, or with a refused field, the choice does not reach the
    // engine.
    if (!axis_active(a) || !read_controls()) {
        // The list goes back to the kind the drawing has.
        r.kind->setCurrentIndex(engine_kind(a));
        return finish();
    }
    // Two mirrors do not combine; a half turn goes with anything.
    const int other = 1 - a;
    // Only kinds above 1 are mirrors. Choosing X mirror (2) for the columns while the rows have Y
    // mirror (3) resets the rows to 0; a half turn (1) on the rows would stay.
    if (m_axis[a].kind > 1 && m_axis[other].kind > 1) {
        m_axis[other].kind = 0;
        m_rows[other].kind->setCurrentIndex(0);
    }
    write_engine();
    array_update(eng());
    finish();
}

void Cedit6::step_step(double factor) {
    // Starting from 1, the minus button gives 0.1, then 0.01, where the floor holds it.
    m_step = std::max(kMinStep, m_step * factor);
    m_step_edit->setText(number(m_step));
    finish();
}

void Cedit6::step_typed() {
    const QString t = m_step_edit->text();
    // An empty field or a lone point is a number just begun, so the last step stays in force.
    if (t.isEmpty() || t == ".") return;
    double v = 0;
    if (!any_number(m_step_edit, &v)) return;
    // The floor applies to the stored step only; the field is not rewritten, so a 0 typed on the
    // way to 0.5 is not disturbed.
    m_step = std::max(kMinStep, v);
}

void Cedit6::separate_toggled(int a) {
    // On refusal m_axis still holds the old switch, and the box is set back to it.
    if (ExchangeParams(1) != 0) {
        m_rows[a].separate->setChecked(m_axis[a].separate != 0);
        return finish();
    }
    enable_gap1(a);
    finish();
}

// Searches the gaps of one axis: prompt, read the page, adjust the values, write them to the
// engine, search, rebuild. Cancelling the prompt leaves the page and engine values untouched.
void Cedit6::AutoGap(int a) {
    Cengine& e = eng();
    if (e.set_edit_mode(kArrayMode) != 0) return finish();
    const int other = 1 - a;
    // Columns offer to clear the row gaps first, rows the column gaps.
    int& clear_other = a == 0 ? e.m_array_clear_rows_first : e.m_array_clear_cols_first;
    // Both names refer to engine fields, so the answer is kept as the next prompt's default.
    // Ticking the box clears the opposite flag, so the columns and the rows are not both marked to
    // be cleared first.
    int& clear_this = a == 0 ? e.m_array_clear_cols_first : e.m_array_clear_rows_first;
    Cpar1 p;
    p.value_captions = {""};
    p.check_captions = {e.lang_text(a == 0 ? "clear row dist" : "clear col dist", a == 0 ? "先清空行间距" : "先清空 列间距"),
                        "", ""};
    p.checks = {clear_other, 0, 0};
    if (p.DoModal() != IDOK) return finish();
    clear_other = p.checks[0];
    if (clear_other) clear_this = 0;
    if (!read_controls()) return finish();
    if (clear_other) m_axis[other].gap0 = m_axis[other].gap1 = 0;
    // Stricter than kind_chosen: here even a half turn on the other axis is dropped when this axis
    // has a kind.
    if (m_axis[0].kind && m_axis[1].kind) m_axis[other].kind = 0;
    // The search runs with at least three columns or rows; 1 becomes 3, while 5 stays 5.
    m_axis[a].count = std::max(m_axis[a].count, 3);
    UpdateControls();
    write_engine();
    const char* fail_zh[2] = {"计算列间距失败", "计算行间距失败"};
    if (failed(array_auto_gap(e, a + 1), fail_zh[a])) return;
    // The other axis had its gaps set to 0 above, so they are searched in turn once this axis has
    // its result. The engine functions number the axes from 1: 1 for columns, 2 for rows.
    if (clear_other && failed(array_auto_gap(e, other + 1), fail_zh[other])) return;
    array_update(e);
    found();
}

void Cedit6::AutoMirror() {
    Cengine& e = eng();
    if (e.set_edit_mode(kArrayMode) != 0) return finish();
    Cpar1 p;
    p.value_captions = {e.lang_text("auto min gap", "最小间隔")};
    p.values = {m_min_gap};
    p.check_captions = {e.lang_text("allow rotate 180", "允许自动旋转180度"), e.lang_text("allow mirror", "允许自动镜像"), ""};
    p.checks = {1, 0, 0};
    if (p.DoModal() != IDOK || !read_controls()) return finish();
    // Must come after read_controls, which would otherwise put the field's value over the one from
    // the prompt. A prompt value outside 0 to 20 is ignored and the field's value stays.
    if (p.values[0] >= 0 && p.values[0] <= kMaxMinGap) m_min_gap = p.values[0];
    for (Axis& v : m_axis) v.count = std::max(v.count, 3);
    write_engine();
    UpdateControls();
    // The search rebuilds the drawing itself.
    if (failed(array_auto_mirror(e, p.checks[0], p.checks[1]), "计算失败")) return;
    found();
}

void Cedit6::Stagger(int a) {
    Cengine& e = eng();
    if (e.set_edit_mode(kArrayMode) != 0) return finish();
    Cpar1 p;
    p.value_captions = {e.lang_text("gap weight", "间隔相对于错位占的权重")};
    p.values = {e.m_array_gap_weight};
    if (p.DoModal() != IDOK) return finish();
    // A weight outside 0.1 to 2000 is ignored, and the search uses the one the engine already has.
    if (p.values[0] >= 0.1 && p.values[0] <= 2000) e.m_array_gap_weight = p.values[0];
    if (!read_controls()) return finish();
    const int other = 1 - a;
    // Only one axis is staggered at a time, so the shift of the other goes to 0 before the search.
    m_axis[other].shift = 0;
    if (m_axis[0].kind && m_axis[1].kind) m_axis[other].kind = 0;
    m_axis[a].count = std::max(m_axis[a].count, 3);
    write_engine();
    UpdateControls();
    if (failed(array_auto_stagger(e, a + 1, e.m_array_gap_weight), "计算失败")) return;
    array_update(e);
    found();
}

void Cedit6::AutoFill() {
    Cengine& e = eng();
    if (e.set_edit_mode(kArrayMode) != 0) return finish();
    // A stored fill size is offered only when it exceeds two pitches; otherwise the work area is.
    // With a pitch of 100, a stored 250 is offered, but 200 is replaced by m_work_x.
    const double rect_x = e.m_array_fill_x > 2 * e.m_array_pitch_x ? e.m_array_fill_x : double(e.m_work_x);
    const double rect_y = e.m_array_fill_y > 2 * e.m_array_pitch_y ? e.m_array_fill_y : double(e.m_work_y);
    Cpar3 p;
    p.value_captions = {e.lang_text("auto min gap", "最小间隔"), e.lang_text("rect X", "铺满尺寸 X"),
                        e.lang_text("rect Y", "铺满尺寸 Y")};
    p.values = {m_min_gap, rect_x, rect_y};
    p.check_captions = {e.lang_text("auto mirror", "是否重新计算自动镜像"),
                        e.lang_text("allow rotate 180", "重新镜像时允许旋转180度"),
                        e.lang_text("allow mirror", "重新镜像时允许镜像"), ""};
    p.checks = {e.m_array_remirror, 1, 0, 0};
    if (p.DoModal() != IDOK || !read_controls()) return finish();
    const double gap = p.values[0], fx = p.values[1], fy = p.values[2];
    // The comparison needs the engine's old minimum gap, so it has to precede write_engine. Going
    // from 2 to 2.05 resets both counts to 1; going from 2 to 2.02 keeps them.
    if (gap >= 0 && gap <= kMaxMinGap) {
        // Another minimum gap starts the search from one cell.
        if (std::fabs(gap - e.m_array_min_gap) > 0.03) m_axis[0].count = m_axis[1].count = 1;
        m_min_gap = gap;
        e.m_array_fill_x = fx;
        e.m_array_fill_y = fy;
    }
    write_engine();
    UpdateControls();
    if (failed(array_auto_fill(e, fx, fy, p.checks[0], p.checks[1], p.checks[2]), "计算失败")) return;
    // The selection rectangle starts at 0, 0, so the drawing is moved to the axes first. The old
    // selection is cleared so that it does not enter the count.
    e.close_to_axis();
    e.clear_selection();
    e.select_in_rect(0, 0, fx, fy);
    // Counted before the inversion, because afterwards the selection holds the copies outside the
    // rectangle.
    const int n = e.count_selected_pieces();
    // The copies that do not fit the rectangle are marked with pen 0.
    e.invert_selection();
    e.set_pen_selected(0, 0);
    // The shifts appear in the same order as the counts: the column shift, which is along Y, comes
    // first and the row shift along X second. Sizes and shifts are rounded to whole numbers in the
    // text only.
    const std::string line =
        e.m_language <= 1
            ? vorn::c_format("矩形框%.0f * %.0f放了 %d 列 %d 行,错位(%.0f , %.0f) 总共 %d 片", fx, fy, e.m_array_cols,
                             e.m_array_rows, e.m_array_shift_y, e.m_array_shift_x, n)
            : vorn::c_format("%.0f*%.0f array %d col %d row,mis(%.0f , %.0f) all %d pcs", fx, fy, e.m_array_cols,
                             e.m_array_rows, e.m_array_shift_y, e.m_array_shift_x, n);
    show_status(line, 0);
    found();
}

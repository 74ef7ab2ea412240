// Every form shows a double as the shortest text that reads back to it, so OK without typing
// gives back exactly the values the caller preset: "%g" used to turn 2400.125 into 2400.12 and
// 12345.678 into 12345.7, and the command then stored the changed value. Each form is built
// over its data with every number preset to one of the values below and confirmed untouched;
// a value the form's own check refuses (a range) is answered by its message and skipped, but
// each form must take most of them. A generic prompt confirmed untouched writes no file.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <vector>

#include "commands/concave_dialog.h"
#include "commands/frame_dialog.h"
#include "commands/ui/concave_form.h"
#include "commands/ui/frame_form.h"
#include "commands/ui/offset_form.h"
#include "commands/ui/param_form.h"
#include "commands/ui/shape_forms.h"
#include "commands/ui/sort_form.h"
#include "engine_fixture.h"
#include "geometry/path_group.h"
#include "platform/number_text.h"
#include "settings_bytes.h"
#include "ui_fixture.h"

namespace {

const double kPresets[] = {2400.125, 12345.678, 0.1 + 0.2, 1e-7, 123456789.123};

// Closes the message box of a refused OK, so the form's accept() returns.
struct RefusalAnswerer {
    QTimer timer;
    RefusalAnswerer() {
        QObject::connect(&timer, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
        });
        timer.start(10);
    }
};

// Presets every member to v, builds the form, confirms it untouched; true when the form took
// OK, and then every member must be v exactly and some field must show v's shortest text.
template <class Form, class Data>
bool confirmed_unchanged(Data& d, const std::vector<double*>& members, double v) {
    for (double* m : members) *m = v;
    Form form(d);
    bool shown = false;
    for (QLineEdit* e : form.template findChildren<QLineEdit*>())
        shown |= e->text().toStdString() == vorn::shortest_number(v);
    EXPECT_TRUE(shown) << vorn::shortest_number(v);
    form.accept();
    if (form.result() != QDialog::Accepted) return false;
    for (size_t k = 0; k < members.size(); ++k) EXPECT_EQ(*members[k], v) << "member " << k;
    return true;
}

struct FormCase {
    const char* name;
    std::function<bool(double)> run;  // one preset through the form
};

TEST_F(UiTest, EveryFormGivesBackItsPresetsExactly) {
    ASSERT_EQ(start(), 1);
    RefusalAnswerer answer;
    const FormCase cases[] = {
        {"generic prompt",
         [](double v) {
             vorn::ParamDialog d;
             d.values.assign(3, 0);
             d.value_captions = {"a", "b", "c"};
             return confirmed_unchanged<ParamForm>(d, {&d.values[0], &d.values[1], &d.values[2]}, v);
         }},
        {"offset",
         [](double v) {
             vorn::OffsetDialog d;
             return confirmed_unchanged<OffsetForm>(d, {&d.radius, &d.near_dist, &d.del_error, &d.link_dist}, v);
         }},
        {"sort",
         [](double v) {
             vorn::SortDialog d;
             return confirmed_unchanged<SortForm>(d, {&d.weight, &d.zone_gap}, v);
         }},
        {"frame",
         [](double v) {
             CframeDlg d;
             return confirmed_unchanged<FrameForm>(
                 d, {&d.left, &d.bottom, &d.right, &d.top, &d.corner_rb, &d.corner_rt}, v);
         }},
        {"concave",
         [](double v) {
             CconcaveDlg d;
             return confirmed_unchanged<ConcaveForm>(d, {&d.d, &d.r, &d.w, &d.ob, &d.ol, &d.or_, &d.ot}, v);
         }},
        {"rectangle",
         [](double v) {
             vorn::RectDialog d;
             return confirmed_unchanged<RectForm>(d, {&d.x1, &d.y1, &d.x2, &d.y2}, v);
         }},
        {"line",
         [](double v) {
             vorn::LineDialog d;
             return confirmed_unchanged<LineForm>(d, {&d.start_x, &d.start_y, &d.end_x, &d.end_y}, v);
         }},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        int taken = 0;
        for (double v : kPresets) {
            SCOPED_TRACE(vorn::shortest_number(v));
            taken += c.run(v) ? 1 : 0;
        }
        EXPECT_GE(taken, 2) << "the form refused the presets: the case shows nothing";
    }
}

// A generic prompt confirmed untouched leaves the stored value and the settings file as they
// were, however many digits the value has.
TEST_F(UiTest, UntouchedPromptWritesNoSettings) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    e.m_param_prompt = 1;
    e.m_overlap_dist = 0.123456789;
    e.m_overlap_min_len = 2400.125;
    Cpiece p(make_pline({{0, 0, 0}, {100, 0, 0}, {100, 50, 0}}, 1));
    e.add_piece(p);
    e.end_edit(1);
    e.save_params(0);
    const std::string before = settings_bytes();
    // "del overlap line" asks for both in one prompt.
    bool asked = false;
    when_shown<ParamForm>(&asked, [](ParamForm& f) {
        EXPECT_EQ(f.value_edits[0]->text(), "0.123456789");
        EXPECT_EQ(f.value_edits[1]->text(), "2400.125");
        f.accept();
    });
    frame().run_command(33042);
    EXPECT_TRUE(asked);
    EXPECT_EQ(e.m_overlap_dist, 0.123456789);
    EXPECT_EQ(e.m_overlap_min_len, 2400.125);
    EXPECT_EQ(settings_bytes(), before);
}

}  // namespace

// The Edit menu's pen, copy and grouping entries in the real window: each enabled, and each
// prompt opened from its item in both languages, Cancel leaving the drawing as it was and OK
// doing what the engine operations do on the same drawing.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <functional>

#include "commands/ui/offset_form.h"
#include "commands/ui/param_form.h"
#include "commands/ui/shape_forms.h"
#include "document_json.h"
#include "engine_fixture.h"
#include "ui_fixture.h"
#include "shapes/array_mode.h"

namespace {

const int kEdit[] = {32935, 32936, 32937, 32938, 32939, 32940, 32941, 32942, 32943, 32944, 33308, 33309, 33062,
                     32966, 32967, 33154, 33144, 33129, 33019, 33074, 57635, 32917, 32924, 32772, 33301, 33166};

class EditMenuTest : public UiTest {
protected:
    // A 10 x 10 square of pen 2 and an open line of pen 4, both selected.
    static void work() {
        Cengine& e = theEngine;
        e.new_document(nullptr);
        Cpiece sq(make_pline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, 2));
        sq.select(1);
        e.add_piece(sq);
        Cpiece line(make_pline({{20, 0, 0}, {30, 5, 0}, {40, 0, 0}}, 4));
        line.select(1);
        e.add_piece(line);
        e.end_edit(1);
        e.reset_undo();
        e.m_param_prompt = 1;
        e.m_offset_in_out = 1.5;
        e.m_offset_join = 1;
        e.m_offset_keep = 1;
        e.m_offset_pen = 0;
        e.m_offset_only_outer = 0;
        e.m_arrcopy_mode = 0;
        e.m_arrcopy_count_x = 2, e.m_arrcopy_count_y = 2;
        e.m_arrcopy_gap_x = e.m_arrcopy_gap_y = 3;
        e.m_work_x = 100, e.m_work_y = 30;
    }
};

struct Prompt {
    const char* name;
    int id;
    const char* zh;  // the first caption
    const char* en;
    std::function<void(Cengine&)> ok;  // the operations OK stands for
};

// The caption of the form's first field, and the form closed with OK or Cancel.
template <class Form>
void answer(bool* driven, bool ok, const char* caption, std::function<QLabel*(Form&)> label) {
    when_shown<Form>(driven, [ok, caption, label](Form& f) {
        EXPECT_EQ(label(f)->text(), QString::fromUtf8(caption));
        if (ok) f.accept();
        else f.reject();
    });
}

TEST_F(EditMenuTest, PromptsOpenFromTheMenu) {
    ASSERT_EQ(start(), 1);
    for (int id : kEdit) EXPECT_TRUE(frame().m_items.at(id)->isEnabled()) << id;
    const Prompt prompts[] = {
        {"copy here", 33062, "SP笔号", "SP", [](Cengine& e) { e.copy_here(0, 0, 0), e.set_pen_selected(5, 1); }},
        {"copy here inner", 32966, "偏移距离(刀半径)", "cut radius",
         [](Cengine& e) { e.offset_pieces(-1.5, 0, 1, 0, 1, 0, 5, 0, 0); }},
        {"copy here outer", 32967, "偏移距离(刀半径)", "cut radius",
         [](Cengine& e) { e.offset_pieces(1.5, 0, 1, 0, 1, 0, 5, 0, 0); }},
        {"array copy", 33019, "X方向数量", "X count", [](Cengine& e) { array_copy(e); }},
        {"fill workrect", 33074, "间隔", "min gap", [](Cengine& e) { array_fill(e); }},
        {"separate", 32924, "提刀角度(外角)", "up angle", [](Cengine& e) { e.break_at_pen_up(1); }},
    };
    Cengine& e = theEngine;
    for (int lang : {0, 2})
        for (const Prompt& p : prompts) {
            SCOPED_TRACE(std::string(p.name) + (lang ? " en" : " zh"));
            e.m_language = lang;
            const char* caption = lang ? p.en : p.zh;
            for (bool ok : {false, true}) {
                work();
                if (ok) p.ok(e);
                e.end_edit(1);
                const std::string want = document_json(e);
                work();
                bool driven = false;
                if (p.id == 32966 || p.id == 32967)
                    answer<OffsetForm>(&driven, ok, caption, [](OffsetForm& f) { return f.radius_label; });
                else if (p.id == 33019)
                    answer<ArrcopyForm>(&driven, ok, caption, [](ArrcopyForm& f) { return f.count_x_label; });
                else
                    answer<ParamForm>(&driven, ok, caption, [](ParamForm& f) { return f.value_labels[0]; });
                frame().m_items.at(p.id)->trigger();
                EXPECT_TRUE(driven);
                EXPECT_EQ(document_json(e), want) << (ok ? "OK" : "Cancel");
                EXPECT_EQ(e.m_pending_edit, 0);
            }
        }
}

}  // namespace

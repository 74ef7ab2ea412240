// The quick options dialog and the pen-rule and pen-offset dialogs in the real window: captions
// and lists in Chinese and English (pictures written into "screenshots/"), refusals that keep a
// dialog open, lists without an item for the stored value, and what OK and Cancel leave.
#include <QComboBox>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>

#include "app/ui/operate_panel.h"
#include "app/ui/side_panel.h"
#include "commands/vorn_doc.h"
#include "settings/ui/machine_window.h"
#include "settings/ui/pen_forms.h"
#include "settings/ui/quick_config_form.h"
#include "settings_bytes.h"
#include "ui_fixture.h"

namespace {

void grab_to_file(QWidget& w, const QString& name) {
    QDir().mkpath("screenshots");
    EXPECT_TRUE(w.grab().save("screenshots/" + name));
}

std::vector<std::string> items(const QComboBox* list) {
    std::vector<std::string> out;
    for (int k = 0; k < list->count(); ++k) out.push_back(list->itemText(k).toStdString());
    return out;
}

// OK on a form whose values are refused: the warning is answered, its text returned, and the
// form must still be open.
template <class Form>
std::string refused_ok(Form& f) {
    std::string text;
    bool warned = false;
    when_shown<QMessageBox>(&warned, [&text](QMessageBox& m) {
        text = m.text().toStdString();
        m.accept();
    });
    f.accept();
    EXPECT_TRUE(warned);
    EXPECT_TRUE(f.isVisible());
    return text;
}

class OptionsDialogsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        theEngine.m_param_prompt = 1;
    }
};

TEST_F(OptionsDialogsTest, QuickDialogInBothLanguages) {
    struct Case {
        int language;
        const char* tag;
        const char* near_caption;
        const char* second_language;
        const char* left_prior;
    };
    const Case cases[] = {{1, "zh", "临近距离 near dist", "中文 Chinese", "左边优先 left prior"},
                          {2, "en", "near dist", "Chinese", "left prior"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        theEngine.m_language = c.language;
        ASSERT_EQ(start(), 1);
        bool shown = false;
        when_shown<QuickConfigForm>(&shown, [&c](QuickConfigForm& f) {
            std::vector<std::string> labels;
            for (QLabel* l : f.findChildren<QLabel*>()) labels.push_back(l->text().toStdString());
            EXPECT_NE(std::find(labels.begin(), labels.end(), c.near_caption), labels.end());
            EXPECT_EQ(items(f.language).size(), 4u);
            EXPECT_EQ(items(f.language)[1], c.second_language);
            EXPECT_EQ(items(f.pen_map).size(), 11u);
            EXPECT_EQ(items(f.pen_map)[10], "all-->SP5");
            EXPECT_EQ(items(f.sort).size(), 6u);
            EXPECT_EQ(items(f.sort)[1], c.left_prior);
            EXPECT_EQ(f.boxes[0]->text().toStdString(), c.language == 1 ? "分页 open page" : "open page");
            // Every caption whole on a 1366x768 screen.
            EXPECT_LE(f.sizeHint().width(), 1366);
            EXPECT_LE(f.sizeHint().height(), 768);
            grab_to_file(f, QString("quick_config_%1.png").arg(c.tag));
            f.reject();
        });
        frame().m_doc->RunQuickConfigDialog();
        EXPECT_TRUE(shown);
        app.reset();
    }
}

// A stored zone sort has no item in the six-item list: no choice is shown and OK keeps it;
// a choice made replaces it.
TEST_F(OptionsDialogsTest, QuickDialogKeepsASortWithoutItem) {
    Cengine& e = theEngine;
    e.m_sort_prior = 7;
    ASSERT_EQ(start(), 1);
    bool shown = false;
    when_shown<QuickConfigForm>(&shown, [](QuickConfigForm& f) {
        EXPECT_EQ(f.sort->currentIndex(), -1);
        f.accept();
    });
    frame().m_doc->RunQuickConfigDialog();
    ASSERT_TRUE(shown);
    EXPECT_EQ(e.m_sort_prior, 7);
    ASSERT_EQ(e.load_params(0), 0);
    EXPECT_EQ(e.m_sort_prior, 7);
    when_shown<QuickConfigForm>(&shown, [](QuickConfigForm& f) {
        f.sort->setCurrentIndex(3);
        f.accept();
    });
    frame().m_doc->RunQuickConfigDialog();
    EXPECT_EQ(e.m_sort_prior, 3);
}

// Text that is no number, an empty field and values outside the range keep the dialog open with
// a message naming the field; Cancel then leaves the engine and the settings file as they were.
TEST_F(OptionsDialogsTest, QuickDialogRefusals) {
    Cengine& e = theEngine;
    ASSERT_EQ(start(), 1);
    e.save_params(0);
    const std::string bytes = settings_bytes();
    bool shown = false;
    when_shown<QuickConfigForm>(&shown, [](QuickConfigForm& f) {
        struct Case {
            QLineEdit* edit;
            const char* text;
            const char* why;
        };
        const Case cases[] = {
            {f.near_dist, "abc", "near dist: Please enter a number."},
            {f.near_dist, "", "near dist: Please enter a number."},
            {f.near_dist, "nan", "near dist: Please enter a number between 0.01 and 2."},
            {f.near_dist, "2.01", "near dist: Please enter a number between 0.01 and 2."},
            {f.work_x, "49", "X: Please enter an integer between 50 and 100000."},
            {f.work_y, "1.5", "Y: Please enter an integer."},
            {f.delete_point_error, "1.5", "del point err: Please enter a number between 0.001 and 1."},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            const QString was = c.edit->text();
            c.edit->setText(c.text);
            EXPECT_EQ(refused_ok(f), c.why);
            EXPECT_EQ(f.focusWidget(), c.edit);
            c.edit->setText(was);
        }
        f.work_x->setText("3000");
        f.reject();
    });
    frame().m_doc->RunQuickConfigDialog();
    ASSERT_TRUE(shown);
    EXPECT_EQ(e.m_work_x, 2400);
    EXPECT_EQ(settings_bytes(), bytes);
}

// OK with a new language renews at once the menus, and whichever panels the layout has: the side
// panel and the machine window beside a horizontal view, the right-hand panel beside a vertical one.
TEST_F(OptionsDialogsTest, LanguageChangeRecaptionsMenusAndPanels) {
    struct Case {
        const char* layout;
        int vertical;
        int machine_window;
    };
    for (const Case& c : {Case{"horizontal", 0, 1}, Case{"vertical", 1, 0}}) {
        SCOPED_TRACE(c.layout);
        Cengine& e = theEngine;
        e.m_language = 2;
        e.m_layout_vertical = c.vertical;
        e.m_show_machine_window = c.machine_window;
        ASSERT_EQ(start(), 1);
        frame().show();
        // Each caption the language decides, read now and again after OK.
        auto captions = [this] {
            std::vector<QString> out = {frame().m_top_menus.at(0)->title()};
            if (frame().m_side_panel) out.push_back(frame().m_side_panel->tabs()->tabText(0));
            if (auto* m = static_cast<Cmachine*>(frame().m_machine_panel))
                out.push_back(m->control("1 repeat")->text());
            if (frame().m_operate_panel) {
                out.push_back(frame().m_operate_panel->tabs()->tabText(0));
                out.push_back(frame().m_operate_panel->button(1478)->text());
            }
            return out;
        };
        const std::vector<QString> en = captions();
        ASSERT_EQ(en.size(), 3u);  // the menus and the layout's two panels
        bool shown = false;
        when_shown<QuickConfigForm>(&shown, [](QuickConfigForm& f) {
            f.language->setCurrentIndex(1);
            f.accept();
        });
        frame().m_doc->RunQuickConfigDialog();
        ASSERT_TRUE(shown);
        EXPECT_EQ(e.m_language, 1);
        const std::vector<QString> zh = captions();
        ASSERT_EQ(zh.size(), en.size());
        for (size_t k = 0; k < zh.size(); ++k) {
            EXPECT_NE(zh[k], en[k]) << k;
            EXPECT_NE(zh[k].toUtf8(), zh[k].toLatin1()) << k << " " << zh[k].toStdString();  // Chinese now
        }
        app.reset();
    }
}

TEST_F(OptionsDialogsTest, PenDialogsInBothLanguages) {
    for (int language : {1, 2}) {
        const QString tag = language == 1 ? "zh" : "en";
        SCOPED_TRACE(tag.toStdString());
        theEngine.m_language = language;
        ASSERT_EQ(start(), 1);
        bool rules = false, offsets = false;
        when_shown<PenRuleForm>(&rules, [&](PenRuleForm& f) {
            EXPECT_EQ(f.rows[9].enabled->text().toStdString(), language == 1 ? "9启用" : "9enable");
            EXPECT_EQ(items(f.rows[0].measure)[1], language == 1 ? "按长度选" : "length");
            EXPECT_EQ(items(f.rows[0].shape)[2], language == 1 ? "选不封闭的" : "opened");
            EXPECT_EQ(items(f.rows[0].sp).size(), 10u);
            EXPECT_EQ(items(f.rows[0].sp)[9], "SP9");
            EXPECT_LE(f.sizeHint().width(), 1366);
            grab_to_file(f, "pen_rules_" + tag + ".png");
            f.reject();
        });
        frame().m_items.at(33393)->trigger();
        EXPECT_TRUE(rules);
        when_shown<PenOffsetForm>(&offsets, [&](PenOffsetForm& f) {
            EXPECT_EQ(items(f.kind).size(), 7u);
            EXPECT_EQ(items(f.kind)[3], language == 1 ? "内缩外扩 逆时针" : "offset out 1");
            EXPECT_EQ(f.pen_labels[0]->text().toStdString(), language == 1 ? "(1)偏移笔号SP" : "(1)offset sp");
            EXPECT_EQ(f.dist_labels[2]->text().toStdString(), language == 1 ? "(3)偏移距离/半径" : "(3)offset dist");
            grab_to_file(f, "pen_offsets_" + tag + ".png");
            f.reject();
        });
        frame().m_items.at(33384)->trigger();
        EXPECT_TRUE(offsets);
        app.reset();
    }
}

// A rule's bounds are greyed while its measure is "none" and edited again for "length"; a pen
// the list cannot show is kept by OK; a bound of 100000 keeps the dialog open.
TEST_F(OptionsDialogsTest, PenRuleForm) {
    Cengine& e = theEngine;
    e.m_pen_rule_pen[2] = 11;
    e.m_pen_rule_kind[4] = 1;
    e.m_pen_rule_kind[5] = 7;
    ASSERT_EQ(start(), 1);
    bool shown = false;
    when_shown<PenRuleForm>(&shown, [](PenRuleForm& f) {
        EXPECT_FALSE(f.rows[0].min->isEnabled());
        EXPECT_FALSE(f.rows[0].max->isEnabled());
        EXPECT_TRUE(f.rows[4].min->isEnabled());
        EXPECT_TRUE(f.rows[5].max->isEnabled());  // no item shown counts as a measure
        f.rows[0].measure->setCurrentIndex(1);
        EXPECT_TRUE(f.rows[0].min->isEnabled());
        EXPECT_TRUE(f.rows[0].max->isEnabled());
        f.rows[4].measure->setCurrentIndex(0);
        EXPECT_FALSE(f.rows[4].max->isEnabled());
        EXPECT_EQ(f.rows[2].sp->currentIndex(), -1);
        f.rows[0].max->setText("100000");
        EXPECT_EQ(refused_ok(f), "0 max: Please enter a number between 0 and 99999.");
        EXPECT_EQ(f.focusWidget(), f.rows[0].max);
        f.rows[0].min->setText("abc");
        EXPECT_EQ(refused_ok(f), "0 min: Please enter a number between 0 and 99999.");
        f.rows[3].max->setText("99999");
        f.rows[0].min->setText("10");
        f.rows[0].max->setText("20");
        f.accept();
    });
    frame().m_items.at(33393)->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(e.m_pen_rule_pen[2], 11);
    EXPECT_EQ(e.m_pen_rule_kind[5], 7);
    EXPECT_EQ(e.m_pen_rule_kind[0], 1);
    EXPECT_EQ(e.m_pen_rule_kind[4], 0);
    EXPECT_EQ(e.m_pen_rule_max[3], 99999.0);
    EXPECT_EQ(e.m_pen_rule_min[0], 10.0);
}

// A stored offset kind with no item shows no choice and OK keeps it; a pen that is no whole
// number keeps the dialog open.
TEST_F(OptionsDialogsTest, PenOffsetForm) {
    Cengine& e = theEngine;
    e.m_pen_offset_type = 9;
    ASSERT_EQ(start(), 1);
    bool shown = false;
    when_shown<PenOffsetForm>(&shown, [](PenOffsetForm& f) {
        EXPECT_EQ(f.kind->currentIndex(), -1);
        f.pens[1]->setText("-1e10");
        EXPECT_EQ(refused_ok(f), "(2)offset sp: Please enter an integer.");
        f.pens[1]->setText("6");
        f.dists[2]->setText("nan");
        EXPECT_EQ(refused_ok(f), "(3)offset dist: Please enter a number.");
        f.dists[2]->setText("0.5");
        f.accept();
    });
    frame().m_items.at(33384)->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(e.m_pen_offset_type, 9);
    EXPECT_EQ(e.m_pen_offset_sp[1], 6);
    EXPECT_EQ(e.m_pen_offset_dist[2], 0.5);
}

}  // namespace

// The Edit menu's transforms and shape edits, and Draw > change size, in the real window: each
// entry enabled; every prompt opened from its menu item offscreen in both languages with its
// captions, Cancel leaving drawing and settings file as they were, OK with the presets giving
// what the scripted run of the same command gives.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest/QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "commands/resize_dialog.h"
#include "commands/ui/param_form.h"
#include "commands/ui/resize_form.h"
#include "commands/vorn_doc.h"
#include "document_json.h"
#include "edit_drawing.h"
#include "engine_fixture.h"
#include "platform/files.h"
#include "ui_fixture.h"
#include "settings_bytes.h"

namespace {

const int kEntries[] = {32874, 32875, 32964, 32911, 33324, 33202, 33203, 33204, 33205, 33216, 33449, 33335,
                        33218, 33220, 33127, 33126, 32857, 33318, 33221, 32786, 33113, 33534, 33193, 32969};


// Answers the next modal dialogs as they come up, each with the next answer, polling until
// each is shown; the poller lives as long as a timer holds it.
struct DialogAnswers : std::enable_shared_from_this<DialogAnswers> {
    std::vector<std::function<void(QDialog&)>> pending;
    int* answered = nullptr;
    int tries = 0;
    void next_in(int ms) {
        QTimer::singleShot(ms, [self = shared_from_this()] { self->step(); });
    }
    void step() {
        if (pending.empty()) return;
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) {
            if (++tries < 300) next_in(10);
            else ADD_FAILURE() << "no dialog";
            return;
        }
        auto answer = pending.front();
        pending.erase(pending.begin());
        ++*answered;
        tries = 0;
        answer(*d);
        next_in(10);
    }
};

void answer_dialogs(std::vector<std::function<void(QDialog&)>> answers, int* answered) {
    auto a = std::make_shared<DialogAnswers>();
    a->pending = std::move(answers);
    a->answered = answered;
    a->next_in(0);
}

bool shows_text(QDialog& d, const char* text) {
    const QString t = QString::fromUtf8(text);
    for (QLabel* l : d.findChildren<QLabel*>())
        if (l->isVisibleTo(&d) && l->text() == t) return true;
    for (QCheckBox* b : d.findChildren<QCheckBox*>())
        if (b->isVisibleTo(&d) && b->text() == t) return true;
    return false;
}

struct Prompted {
    const char* name;
    int id;
    const char* zh;  // a caption the first dialog shows
    const char* en;
    int dialogs = 1;
    std::function<void(Cengine&)> setup = nullptr;
};

class EditTransformMenuTest : public UiTest {
protected:
    // The square, the open line and the circle, all selected.
    static void work(const Prompted& p) {
        Cengine& e = theEngine;
        build_edit_drawing();
        e.m_param_prompt = 1;
        e.m_special_mode = 0;
        e.m_cam_mark_count = 0;
        if (p.setup) p.setup(e);
        e.save_params(0);
    }
};

TEST_F(EditTransformMenuTest, EveryPromptFromTheMenu) {
    ASSERT_EQ(start(), 1);
    for (int id : kEntries) EXPECT_TRUE(frame().m_items.at(id)->isEnabled()) << id;
    const Prompted prompts[] = {
        {"mirror X", 32874, "基于坐标轴进行镜像", "ref 0"},
        {"mirror Y", 32875, "各自独立镜像", "ref self"},
        {"shrink to center", 33218, "收缩后的长度", "shrink dist"},
        {"dash", 33126, "先空多少毫米", "gap"},
        {"dash2", 33127, "先画多少毫米", "line"},
        {"round corner0", 32857, "倒角半径", "round radius"},
        {"round corner1", 33318, "切点距离", "dist"},
        {"round corner2", 33221, "倒角位置最小误差", "round min error"},
        {"set close", 32786, "能闭合的最大缺口间距", "max gap"},
        {"break at up", 33113, "提刀角度(外角)", "up angle"},
        {"break at vertex", 33534, "只处理选中的", "only sel"},
        {"penup to pendown", 33193, "样片内最大可连接距离", "piece max link dist"},
        {"perspective by function", 33324, "功能", "function number", 1,
         [](Cengine& e) {
             e.m_cam_mark_count = 4;
             for (int k = 0; k < 4; ++k) {
                 e.m_cam_src_x[k] = e.m_cam_dst_x[k] = k % 2 ? 100 : 0;
                 e.m_cam_src_y[k] = e.m_cam_dst_y[k] = k / 2 ? 100 : 0;
             }
         }},
        {"perspective by corners", 33324, "原 x1", "old x1", 2},
        {"resize", 32969, "锁定XY比例", "lock XY"},
        {"resize with compensation", 32969, "尺寸 X", "size x", 1, [](Cengine& e) { e.m_special_mode = 21; }},
    };
    for (const Prompted& p : prompts)
        for (int language : {0, 2}) {
            SCOPED_TRACE(testing::Message() << p.name << " language " << language);
            Cengine& e = theEngine;
            e.m_language = language;
            // The scripted run with every preset confirmed.
            work(p);
            vorn::ScriptedOperator scripted;
            scripted.prompts = {[](vorn::ParamDialog&) { return 1; }, [](vorn::ParamDialog&) { return 1; }};
            scripted.resizes = {[](CresizeDlg&) { return 1; }};
            vorn::Operator* window = vorn::set_operator(&scripted);
            {
                CvornDoc doc;
                doc.OnCommand(p.id);
            }
            vorn::set_operator(window);
            const std::string want = document_json(e, true);

            // Cancel from the menu changes nothing.
            work(p);
            const std::string start = document_json(e, true);
            const std::string bytes = settings_bytes();
            int answered = 0;
            answer_dialogs({[&p, language](QDialog& d) {
                               EXPECT_TRUE(shows_text(d, language >= 2 ? p.en : p.zh));
                               d.reject();
                           }},
                           &answered);
            frame().m_items.at(p.id)->trigger();
            EXPECT_EQ(answered, 1);
            EXPECT_EQ(document_json(e, true), start);
            EXPECT_EQ(settings_bytes(), bytes);

            // OK with the presets, through every dialog of the command.
            work(p);
            answered = 0;
            std::vector<std::function<void(QDialog&)>> oks(p.dialogs, [](QDialog& d) { d.accept(); });
            answer_dialogs(oks, &answered);
            frame().m_items.at(p.id)->trigger();
            EXPECT_EQ(answered, p.dialogs);
            EXPECT_EQ(document_json(e, true), want);
        }
}

// The resize form opened from the menu: a locked size typed, the drawing scaled accordingly.
TEST_F(EditTransformMenuTest, ResizeFromTheMenu) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    e.m_language = 2;
    work({});
    e.m_resize_lock = 1;
    int answered = 0;
    answer_dialogs({[](QDialog& d) {
                       auto& f = static_cast<ResizeForm&>(d);
                       EXPECT_EQ(f.size_x->text(), "55");
                       f.size_x->selectAll();
                       QTest::keyClicks(f.size_x, "110");
                       EXPECT_EQ(f.size_y->text(), "20");
                       f.accept();
                   }},
                   &answered);
    frame().m_items.at(32969)->trigger();
    EXPECT_EQ(answered, 1);
    e.update_extents(1);
    EXPECT_NEAR(e.m_ext_max_x - e.m_ext_min_x, 110, 1e-9);
    EXPECT_NEAR(e.m_ext_max_y - e.m_ext_min_y, 20, 1e-9);
}

}  // namespace

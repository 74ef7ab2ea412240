// The milling entries of the Industry menu in the real window: each enabled; the frame and
// concave forms opened from their items, driven with QTest in both languages, OK storing and
// Cancel leaving everything as it was; the concave form's open and save buttons through the
// window's file dialogs; the generic prompts of the others.
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>

#include "commands/concave_dialog.h"
#include "app/menu_table.h"
#include "commands/ui/concave_form.h"
#include "commands/ui/frame_form.h"
#include "commands/ui/param_form.h"
#include "document_json.h"
#include "engine_fixture.h"
#include "ui_fixture.h"

namespace {

// 32785 opens the frame form and 32891 the concave form; the other five open generic prompts and
// are listed again by hand in GenericPromptsCancelCleanly, so a new id of that kind belongs in
// both places.
const int kMilling[] = {32785, 32789, 32891, 32893, 33452, 33484, 33522};

class MillingMenuTest : public UiTest {
protected:
    // Resets the drawing and the stored values before each pass, so nothing kept by one language
    // or command reaches the next. It leaves one selected 100 by 200 rectangle with its corner at
    // the origin, which is why a piece count of 2 later means exactly one piece was added.
    static void work() {
        Cengine& e = theEngine;
        e.new_document(nullptr);
        Cpiece p(make_pline({{0, 0, 0}, {100, 0, 0}, {100, 200, 0}, {0, 200, 0}, {0, 0, 0}}, 1));
        p.select(1);
        e.add_piece(p);
        e.end_edit(1);
        for (double& m : e.m_concave_margins) m = 10;
        e.m_concave_corner_rt = e.m_concave_corner_rb = 0;
        // The concave form shows these as its r and d among others: 5 against 20 is accepted, and
        // typing 4 for d makes r the larger and gets the refusal.
        e.m_concave_slot_radius = 5, e.m_concave_slot_width = 10, e.m_concave_slot_depth = 20;
        e.m_concave_horizontal = 0;
        e.m_concave_st1 = e.m_concave_st2 = e.m_concave_st3 = 0;
        e.m_concave_sb1 = e.m_concave_sb2 = e.m_concave_sb3 = 0;
        e.m_param_prompt = 1;
    }
    // Selecting everything first makes the keys replace the preset; otherwise "5" typed into a
    // field showing "10" would be added to it.
    static void type(QLineEdit* edit, const char* text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
};

TEST_F(MillingMenuTest, FrameFormStoresOnOkAndNothingOnCancel) {
    ASSERT_EQ(start(), 1);
    for (int id : kMilling) EXPECT_TRUE(frame().m_items.at(id)->isEnabled()) << id;
    for (int lang : {0, 2}) {
        SCOPED_TRACE(lang);
        Cengine& e = theEngine;
        // Set before the item is triggered, because the form is built during the trigger and takes
        // its title from the language at that moment.
        e.m_language = lang;
        work();
        const std::string before = document_json(e);
        bool driven = false;
        // Titled with the command's name in the window's language, no longer "frame" in every one.
        when_shown<FrameForm>(&driven, [lang](FrameForm& f) {
            EXPECT_EQ(f.windowTitle(), QString::fromUtf8(lang ? "add frame" : "添加外框 add frame"));
            EXPECT_EQ(f.fields[0]->text(), "10");
            type(f.fields[0], "5");
            f.reject();
        });
        // The form runs inside this call, so its driver has to be registered beforehand. The check
        // of driven that follows matters: had no form come up, the expectations inside the driver
        // would have been skipped silently.
        frame().m_items.at(32785)->trigger();
        EXPECT_TRUE(driven);
        EXPECT_EQ(document_json(e), before);
        EXPECT_EQ(e.m_concave_margins[0], 10);

        driven = false;
        int warned = 0;
        when_shown<FrameForm>(&driven, [&warned, lang](FrameForm& f) {
            type(f.fields[0], "5");
            type(f.fields[5], "600");
            // Queued before accept(), which does not return while the message box is open. The
            // timer fires inside the box's own event loop, where the box is the active modal
            // widget; queued after accept(), it would never get its turn.
            QTimer::singleShot(0, [&warned, lang] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    ++warned;
                    // The refusal in the interface's language.
                    EXPECT_EQ(box->text(), lang <= 1 ? "请输入一个介于 0 和 500 之间的数字。"
                                                      : "Please enter a number between 0 and 500.");
                    box->close();
                }
            });
            f.accept();
            // A refused OK must leave the form open with its other entries intact: the 5 typed
            // into the first field is not typed again, yet it is the margin stored in the end.
            EXPECT_TRUE(f.isVisible());
            // 0 is the lower end of the accepted range. No timer is waiting for this second OK, so
            // it has to pass without a message box.
            type(f.fields[5], "0");
            f.accept();
        });
        frame().m_items.at(32785)->trigger();
        EXPECT_TRUE(driven);
        EXPECT_EQ(warned, 1);
        EXPECT_EQ(e.m_concave_margins[0], 5);
        // Fatal on failure, since the next lines index the second piece.
        ASSERT_EQ(e.m_pieces.size(), 2u);
        e.m_pieces[1]->calc_box(1);
        // The rectangle's left edge is at x = 0, so a margin of 5 puts the frame's at 0 - 5 = -5;
        // the preset margin of 10 would have given -10.
        EXPECT_NEAR(e.m_pieces[1]->min_x, -5, 1e-9);
    }
}

// Opens the form three times per language: refused, cancelled, then accepted. The accepted run
// comes last because it changes the drawing, while the first two are both compared with the same
// snapshot.
TEST_F(MillingMenuTest, ConcaveFormChecksAndStores) {
    ASSERT_EQ(start(), 1);
    struct Case {
        int lang;
        const char* horizontal;
        const char* d_caption;
    };
    // Captions are compared whole, so the trailing space in "d " counts.
    for (const Case& c : {Case{0, "是否横向", "d 卡槽深度"}, Case{2, "is horizontal", "d "}}) {
        SCOPED_TRACE(c.lang);
        Cengine& e = theEngine;
        e.m_language = c.lang;
        work();
        const std::string before = document_json(e);
        // r 5 and d 4: refused after OK, nothing stored or drawn.
        bool driven = false;
        when_shown<ConcaveForm>(&driven, [&c](ConcaveForm& f) {
            EXPECT_EQ(f.horizontal->text(), QString::fromUtf8(c.horizontal));
            bool captioned = false;
            for (QLabel* l : f.findChildren<QLabel*>()) captioned = captioned || l->text() == QString::fromUtf8(c.d_caption);
            EXPECT_TRUE(captioned);
            EXPECT_FALSE(f.field("r2")->isEnabled());
            EXPECT_EQ(f.field("r")->text(), "5");
            type(f.field("d"), "4");
            f.accept();
        });
        frame().m_items.at(32891)->trigger();
        EXPECT_TRUE(driven);
        // Unlike the frame form's range check, this refusal arrives through msgs and not in a box
        // over the open form, so the driver needs no timer to close one.
        EXPECT_TRUE(msgs.saw(c.lang ? "error parameter error: r > d" : "error参数错误: r > d"));
        EXPECT_EQ(e.m_concave_slot_depth, 20);
        EXPECT_EQ(document_json(e), before);

        driven = false;
        when_shown<ConcaveForm>(&driven, [](ConcaveForm& f) {
            type(f.field("st1"), "30");
            f.reject();
        });
        frame().m_items.at(32891)->trigger();
        EXPECT_TRUE(driven);
        EXPECT_EQ(e.m_concave_st1, 0);
        EXPECT_EQ(document_json(e), before);

        driven = false;
        when_shown<ConcaveForm>(&driven, [](ConcaveForm& f) {
            type(f.field("st1"), "30");
            // The box starts unchecked because work() stores 0. The picture must follow each click
            // at once, and the second click restores the unchecked state before OK.
            f.horizontal->click();
            EXPECT_TRUE(f.picture->crosswise);
            f.horizontal->click();
            EXPECT_FALSE(f.picture->crosswise);
            f.accept();
        });
        frame().m_items.at(32891)->trigger();
        EXPECT_TRUE(driven);
        EXPECT_EQ(e.m_concave_st1, 30);
        // The rectangle plus one new piece, which also shows that the refused and cancelled runs
        // added none.
        EXPECT_EQ(e.m_pieces.size(), 2u);
    }
}

// Save writes what the form shows; open brings a saved file's values back into the form.
TEST_F(MillingMenuTest, ConcaveFormSavesAndOpensCcvFiles) {
    ASSERT_EQ(start(), 1);
    work();
    const std::string dir = theEngine.m_exe_dir;
    bool driven = false;
    when_shown<ConcaveForm>(&driven, [&dir](ConcaveForm& f) {
        type(f.field("st1"), "33");
        type(f.field("hx"), "12");
        bool saved = false;
        // The file dialog opens within the save button's click, while the concave form is still
        // being driven, so this inner driver must be in place before the click.
        when_shown<QFileDialog>(&saved, [&dir](QFileDialog& dlg) {
            EXPECT_EQ(dlg.acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(dlg.nameFilters(), QStringList{"ccv Files (*.ccv)"});
            dlg.setDirectory(QString::fromStdString(dir));
            // "fileNameEdit" and "buttonBox" are object names inside Qt's own file dialog; a
            // native system dialog would not have these children.
            auto* name = dlg.findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->clear();
            // Typed without an ending, yet the file is read back below as t1.ccv, so saving has to
            // supply the ending.
            QTest::keyClicks(name, "t1");
            dlg.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save)->click();
        });
        f.save->click();
        EXPECT_TRUE(saved);
        // Different values go in before opening, so 33 and 12 can only come back from the file.
        type(f.field("st1"), "1");
        type(f.field("hx"), "2");
        bool opened = false;
        when_shown<QFileDialog>(&opened, [&dir](QFileDialog& dlg) {
            EXPECT_EQ(dlg.acceptMode(), QFileDialog::AcceptOpen);
            dlg.setDirectory(QString::fromStdString(dir));
            auto* name = dlg.findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->clear();
            QTest::keyClicks(name, "t1.ccv");
            dlg.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open)->click();
        });
        f.open->click();
        EXPECT_TRUE(opened);
        EXPECT_EQ(f.field("st1")->text(), "33");
        EXPECT_EQ(f.field("hx")->text(), "12");
        f.reject();
    });
    frame().m_items.at(32891)->trigger();
    EXPECT_TRUE(driven);
    std::string bytes;
    // The path is joined without a separator, so m_exe_dir must end in a slash. A failed read
    // stops here, as the size would then mean nothing.
    ASSERT_EQ(vorn::read_file(dir + "t1.ccv", &bytes), vorn::ReadResult::ok);
    EXPECT_EQ(bytes.size(), 196u);
}

// The generic prompts of the other five open from their items; Cancel changes nothing.
TEST_F(MillingMenuTest, GenericPromptsCancelCleanly) {
    ASSERT_EQ(start(), 1);
    for (int lang : {0, 2})
        for (int id : {32789, 32893, 33452, 33484, 33522}) {
            SCOPED_TRACE(id);
            theEngine.m_language = lang;
            work();
            const std::string before = document_json(theEngine);
            bool driven = false;
            when_shown<ParamForm>(&driven, [](ParamForm& f) { f.reject(); });
            frame().m_items.at(id)->trigger();
            EXPECT_TRUE(driven);
            EXPECT_EQ(document_json(theEngine), before);
        }
}

// A prompt with no title of its own is titled with the command that opened it, as its menu
// item names it in the language on show (without the item's key or dots).
TEST_F(MillingMenuTest, PromptsAreTitledWithTheirCommand) {
    ASSERT_EQ(start(), 1);
    const struct {
        int lang, id;
        const char* title;
    } cases[] = {{0, 32891, "添加凹槽 add concave"}, {2, 32891, "add concave"}, {0, 32789, "开槽 slot"},
                 {2, 32789, "slot"}, {1, 33452, "填充孔"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lang) + " " + c.title);
        theEngine.m_language = c.lang;
        work();
        QString title;
        bool driven = false;
        // Waits for the base class because the cases open different forms: 32891 the concave form,
        // the others a generic prompt.
        when_shown<QDialog>(&driven, [&title](QDialog& f) {
            title = f.windowTitle();
            f.reject();
        });
        frame().m_items.at(c.id)->trigger();
        EXPECT_TRUE(driven);
        EXPECT_EQ(title.toStdString(), c.title);
    }
    // Keys and dots go; a name without them stays as the item shows it.
    theEngine.m_language = 0;
    EXPECT_EQ(menu_command_name(theEngine, 32773), "执行勾选的优化 optimize");
    EXPECT_EQ(menu_command_name(theEngine, 33342), "另存为旧版pce save as old pce");
    theEngine.m_language = 2;
    EXPECT_EQ(menu_command_name(theEngine, 32773), "optimize");
    EXPECT_EQ(menu_command_name(theEngine, 57601), "open");
    EXPECT_EQ(menu_command_name(theEngine, 32997), "autoCad select mode");
    // An id that names no command gives an empty string.
    EXPECT_EQ(menu_command_name(theEngine, 1), "");
}

}  // namespace

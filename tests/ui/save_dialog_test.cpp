// The save commands' real dialogs under the offscreen platform: the save prompt reached from
// the File menu, and the U-disk number asked through the generic form in both languages.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>

#include "commands/ui/param_form.h"
#include "commands/vorn_doc.h"
#include "engine_fixture.h"
#include "ui_fixture.h"

namespace {

QString qtext(const char* s) { return QString::fromUtf8(s); }

class SaveDialogTest : public UiTest {
protected:
    // The base set-up runs first, and the folder path is then built from the engine's program
    // directory. The path keeps its trailing slash because the tests append bare file names to it.
    void SetUp() override {
        UiTest::SetUp();
        Cengine& e = theEngine;
        dir = e.m_exe_dir + "saved/";
        vorn::make_dir(dir);
    }
    // The settings the commands read, set after the start has loaded the stored ones.
    static void one_square() {
        Cengine& e = theEngine;
        e.m_pce_version = 4;
        e.m_work_x = 2400;
        e.m_work_y = 1500;
        e.m_close_to_axis = 0;
        e.m_auto_save_after_send = 0;
        e.m_paging_on = 0;
        e.m_first_page = 1;
        e.m_beams = 0;
        e.new_document(nullptr);
        // Three distinct corners, with the first point repeated at the end to close the outline.
        Cpiece p(make_pline({{500, 500, 0}, {510, 500, 0}, {510, 510, 0}, {500, 500, 0}}, 1));
        e.add_piece(p);
        e.end_edit(1);
    }
    std::string dir;
};

TEST_F(SaveDialogTest, SaveAsPceFromTheMenu) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    one_square();
    // The job name is set before the menu item fires, since the prompt is expected to open with it
    // already filled in as "job7.pce".
    e.m_job_name = "job7";
    QAction* item = frame().m_items.at(57603);
    ASSERT_TRUE(item->isEnabled());
    bool driven = false;
    // The handler is registered before the trigger so that it is waiting when the prompt appears.
    // An ASSERT inside it leaves only the lambda, and the driven flag shows afterwards that the
    // prompt came up at all.
    when_shown<QFileDialog>(&driven, [this](QFileDialog& dlg) {
        EXPECT_EQ(dlg.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dlg.nameFilters(), QStringList{"pce Files (*.pce)"});
        EXPECT_EQ(dlg.defaultSuffix(), "pce");
        EXPECT_FALSE(dlg.testOption(QFileDialog::DontConfirmOverwrite));
        auto* name = dlg.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), "job7.pce");  // the drawing's name with the suffix
        dlg.setDirectory(QString::fromStdString(dir));
        name->clear();
        // Typed without an extension: the default suffix turns "name" into "name.pce", the file
        // read back below.
        QTest::keyClicks(name, "name");
        auto* box = dlg.findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_TRUE(box && box->button(QDialogButtonBox::Save));
        box->button(QDialogButtonBox::Save)->click();
    });
    item->trigger();
    EXPECT_TRUE(driven);
    std::string got, want;
    ASSERT_EQ(vorn::read_file(dir + "name.pce", &got), vorn::ReadResult::ok);
    // The same drawing is written directly with version 4, the value one_square set, so the menu's
    // file can be compared with it byte for byte.
    ASSERT_EQ(e.write_pce(dir + "ref.pce", 4, 0), 0);
    ASSERT_EQ(vorn::read_file(dir + "ref.pce", &want), vorn::ReadResult::ok);
    EXPECT_EQ(got, want);
    EXPECT_EQ(frame().m_doc->m_message, "save pce \"" + dir + "name.pce\"");
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(SaveDialogTest, UsbDiskNumberInTheGenericForm) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    one_square();
    e.m_usb_dir = dir;
    struct Case {
        int lang;
        const char* caption;
        bool confirm;
    };
    const Case cases[] = {{1, "文件编号(0-9)", true}, {2, "0--9", true}, {1, "文件编号(0-9)", false}, {2, "0--9", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        SCOPED_TRACE(c.confirm);
        e.m_language = c.lang;
        // Starts at 3, which differs from both the 0 the form shows and the 9 typed, so a
        // cancelled form must leave 3 and a confirmed one must give 9.
        e.m_usb_file_number = 3;
        // The confirmed cases leave this file behind; without the removal the cancelled ones after
        // them would find it and fail.
        std::remove((dir + "ufile_9.ufl").c_str());
        bool driven = false;
        when_shown<ParamForm>(&driven, [&c](ParamForm& form) {
            ASSERT_FALSE(form.value_labels.empty());
            EXPECT_EQ(form.value_labels[0]->text(), qtext(c.caption));
            EXPECT_EQ(form.value_edits[0]->text().toDouble(), 0.0);
            if (!c.confirm) {
                form.reject();
                return;
            }
            form.value_edits[0]->setText("9");
            form.accept();
        });
        frame().m_items.at(33175)->trigger();
        EXPECT_TRUE(driven);
        EXPECT_EQ(e.m_usb_file_number, c.confirm ? 9 : 3);
        EXPECT_EQ(vorn::file_exists(dir + "ufile_9.ufl"), c.confirm);
    }
    // Each unexpected message fails the test with its own text.
    for (const auto& m : msgs.shown) ADD_FAILURE() << m.text;
}

}  // namespace

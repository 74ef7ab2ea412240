// The file-name string and projector zone dialogs as the window shows them, driven offscreen
// through their menu commands as an operator would.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include "commands/ui/projector_form.h"
#include "commands/ui/send_name_form.h"
#include "ui_fixture.h"

namespace {

TEST_F(UiTest, SendNameListChangesTheModeEvenWhenCancelled) {
    Cengine& e = theEngine;
    e.m_send_name_mode = 0;
    e.m_send_name = "saved";
    // The two names differ, so the text in the field tells which of them the dialog is showing.
    e.m_job_name = "title";
    ASSERT_EQ(start(), 1);
    ASSERT_TRUE(frame().command_built(33411));
    bool seen = false;
    // Set up before the command, which does not return until the dialog is closed.
    fill_next_dialog<SendNameForm>([&seen](SendNameForm& f) {
        seen = true;
        ASSERT_EQ(f.list->count(), 3);
        EXPECT_EQ(f.list->itemText(0), "no auto send");
        EXPECT_EQ(f.list->itemText(2), "get file name");
        EXPECT_EQ(f.name->text(), "title");
        f.list->setCurrentIndex(1);  // as a click on the list would
        // The mode changes with the choice itself, before OK or Cancel, and the field switches
        // from the job's name to the saved one.
        EXPECT_EQ(theEngine.m_send_name_mode, 1);
        EXPECT_EQ(f.name->text(), "saved");
        f.reject();
    });
    frame().run_command(33411);
    EXPECT_TRUE(seen);
    EXPECT_EQ(e.m_send_name_mode, 1);
    EXPECT_EQ(e.m_send_name, "saved");
}

TEST_F(UiTest, ProjectorDialogRefusesACountOfTen) {
    Cengine& e = theEngine;
    e.m_language = 0;
    e.m_projector_count = 2;
    // Engine zones count from 1 and the form's rows from 0: row 0 shows zone 1, and row 2, filled
    // in below, is zone 3.
    e.m_zone_x1[1] = 0, e.m_zone_x2[1] = 1200, e.m_zone_y1[1] = 0, e.m_zone_y2[1] = 1500;
    ASSERT_EQ(start(), 1);
    int refused = 0;
    fill_next_dialog<ProjectorForm>([&refused](ProjectorForm& f) {
        EXPECT_EQ(f.count_label->text(), "投影仪数量");
        EXPECT_EQ(f.columns[0]->text(), "起点x");
        EXPECT_EQ(f.count->text(), "2");
        EXPECT_EQ(f.zones[0][1]->text(), "1200");
        f.count->setText("10");
        // The refusal is a warning box; closing it leaves the dialog open.
        QTimer::singleShot(0, [&refused] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++refused;
                box->close();
            }
        });
        f.accept();
        EXPECT_TRUE(f.isVisible());
        f.count->setText("4");
        f.zones[2][1]->setText("900");
        f.accept();
    });
    frame().run_command(33189);
    // One refusal, for 10; the second accept(), with 4, goes through without a warning.
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(e.m_projector_count, 4);
    EXPECT_EQ(e.m_zone_x2[3], 900);
    // Zone 1 was not edited and keeps its value.
    EXPECT_EQ(e.m_zone_x2[1], 1200);
}

}  // namespace

// The machine parameter dialog and the register editor, opened from the File menu of a real
// window and driven as an operator would, against the loopback machine; their pictures are
// written into "screenshots/".
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <cstring>

#include "loopback.h"
#include "machine_sim.h"
#include "settings/ui/param_dlg.h"
#include "settings/ui/reg_dlg.h"
#include "ui_fixture.h"

using vorn_test::MachineSim;
using vorn_test::SimRequest;

namespace {

// Runs body on the next modal dialog of type T, then closes it.
template <class T>
void on_modal(std::function<void(T&)> body) {
    // Armed before the command, the timer runs within the dialog's own event loop while
    // run_command() is still waiting. Bodies may therefore capture the test's locals by reference.
    // If the modal widget is of another type it is closed, so that the command can return.
    QTimer::singleShot(0, [body] {
        auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no dialog";
            if (auto* w = QApplication::activeModalWidget()) w->close();
            return;
        }
        body(*d);
        d->reject();
    });
}

// Gives the captions as UTF-8, the form in which the expected Chinese and English strings are
// written.
std::vector<std::string> label_texts(const CparamDlg& d) {
    std::vector<std::string> out;
    for (QLabel* l : d.m_labels) out.push_back(l->text().toStdString());
    return out;
}

bool has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

void save_shot(QWidget& w, const QString& name) {
    // The directory must exist before save(), which would otherwise return false and fail the
    // expectation.
    QDir().mkpath("screenshots");
    EXPECT_TRUE(w.grab().save("screenshots/" + name));
}

}  // namespace

// The fixture points the engine at a loopback address where a test may put a MachineSim, and gives
// it a known board number and date. Most of a test runs in the on_modal() body while run_command()
// blocks; what the machine received and what stayed in the engine can be checked after it returns.
class MachineDialogsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        vorn_test::use_test_local_address();
        // The same address as in head1(): if the two differ, the dialogs find no machine.
        const uint32_t ip = vorn_test::test_ip(10);
        vorn_test::put_address(theEngine.m_machine_ip, ip);
        theEngine.m_port = 1234;
        theEngine.m_board_date = 6241122;
        theEngine.m_board_id = 4711;
        // The timings are globals, so TearDown() puts the defaults back for later tests.
        g_param_timing = ParamTiming{300, 300};
        g_register_timing = RegisterTiming{300};
    }
    void TearDown() override {
        g_param_timing = ParamTiming{};
        g_register_timing = RegisterTiming{};
        // Links to the simulated machine are closed before the base class takes the window down.
        theEngine.close_all_links();
        UiTest::TearDown();
    }
    static MachineSim::Options head1() {
        MachineSim::Options o;
        o.base_ip = vorn_test::test_ip(10);
        return o;
    }
};

TEST_F(MachineDialogsTest, ParamDialogInBothLanguages) {
    struct Case {
        int language;
        const char* tag;
        std::vector<std::string> buttons;
        std::vector<std::string> labels;  // among the labels
        const char* homing_x0;            // the first item of the X homing switch
        const char* tool0;
    };
    // The buttons must match in full and in order, while the labels are a sample that must occur
    // among the dialog's labels.
    const Case cases[] = {
        {1, "zh", {"read打开文件", "save保存参数", "set电脑到机器", "get机器到电脑", "更新幅面到配置选项", "exit 关闭"},
         {"细分数", "一圈距离", "X幅面", "刀深", "SP1", "Vcut2", "cut2", "Zrad", "Z2- 余地", "主板编号", "软件", "定制"},
         "X常开", "空"},
        {3, "en", {"read file", "save param", "set to machine", "get from machin", "reflash workrect", "exit"},
         {"X", "down", "up", "SP1", "Vcut2", "cut2", "Zrad", "Z2-", "boardID", "soft", "custom", "cut ang"},
         "X N O", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        theEngine.m_language = c.language;
        start();
        bool shown = false;
        on_modal<CparamDlg>([&](CparamDlg& d) {
            shown = true;
            std::vector<std::string> buttons;
            // This order must stay the same as in the buttons lists of the cases, since the
            // vectors are compared as a whole.
            for (QPushButton* b : {d.m_read, d.m_save, d.m_set_button, d.m_get, d.m_reflash, d.m_exit})
                buttons.push_back(b->text().toStdString());
            EXPECT_EQ(buttons, c.buttons);
            const std::vector<std::string> labels = label_texts(d);
            for (const std::string& l : c.labels) EXPECT_TRUE(has(labels, l)) << l;
            if (c.language > 1) {
                // The axes table's two column headings are empty in English.
                EXPECT_FALSE(has(labels, "细分数"));
                EXPECT_FALSE(has(labels, "一圈距离"));
            }
            EXPECT_EQ(d.m_lists.at(3)->itemText(0).toStdString(), c.homing_x0);
            EXPECT_EQ(d.m_lists.at(40)->itemText(0).toStdString(), c.tool0);
            // Forty items mean indices 0 to 39, so a stored tool type of 40 has no item; the next
            // test relies on that.
            EXPECT_EQ(d.m_lists.at(40)->count(), 40);
            EXPECT_EQ(d.m_edits.at(kParBoardId)->text(), "4711");
            EXPECT_EQ(d.m_edits.at(kParBoardDate)->text(), "6241122");
            EXPECT_TRUE(d.m_edits.at(kParBoardId)->isReadOnly());
            EXPECT_TRUE(d.m_edits.at(kParBoardDate)->isReadOnly());
            EXPECT_TRUE(d.m_edits.at(134)->isReadOnly());
            EXPECT_FALSE(d.m_edits.at(26)->isReadOnly());
            EXPECT_EQ(d.m_edits.at(149)->text(), "5.5");
            EXPECT_EQ(d.m_lists.at(139)->currentIndex(), 1);
            // The whole set is reachable on a smaller screen: the area scrolls.
            EXPECT_TRUE(d.m_scroll->widgetResizable());
            save_shot(d, QString("param_dialog_%1.png").arg(c.tag));
            d.resize(800, 500);
            save_shot(d, QString("param_dialog_small_%1.png").arg(c.tag));
            // The button closes the dialog here, ahead of the reject() in on_modal(), so the
            // result checked below is the button's own.
            d.m_exit->click();
            EXPECT_FALSE(d.isVisible());
            EXPECT_EQ(d.result(), QDialog::Rejected);
        });
        ASSERT_TRUE(frame().run_command(33091));
        EXPECT_TRUE(shown);
        EXPECT_TRUE(frame().command_built(33091));
        app.reset();
    }
}

TEST_F(MachineDialogsTest, ParamDialogButtons) {
    // The work size is set to known numbers, so that a refused reflash can be seen to leave 2400
    // in place.
    theEngine.m_language = 2;
    theEngine.m_work_x = 2400;
    theEngine.m_work_y = 1500;
    MachineSim sim(head1());
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string dir = theEngine.m_exe_dir;
    // A file with a tool type of 40 for SP1, which no item shows, and values the controller's
    // checks let through.
    std::string bytes;
    ASSERT_EQ(vorn::read_file(std::string(VORN_TEST_DATA) + "/params/sentinel.par", &bytes), vorn::ReadResult::ok);
    // Three int32 values are patched into the raw file bytes. Field numbers are not file
    // positions: byte 60 is shown in edit 16, byte 120 in edit 26, and byte 208 in list 40.
    const int32_t tool40 = 40, pulses = 3200, homing = 1;
    std::memcpy(bytes.data() + 208, &tool40, 4);
    std::memcpy(bytes.data() + 60, &pulses, 4);
    std::memcpy(bytes.data() + 8, &homing, 4);
    ASSERT_TRUE(vorn::write_file_atomic(dir + "in.par", bytes));
    start();
    on_modal<CparamDlg>([&](CparamDlg& d) {
        // Reflash right after opening: a work size of 0 was never read from a machine.
        d.m_reflash->click();
        // With no work size from a machine or file yet, reflash asks for one and must not copy
        // zeros over the engine's size.
        EXPECT_TRUE(msgs.saw("please [get from machine]"));
        EXPECT_EQ(theEngine.m_work_x, 2400);

        answer_file_dialog([](QFileDialog& f) { EXPECT_EQ(f.nameFilters(), QStringList{"par File (*.par)"}); },
                           dir + "in.par");
        d.m_read->click();
        EXPECT_EQ(d.m_edits.at(16)->text(), "3200");
        EXPECT_EQ(d.m_edits.at(21)->text(), "21.25");
        EXPECT_EQ(d.m_lists.at(40)->currentIndex(), -1);  // tool type 40: no choice shown
        EXPECT_EQ(d.m_lists.at(41)->currentIndex(), -1);  // 41: no item either

        // A value typed and saved at once is in the file (it used to be left out).
        d.m_edits.at(26)->setText("41");
        d.m_edits.at(27)->setText("41");
        answer_file_dialog(
            [](QFileDialog& f) {
                EXPECT_EQ(f.acceptMode(), QFileDialog::AcceptSave);
                EXPECT_EQ(f.defaultSuffix(), "par");
                EXPECT_EQ(f.nameFilters(), QStringList{"par Files (*.par)"});
            },
            dir + "out");
        // The name was given as "out"; the dialog's default suffix makes it out.par, the file read
        // next.
        d.m_save->click();
        std::string out;
        ASSERT_EQ(vorn::read_file(dir + "out.par", &out), vorn::ReadResult::ok);
        int32_t x = 0, sp1 = 0;
        std::memcpy(&x, out.data() + 120, 4);
        std::memcpy(&sp1, out.data() + 208, 4);
        EXPECT_EQ(x, 41);
        EXPECT_EQ(sp1, 40);  // the list with no choice kept its value

        // Reflash takes the typed work size too.
        d.m_edits.at(27)->setText("42");
        d.m_reflash->click();
        // Edits 26 and 27 are the work size in X and Y: 41 is still there from the save step and
        // 42 was typed just now.
        EXPECT_EQ(theEngine.m_work_x, 41);
        EXPECT_EQ(theEngine.m_work_y, 42);
        EXPECT_TRUE(msgs.saw(" succeed"));

        // A field that holds no number stops save, set and reflash; nothing goes to the machine.
        d.m_edits.at(22)->setText("abc");
        // Earlier messages are dropped so that back() can be nothing but the answer to this click.
        msgs.shown.clear();
        d.m_set_button->click();
        // The refusal comes before the first request, so a bad field cannot leave the machine with
        // half of a set.
        EXPECT_TRUE(sim.requests().empty());
        ASSERT_FALSE(msgs.shown.empty());
        // rfind() from position 0 tests for a prefix; the rest of the text is left open.
        EXPECT_EQ(msgs.shown.back().text.rfind("not a number: ", 0), 0u);
        // A valid number has to be back in the field, or the next set would be refused as well.
        d.m_edits.at(22)->setText("22.25");

        // Set, then get back what was set; the list still shows no choice for tool type 40.
        msgs.shown.clear();
        d.m_lists.at(41)->setCurrentIndex(3);
        d.m_set_button->click();
        EXPECT_TRUE(msgs.shown.empty()) << msgs.shown[0].text;
        // Lists 40 and 41 arrive as the first two entries of block 6. The first goes out as the
        // stored 40 although its list shows no choice, not as the index -1.
        EXPECT_EQ(sim.params().blocks.at(6).at(0), 40);
        EXPECT_EQ(sim.params().blocks.at(6).at(1), 3);
        // The field is spoiled on purpose: the 41 seen after get must then have come back from the
        // machine.
        d.m_edits.at(26)->setText("7");
        d.m_get->click();
        EXPECT_EQ(d.m_edits.at(26)->text(), "41");
        EXPECT_EQ(d.m_lists.at(41)->currentIndex(), 3);
        EXPECT_EQ(d.m_lists.at(40)->currentIndex(), -1);
    });
    ASSERT_TRUE(frame().run_command(33091));
    const std::vector<SimRequest> got = sim.requests();
    ASSERT_FALSE(got.empty());
    // Set was clicked before get, so the log opens with a set request and ends with a get request.
    EXPECT_EQ(got.front().text, "spr(0)");
    EXPECT_EQ(got.back().text, "gpr(20)");
    // The copied work size was saved with the settings.
    theEngine.m_work_x = 1;
    // m_work_x was just overwritten with 1, so the 41 found after loading can come from the saved
    // settings alone.
    ASSERT_EQ(theEngine.load_params(0), 0);
    EXPECT_EQ(theEngine.m_work_x, 41);
}

TEST_F(MachineDialogsTest, RegisterEditor) {
    theEngine.m_language = 1;
    MachineSim sim(head1());
    ASSERT_TRUE(sim.ok()) << sim.error();
    vorn_test::SimStatus st;
    st.get_unset = true;
    // These values are picked for the later steps: 210 equals the file's, 211 and 1201 differ from
    // it, and 238 is missing from the file.
    st.registers[210] = 1500;
    st.registers[211] = 200;
    st.registers[238] = 150;
    st.registers[1201] = 30;
    sim.set_status(1, st);
    const std::string dir = theEngine.m_exe_dir;
    // A file whose 211 and 1201 differ from the machine's.
    std::vector<int32_t> values(kRegCount, kRegNone);
    values[210] = 1500, values[211] = 250, values[1201] = 45;
    // The file is a header of two int32, 1 and the register count, followed by one int32 per
    // register. Registers without a value hold kRegNone.
    std::string file(8 + 4 * kRegCount, '\0');
    const int32_t head[2] = {1, kRegCount};
    std::memcpy(file.data(), head, 8);
    std::memcpy(file.data() + 8, values.data(), 4 * kRegCount);
    ASSERT_TRUE(vorn::write_file_atomic(dir + "file.dreg", file));
    theEngine.m_job_name = "job7";
    start();
    on_modal<CregDlg>([&](CregDlg& d) {
        EXPECT_EQ(d.m_query->text(), "查询寄存器 get");
        EXPECT_EQ(d.m_file_filter->count(), 6);
        EXPECT_EQ(d.m_file_filter->itemText(5), "其他没分类的参数");
        d.m_number->setText("210");
        d.m_query->click();
        EXPECT_EQ(d.m_value->text(), "1500");
        EXPECT_EQ(d.m_note->text(), "按键移动速度X");
        // Typing a new number clears the value and the note; the set then writes the new one.
        d.m_number->selectAll();
        // Keys are sent instead of calling setText(), because QLineEdit emits textEdited only for
        // edits made by the user.
        QTest::keyClicks(d.m_number, "212");
        EXPECT_TRUE(d.m_value->text().isEmpty());
        EXPECT_TRUE(d.m_note->text().isEmpty());
        QTest::keyClicks(d.m_value, "9");
        d.m_set_one->click();
        // The set goes to the number now in the field, 212, and the register queried before it
        // keeps its 1500.
        EXPECT_EQ(sim.status(1).registers.at(212), 9);
        EXPECT_EQ(sim.status(1).registers.at(210), 1500);

        answer_file_dialog([](QFileDialog& f) { EXPECT_EQ(f.nameFilters(), QStringList{"dreg Files (*.dreg)"}); },
                           dir + "file.dreg");
        d.m_read_file->click();
        EXPECT_TRUE(msgs.saw("读出寄存器文件成功 \"" + dir + "file.dreg\""));
        // Register 121 was left at kRegNone in the file, which the pane shows as empty and not as
        // a number.
        EXPECT_TRUE(d.m_file_pane->toPlainText().startsWith("[121]=空       //主板软件版本号\n"));

        d.m_read_all->click();
        EXPECT_TRUE(d.m_machine_pane->toPlainText().contains("[210]=1500     //按键移动速度X\n"));
        d.m_machine_filter->setCurrentIndex(3);  // tool offsets
        EXPECT_TRUE(d.m_machine_pane->toPlainText().startsWith("[1200]=空        //刀具偏移X@空跑(提刀后移动)\n"));

        // Compare needs both sides, so the file and the machine were read first. The file's value
        // stands on the left: 250<>200. Tool offsets are shown in hundredths, 45 as 0.45 and 30 as
        // 0.30. Register 211 is listed even though the machine pane is filtered to tool offsets.
        d.m_compare->click();
        const QString result = d.m_result_pane->toPlainText();
        EXPECT_TRUE(result.contains("[211]  250<>200  //按键移动速度Y\n"));
        EXPECT_TRUE(result.contains("[1201]  0.45<>0.30  //刀具偏移X@笔1\n"));
        save_shot(d, "register_editor.png");

        answer_file_dialog(
            [](QFileDialog& f) {
                EXPECT_EQ(f.defaultSuffix(), "dreg");
                EXPECT_EQ(f.acceptMode(), QFileDialog::AcceptSave);
            },
            dir + "machine");
        d.m_save_machine->click();
        EXPECT_TRUE(msgs.saw("保存寄存器文件 \"" + dir + "machine.dreg\""));
        std::string saved;
        ASSERT_EQ(vorn::read_file(dir + "machine.dreg", &saved), vorn::ReadResult::ok);
        // 8 header bytes plus 4 for each of 2000 registers make 8008, the same layout as the file
        // built above.
        EXPECT_EQ(saved.size(), 8008u);

        d.m_overwrite->click();
        EXPECT_EQ(sim.status(1).registers.at(211), 250);
        EXPECT_EQ(sim.status(1).registers.at(1201), 45);
        // Two registers are written, 211 and 1201. Register 210 already agrees, and those the file
        // has no value for, such as 212 and 238, are not counted.
        EXPECT_TRUE(d.m_result_pane->toPlainText().startsWith("修改成功寄存器个数: 2 \n修改失败个数: 0\n"));
    });
    ASSERT_TRUE(frame().run_command(33491));
    // The editor must have given the link back by the time it is closed.
    EXPECT_EQ(theEngine.m_link_busy, 0);
}

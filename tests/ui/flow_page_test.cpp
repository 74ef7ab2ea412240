// The right-hand panel's flow list page and its add-operation dialog in the running program,
// driven with clicks and keys: rows moved, deleted, ticked and run through either executor,
// rows composed in the dialog, sub flows stored and read, and command recording.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest/QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/operate_panel.h"
#include "commands/vorn_doc.h"
#include "flows/flow_table.h"
#include "flows/op_catalogue.h"
#include "flows/ui/add_op_form.h"
#include "flows/ui/flow_page.h"
#include "machine/feedback.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui_fixture.h"

namespace {

// A read that does not succeed gives the text "<unreadable>" instead of an empty string, so a
// comparison with real flow file bytes fails and the printed value shows why.
std::string bytes_of(const std::string& path) {
    std::string b;
    return vorn::read_file(path, &b) == vorn::ReadResult::ok ? b : "<unreadable>";
}

// The fixture keeps three views of one flow side by side: the engine's tables (codes), the page's
// list (list_codes) and the file on disk (bytes_of(dat())). Most edits are checked by comparing
// them. A test calls start_page first, since page is null until then, and tick_edit before it uses
// a button that the edit box reveals.
class FlowPageTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // With the parameter prompt on, a command run through the document asks the operator
        // first. The executor test counts those questions to tell which executor ran a row.
        theEngine.m_param_prompt = 1;
        theEngine.m_auto_optimize = 0;
    }
    // The program with the flow page shown and the main flow of these codes (values 0.5 x
    // position for the set-parameter rows).
    void start_page(const std::vector<int>& codes) {
        theEngine.m_layout_vertical = 1;
        theEngine.m_panel_start_tab = 0;
        ASSERT_EQ(start(), 1);
        vorn::set_status_sink(&frame());
        frame().show();
        // The flow is put in after the start and before ShowCurrentPage, because set_flow fills
        // the engine's tables and the files but leaves the list alone. Tests pick rows straight
        // after start_page without refreshing the list themselves.
        set_flow(codes);
        page = static_cast<Coperate2*>(frame().flow_page());
        ASSERT_NE(page, nullptr);
        Coperate& panel = *frame().m_operate_panel;
        ASSERT_EQ(panel.current(), Coperate::kFlowPage);
        panel.ShowCurrentPage();
        qt_app().processEvents();
        ASSERT_TRUE(page->isVisible());
        // Messages from the start-up are dropped, so that last_message and the checks on
        // msgs.shown see only what the test's own clicks raise.
        msgs.shown.clear();
    }
    // Empties every table, sub flows and their names included, and fills table 0 with ticked rows.
    // Codes {4001, 4003} get the values 0.0 and 0.5. A test that calls this once the page is up
    // must call page->RefreshList() as well, and may pass at most kFlowRows codes.
    static void set_flow(const std::vector<int>& codes) {
        for (flow_table& t : theEngine.m_flows) t = flow_table{};
        flow_table& f = theEngine.m_flows[0];
        f.rows = int(codes.size());
        for (size_t i = 0; i < codes.size(); ++i) {
            f.code[i] = codes[i];
            f.checked[i] = 1;
            f.param[i] = 0.5 * double(i);
        }
        // Saving here makes memory and files agree at the outset, so a later difference in
        // oplist.dat comes from the action under test.
        theEngine.save_flows();
    }
    // A sub flow of n rows, codes 3001 on.
    static void set_rows(flow_table& t, int n) {
        // The reset also clears the table's name. Nothing is saved here: the new rows exist in
        // memory until some other step writes the flow files. With n = 3 the codes are 3001, 3002
        // and 3003.
        t = flow_table{};
        t.rows = n;
        for (int i = 0; i < n; ++i) {
            t.code[i] = 3001 + i;
            t.checked[i] = 1;
        }
    }
    std::vector<int> codes() const {
        const flow_table& f = theEngine.m_flows[0];
        return std::vector<int>(f.code, f.code + f.rows);
    }
    // Reads the codes back from the text of column 0, so that comparing with codes() shows whether
    // the widget has the same rows in the same order as the engine.
    std::vector<int> list_codes() const {
        std::vector<int> out;
        for (int i = 0; i < page->m_list->rowCount(); ++i) out.push_back(page->m_list->item(i, 0)->text().toInt());
        return out;
    }
    // selectedRows reports a row only when it is selected across its whole width, so a single
    // selected cell would not count here.
    std::vector<int> selected() const {
        std::vector<int> out;
        for (const QModelIndex& i : page->m_list->selectionModel()->selectedRows()) out.push_back(i.row());
        return out;
    }
    void click(QAbstractButton* b) {
        // A hidden or disabled button fails here under its object name. Clicking page->m_up before
        // tick_edit, for example, stops at this line and not at some later check on the rows.
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->objectName().toStdString();
        // A check box takes a click on its box, not on the empty width beside its caption.
        const QPoint at = qobject_cast<QCheckBox*>(b) ? QPoint(6, b->height() / 2) : b->rect().center();
        QTest::mouseClick(b, Qt::LeftButton, {}, at);
        qt_app().processEvents();
    }
    // A row picked as the operator picks it: a click on its name.
    void pick(int row) {
        QTableWidget* l = page->m_list;
        // The row has to be scrolled into sight first: visualItemRect gives its place in viewport
        // coordinates, and a row outside the viewport would put the click outside it too.
        l->scrollToItem(l->item(row, 1));
        // The click goes to column 1 because column 0 carries the row's check box, and to the
        // viewport because that is the widget which receives an item view's mouse events.
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(row, 1)).center());
    }
    // Does nothing when the box is already ticked; a plain click would then hide the editing
    // buttons again.
    void tick_edit() {
        if (!page->m_edit_box->isChecked()) click(page->m_edit_box);
    }
    std::string last_message() const { return msgs.shown.empty() ? "" : msgs.shown.back().text; }
    std::string pane1() const { return frame_ref().m_panes[kPaneGeneral]->full_text().toStdString(); }
    const CMainFrame& frame_ref() const { return *app->m_frame; }
    static std::string dat() { return theEngine.m_exe_dir + "oplist.dat"; }

    // Opens the dialog with "add" and hands it to drive.
    void with_dialog(std::function<void(AddOpForm&)> drive) {
        // The callback is registered before the click, since the dialog opens during the click and
        // driven is checked right after it. A dialog that drive leaves open is rejected, so drive
        // need not close it.
        bool driven = false;
        when_shown<AddOpForm>(&driven, [drive](AddOpForm& d) {
            drive(d);
            if (d.isVisible()) d.reject();
        });
        click(page->m_add);
        EXPECT_TRUE(driven);
    }

    // page points into the window that goes with app, so it is cleared first. After this the
    // engine's tables can still be used, while page and frame() need a new start_page.
    void stop() {
        page = nullptr;
        app.reset();
    }

    Coperate2* page = nullptr;
};

// A drop-down choice as the keyboard makes it, which raises the list's activation.
void choose(QComboBox* c, int index) {
    // The index must be one the list holds. Key_Down on the last entry changes nothing, so the
    // loops below would never reach a larger one. Going from entry 2 to entry 25 takes 23 key
    // presses.
    c->setFocus();
    while (c->currentIndex() > index) QTest::keyClick(c, Qt::Key_Up);
    while (c->currentIndex() < index) QTest::keyClick(c, Qt::Key_Down);
    // When the wanted entry is already the current one, neither loop presses a key, and this
    // signal is the only sign of a choice the form gets.
    if (c->currentIndex() == index) emit c->activated(index);
}

void press(QPushButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
    qt_app().processEvents();
}

TEST_F(FlowPageTest, EditingButtonsShowOnlyWithEditTickedAndCaptionsFollowTheLanguage) {
    start_page({1001, 4001});
    QWidget* always[] = {page->m_list, page->m_exe_one, page->m_exe_all, page->m_read, page->m_dialog_box,
                         page->m_edit_box};
    // These are the buttons that need the edit box. Any test that clicks one of them has to call
    // tick_edit first.
    QWidget* editing[] = {page->m_save, page->m_del, page->m_up, page->m_down, page->m_add, page->m_top,
                          page->m_bot, page->m_auto_box};
    for (QWidget* w : always) EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    for (QWidget* w : editing) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    click(page->m_edit_box);
    for (QWidget* w : always) EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    for (QWidget* w : editing) EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    click(page->m_edit_box);
    for (QWidget* w : editing) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();

    struct Case {
        int language;
        const char *exe_one, *top, *auto_box, *name;
    };
    const Case cases[] = {
        {0, "执行当前行", "顶部", "自动添加", "贴近坐标轴"},
        {1, "执行当前行", "顶部", "自动添加", "贴近坐标轴"},
        {2, "exe one", "top", "auto", "close to axis"},
        {3, "exe one", "top", "auto", "close to axis"},
    };
    // Setting m_language alone repaints nothing, so the page is told to take it up through
    // OnSetActive. The row's name in column 1 is checked along with the captions, since the list
    // has to be refilled in the new language too.
    for (const Case& c : cases) {
        theEngine.m_language = c.language;
        page->OnSetActive();
        EXPECT_EQ(page->m_exe_one->text().toStdString(), c.exe_one) << c.language;
        EXPECT_EQ(page->m_top->text().toStdString(), c.top) << c.language;
        EXPECT_EQ(page->m_auto_box->text().toStdString(), c.auto_box) << c.language;
        EXPECT_EQ(page->m_list->item(0, 1)->text().toStdString(), c.name) << c.language;
    }
}

TEST_F(FlowPageTest, UpAndDownMoveTheSelectedRowAndRefuseTheEnds) {
    start_page({1001, 1002, 1003, 1004, 1005});
    tick_edit();
    pick(0);
    click(page->m_up);
    EXPECT_EQ(last_message(), "please click one row(except first)");
    pick(4);
    click(page->m_down);
    EXPECT_EQ(last_message(), "please click one row(except last)");
    EXPECT_EQ(codes(), (std::vector<int>{1001, 1002, 1003, 1004, 1005}));

    // The selection moves with the row, so a second press moves it again.
    pick(2);
    click(page->m_down);
    EXPECT_EQ(selected(), std::vector<int>{3});
    click(page->m_down);
    EXPECT_EQ(selected(), std::vector<int>{4});
    // Code 1003 went from row 2 to 3 and then to 4, with 1004 and 1005 each moving up one place.
    // The click on m_up that follows swaps it with 1005 again.
    EXPECT_EQ(codes(), (std::vector<int>{1001, 1002, 1004, 1005, 1003}));
    click(page->m_up);
    EXPECT_EQ(selected(), std::vector<int>{3});
    EXPECT_EQ(codes(), (std::vector<int>{1001, 1002, 1004, 1003, 1005}));
    EXPECT_EQ(list_codes(), codes());
    EXPECT_EQ(bytes_of(dat()), vorn::flow_file_bytes(theEngine.m_flows));

    // The Chinese texts of the two refusals.
    theEngine.m_language = 1;
    pick(0);
    click(page->m_up);
    EXPECT_EQ(last_message(), "没有高亮显示的行(第一行不算)");
    pick(4);
    click(page->m_down);
    EXPECT_EQ(last_message(), "没有高亮显示的行(最后一行不算)");

    // An empty list moves nothing and says nothing.
    set_flow({});
    // set_flow has changed the tables behind the page's back; without the refresh the list would
    // still show five rows while the flow has none.
    page->RefreshList();
    msgs.shown.clear();
    for (QPushButton* b : {page->m_up, page->m_down, page->m_top, page->m_bot}) click(b);
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(FlowPageTest, TopAndBotMoveOneRowToAnEnd) {
    start_page({1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008});
    tick_edit();
    pick(4);
    click(page->m_top);
    // Row 4 goes to the top and rows 0 to 3 each move down by one; the rows below it stay where
    // they were. It is one move and not a swap of the two ends.
    EXPECT_EQ(codes(), (std::vector<int>{1005, 1001, 1002, 1003, 1004, 1006, 1007, 1008}));
    EXPECT_EQ(list_codes(), codes());
    // Unlike m_up and m_down, this move leaves no row selected, so the row has to be picked again
    // before m_bot can move it.
    EXPECT_TRUE(selected().empty());
    pick(0);
    click(page->m_bot);
    EXPECT_EQ(codes(), (std::vector<int>{1001, 1002, 1003, 1004, 1006, 1007, 1008, 1005}));
    EXPECT_EQ(list_codes(), codes());
    EXPECT_EQ(bytes_of(dat()), vorn::flow_file_bytes(theEngine.m_flows));
}

TEST_F(FlowPageTest, AMovedParameterRowKeepsItsValueAndHint) {
    theEngine.m_language = 1;
    start_page({4001, 4003});
    tick_edit();
    pick(0);
    click(page->m_down);
    const flow_table& f = theEngine.m_flows[0];
    EXPECT_EQ(f.code[1], 4001);
    // start_page gave 4001 the value 0.0 and 4003 the value 0.5. After the move row 0 holds 4003
    // with 0.5 and row 1 holds 4001 with 0.0, so each value went with its code.
    EXPECT_DOUBLE_EQ(f.param[1], 0.0);
    EXPECT_DOUBLE_EQ(f.param[0], 0.5);
    for (int row : {0, 1}) {
        const int code = f.code[row];
        EXPECT_EQ(page->m_list->item(row, 0)->text().toInt(), code);
        EXPECT_EQ(page->m_list->item(row, 2)->text().toStdString(), vorn::c_format("%g", f.param[row]));
        EXPECT_EQ(page->m_list->item(row, 3)->text().toStdString(), theEngine.op_name(code, 1));
    }
    // Makes sure the hint comparison above was not satisfied by two empty texts.
    EXPECT_FALSE(page->m_list->item(0, 3)->text().isEmpty());
}

TEST_F(FlowPageTest, RowBoxesReachTheFlowFilesOnlyWithEditTicked) {
    start_page({1001, 1002, 1003});
    const std::string before = bytes_of(dat());
    // Setting the check state raises the list's item change signal, as a click on the box would.
    // The engine's table follows at once, but with edit unticked the file keeps its old bytes.
    page->m_list->item(1, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(theEngine.m_flows[0].checked[1], 0);
    EXPECT_EQ(bytes_of(dat()), before);

    tick_edit();
    page->m_list->item(2, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(theEngine.m_flows[0].checked[2], 0);
    const std::string after = bytes_of(dat());
    EXPECT_EQ(after, vorn::flow_file_bytes(theEngine.m_flows));
    EXPECT_EQ(bytes_of(theEngine.m_exe_dir + "oplist.bak"), after);
    // Both unticked rows are in the file: the change held in memory went with the save.
    flow_table read[kFlowTables];
    int version = 0, bad = 0;
    // The file is parsed into tables of the test's own, so the three checks below speak for the
    // saved bytes and not for the engine's memory.
    ASSERT_EQ(vorn::parse_flow_file(after, read, &version, &bad), vorn::FlowParse::ok);
    EXPECT_EQ(read[0].checked[1], 0);
    EXPECT_EQ(read[0].checked[2], 0);
    EXPECT_EQ(read[0].checked[0], 1);
}

// Which executor runs a row: the document's asks for its parameters (the prompt setting is on),
// the engine's runs silently.
TEST_F(FlowPageTest, ExeOneAndDoubleClickChooseTheExecutorByDialogAndCode) {
    start_page({1003, 6003});
    vorn::ScriptedOperator op;  // cancels every form it is shown
    vorn::set_operator(&op);
    struct Case {
        int dialog;
        bool double_click;
        int row;
        bool document;
    };
    // For row 0 (code 1003) the run button uses the document's executor when the dialog box is
    // ticked, and a double click does the opposite. For row 1 (code 6003) the document's executor
    // runs in all four combinations.
    const Case cases[] = {
        {0, false, 0, false}, {1, false, 0, true}, {0, true, 0, true}, {1, true, 0, false},
        {0, false, 1, true},  {1, false, 1, true}, {0, true, 1, true}, {1, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dialog " << c.dialog << " double " << c.double_click << " row " << c.row);
        if (page->m_dialog_box->isChecked() != (c.dialog != 0)) click(page->m_dialog_box);
        // op.asked grows over the whole loop, so each case compares its size before and after.
        // Growth means the document's executor asked for parameters.
        const size_t asked = op.asked.size();
        pick(c.row);
        if (c.double_click) {
            QTableWidget* l = page->m_list;
            QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(c.row, 1)).center());
        } else {
            click(page->m_exe_one);
        }
        EXPECT_EQ(op.asked.size() > asked, c.document);
    }
    // op lives on this test's stack, so the frame is put back as operator while op still exists.
    vorn::set_operator(&frame());

    page->m_list->clearSelection();
    msgs.shown.clear();
    click(page->m_exe_one);
    EXPECT_EQ(last_message(), "please click one row");
}

TEST_F(FlowPageTest, ExeAllCheckedRunsTheCheckedRowsAndTimesOnlyTheEngineRun) {
    start_page({4001, 4003});
    Cengine& e = theEngine;
    // Running 4001 stores its value in m_near_dist and running 4003 stores its value in
    // m_overcut_dist. The presets 0.2 and -3.5 differ from the row values 1.5 and 2.5, so it shows
    // which rows ran.
    e.m_flows[0].param[0] = 1.5;
    e.m_flows[0].param[1] = 2.5;
    e.m_near_dist = 0.2;
    e.m_overcut_dist = -3.5;
    // Row 1 is unticked, so m_overcut_dist must still be -3.5 after the run; 2.5 would mean the
    // tick was ignored.
    page->m_list->item(1, 0)->setCheckState(Qt::Unchecked);
    click(page->m_exe_all);
    EXPECT_DOUBLE_EQ(e.m_near_dist, 1.5);
    EXPECT_DOUBLE_EQ(e.m_overcut_dist, -3.5);
    const std::string line = pane1();
    const size_t at = line.find("] the flow ran in ");
    ASSERT_NE(at, std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - 3), " ms");

    click(page->m_dialog_box);
    vorn::set_status_sink(nullptr);
    vorn::RecordingStatus status;
    vorn::set_status_sink(&status);
    // The setting is put back so that the 1.5 below proves the second run did its work. Without
    // that, a missing time line could simply mean that nothing ran.
    e.m_near_dist = 0.2;
    click(page->m_exe_all);
    EXPECT_DOUBLE_EQ(e.m_near_dist, 1.5);
    for (const auto& p : status.panes()) EXPECT_EQ(p.text.find("the flow ran in"), std::string::npos) << p.text;
    // status is a local object, so the frame takes over as status sink before status is destroyed.
    vorn::set_status_sink(&frame());
}

TEST_F(FlowPageTest, DelRemovesTheSelectedRowOrSaysNoneIsSelected) {
    start_page({1001, 1002, 1003});
    tick_edit();
    click(page->m_del);
    EXPECT_EQ(last_message(), "please click one row");
    EXPECT_EQ(codes(), (std::vector<int>{1001, 1002, 1003}));
    pick(1);
    click(page->m_del);
    EXPECT_EQ(codes(), (std::vector<int>{1001, 1003}));
    EXPECT_EQ(list_codes(), codes());
    EXPECT_EQ(bytes_of(dat()), vorn::flow_file_bytes(theEngine.m_flows));
}

// "save" writes the ten tables to a file of the operator's naming; "read" brings them back
// and saves them as the flow files; a cancelled dialog changes nothing.
TEST_F(FlowPageTest, SaveAndReadOplFiles) {
    start_page({1001, 4003});
    tick_edit();
    const std::string path = theEngine.m_exe_dir + "mine.opl";
    bool driven = false;
    when_shown<QFileDialog>(&driven, [](QFileDialog& d) {
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(d.defaultSuffix(), "opl");
        d.setDirectory(QString::fromStdString(theEngine.m_exe_dir));
        // "fileNameEdit" and "buttonBox" are object names inside Qt's own file dialog, so this
        // step needs that dialog and not the desktop's native one.
        auto* name = d.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->clear();
        // The name is typed without an ending; the dialog's default suffix turns "mine" into the
        // "mine.opl" that path expects.
        QTest::keyClicks(name, "mine");
        auto* box = d.findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_TRUE(box && box->button(QDialogButtonBox::Save));
        box->button(QDialogButtonBox::Save)->click();
    });
    click(page->m_save);
    ASSERT_TRUE(driven);
    const std::string saved = bytes_of(path);
    EXPECT_EQ(saved, vorn::flow_file_bytes(theEngine.m_flows));

    // A different flow is put in place first, so that the cancelled read can be seen to keep 2001
    // and the real read to bring 1001 and 4003 back.
    set_flow({2001});
    page->RefreshList();
    answer_file_dialog([](QFileDialog&) {}, "");
    click(page->m_read);
    EXPECT_EQ(codes(), std::vector<int>{2001});
    answer_file_dialog([](QFileDialog&) {}, path);
    click(page->m_read);
    EXPECT_EQ(codes(), (std::vector<int>{1001, 4003}));
    EXPECT_EQ(list_codes(), codes());
    // Reading also rewrites oplist.dat, which set_flow had just saved with the single row 2001.
    EXPECT_EQ(bytes_of(dat()), saved);
}

TEST_F(FlowPageTest, TheDialogOpensOnASelectedParameterRowWithTheSettingsValue) {
    Cengine& e = theEngine;
    e.m_overcut_dist = 1.25;
    e.m_i_notch_sp = 3;
    start_page({1001, 4003});
    tick_edit();
    pick(1);
    with_dialog([&](AddOpForm& d) {
        EXPECT_EQ(d.m_category->currentIndex(), 3);
        EXPECT_EQ(d.m_operation->currentIndex(), 2);
        EXPECT_EQ(d.m_operation->currentText().toStdString(), "4003:" + std::string(vorn::find_op(4003)->en));
        // The value shown is the current setting m_overcut_dist, 1.25. The selected row's own
        // value is 0.5 (position 1 times 0.5) and is not what the dialog offers.
        EXPECT_EQ(d.m_param->text().toStdString(), "1.25");
        // In this category entry i stands for code 4001 + i, so entry 25 is 4026, whose setting is
        // m_i_notch_sp, preset to 3 above.
        choose(d.m_operation, 25);
        EXPECT_EQ(d.m_operation->currentText().left(5).toStdString(), "4026:");
        EXPECT_EQ(d.m_param->text().toStdString(), "3");
        // Another category empties the value and starts at its first entry.
        choose(d.m_category, 0);
        EXPECT_EQ(d.m_operation->currentIndex(), 0);
        EXPECT_TRUE(d.m_param->text().isEmpty());
    });
    // Without a parameter row selected it opens on the first category.
    pick(0);
    with_dialog([](AddOpForm& d) {
        EXPECT_EQ(d.m_category->currentIndex(), 0);
        EXPECT_EQ(d.m_operation->currentIndex(), 0);
        EXPECT_EQ(d.m_operation->count(), 98);
    });
}

TEST_F(FlowPageTest, TheCategoryListHoldsTheSevenCaptionsOfTheLanguage) {
    const std::vector<std::string> zh = {"1: 优化整版图形(不用先选中线条)", "2: 选择线条", "3: 处理选中的线条",
                                         "4: 设置参数", "5: 执行子流程", "6: 画图", "7: 操作模式"};
    const std::vector<std::string> en = {"1: optimize", "2: select", "3: edit selected", "4: set param",
                                         "5: execute sub flow", "6: draw", "7: status"};
    start_page({1001});
    tick_edit();
    for (int language : {1, 2}) {
        // The language is set before each opening; every pass gets a new dialog, which takes its
        // captions from the language in force at that time.
        theEngine.m_language = language;
        with_dialog([&](AddOpForm& d) {
            std::vector<std::string> items;
            for (int i = 0; i < d.m_category->count(); ++i) items.push_back(d.m_category->itemText(i).toStdString());
            EXPECT_EQ(items, language == 1 ? zh : en);
            EXPECT_EQ(d.m_ok->text().toStdString(), language == 1 ? "添加并退出" : "add and exit");
            EXPECT_EQ(d.m_sub_flow->itemText(0).toStdString(), language == 1 ? "空" : "null");
            EXPECT_EQ(d.windowTitle(), "Dialog");
        });
    }
}

TEST_F(FlowPageTest, AddAddAndAddAndExitAppendThreeRowsAtTheEnd) {
    start_page({1001, 1002});
    tick_edit();
    pick(0);  // a selected row does not move where rows go
    bool driven = false;
    // when_shown is used directly because the dialog has to close through its own m_ok;
    // with_dialog would reject a dialog that m_ok had left open and so hide the failure.
    when_shown<AddOpForm>(&driven, [](AddOpForm& d) {
        choose(d.m_category, 1);
        choose(d.m_operation, 4);
        press(d.m_add);
        press(d.m_add);
        // The change of category puts the operation list back on its first entry, so the row added
        // by m_ok is 4001 although entry 4 was chosen before.
        choose(d.m_category, 3);
        d.m_param->setFocus();
        d.m_param->selectAll();
        QTest::keyClicks(d.m_param, "abc");
        press(d.m_ok);
    });
    click(page->m_add);
    ASSERT_TRUE(driven);
    EXPECT_EQ(codes(), (std::vector<int>{1001, 1002, 2005, 2005, 4001}));
    EXPECT_EQ(theEngine.m_flows[0].param[4], 0.0);  // "abc" is no number
    EXPECT_EQ(list_codes(), codes());
    EXPECT_EQ(bytes_of(dat()), vorn::flow_file_bytes(theEngine.m_flows));
    EXPECT_EQ(page->focusWidget(), page->m_list);

    // "abc" through the dialog's own add, and a typed number.
    with_dialog([](AddOpForm& d) {
        choose(d.m_category, 3);
        for (const char* text : {"abc", "2.75"}) {
            d.m_param->setFocus();
            d.m_param->selectAll();
            QTest::keyClicks(d.m_param, text);
            press(d.m_add);
        }
    });
    const flow_table& f = theEngine.m_flows[0];
    // Five rows from the first dialog plus two from this one. Row 5 holds "abc" read as 0.0, and
    // row 6 holds 2.75.
    ASSERT_EQ(f.rows, 7);
    EXPECT_EQ(f.code[5], 4001);
    EXPECT_EQ(f.param[5], 0.0);
    EXPECT_EQ(f.param[6], 2.75);
}

TEST_F(FlowPageTest, TheFlowStopsAtOneHundredFiftyRows) {
    // One row short of the limit, so the first press of m_add is the last that succeeds, and the
    // second meets a full flow.
    start_page(std::vector<int>(kFlowRows - 1, 1001));
    tick_edit();
    bool driven = false;
    when_shown<AddOpForm>(&driven, [this](AddOpForm& d) {
        press(d.m_add);
        EXPECT_EQ(theEngine.m_flows[0].rows, kFlowRows);
        msgs.shown.clear();
        press(d.m_add);
        EXPECT_EQ(last_message(), "out of range 150 rows");
        // Cleared so that the message checked after the dialog has closed can only come from m_ok,
        // which is refused in the same way as m_add.
        msgs.shown.clear();
        press(d.m_ok);
    });
    click(page->m_add);
    ASSERT_TRUE(driven);
    EXPECT_EQ(last_message(), "out of range 150 rows");
    EXPECT_EQ(theEngine.m_flows[0].rows, kFlowRows);

    // A full flow opens no dialog.
    msgs.shown.clear();
    theEngine.m_language = 1;
    click(page->m_add);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(last_message(), "最多只能添加150行");
    EXPECT_EQ(theEngine.m_flows[0].rows, kFlowRows);
}

TEST_F(FlowPageTest, SubFlowsAreStoredUnderANameAndReadBack) {
    start_page({1001, 5002});
    tick_edit();
    Cengine& e = theEngine;
    set_rows(e.m_flows[3], 1);
    with_dialog([&](AddOpForm& d) {
        press(d.m_read_sub);
        EXPECT_EQ(last_message(), "please select a sub flow");
        // The entry number is the table number, so entry 3 is m_flows[3]. Entry 0 is the "null"
        // choice, since table 0 is the main flow itself.
        choose(d.m_sub_flow, 3);
        press(d.m_save_sub);
        // The main flow holds 5002, a row that runs a sub flow, so storing it is refused and table
        // 3 keeps its single row.
        EXPECT_EQ(last_message(), "sub flow can not include sub flow");
        EXPECT_EQ(e.m_flows[3].rows, 1);
    });
    set_flow({1001, 1002});
    page->RefreshList();
    // set_flow has just emptied all the tables, so the sub flows are filled again. One row in
    // table 3 and two in table 4 give one case on each side of the replace question.
    set_rows(e.m_flows[3], 1);
    set_rows(e.m_flows[4], 2);
    msgs.shown.clear();
    with_dialog([&](AddOpForm& d) {
        // A sub flow of one row is replaced without a question.
        choose(d.m_sub_flow, 3);
        d.m_name->setFocus();
        d.m_name->selectAll();
        QTest::keyClicks(d.m_name, QString(40, QChar('n')));
        // Of the 40 characters typed the field keeps 31, and the name is expected at that full
        // length both in the engine and in the file read back below.
        EXPECT_EQ(d.m_name->text().size(), 31);
        press(d.m_save_sub);
        EXPECT_EQ(last_message(), "save sub flow 3 include 2 rows");
        EXPECT_EQ(e.m_flows[3].rows, 2);
        EXPECT_EQ(e.flow_name(3), std::string(31, 'n'));

        // Two rows ask first; No keeps them, Yes replaces them.
        choose(d.m_sub_flow, 4);
        msgs.shown.clear();
        msgs.answers = {vorn::kAnswerNo};
        press(d.m_save_sub);
        ASSERT_EQ(msgs.shown.size(), 1u);
        EXPECT_EQ(msgs.shown[0].text, "sub flow 4 include 2 rows,replace or not");
        EXPECT_EQ(msgs.shown[0].style, vorn::kMsgYesNo);
        // After No the table still starts with 3001, its own first row; after Yes it starts with
        // 1001, the main flow's.
        EXPECT_EQ(e.m_flows[4].code[0], 3001);
        msgs.answers = {vorn::kAnswerYes};
        press(d.m_save_sub);
        EXPECT_EQ(e.m_flows[4].code[0], 1001);
        EXPECT_EQ(last_message(), "save sub flow 4 include 2 rows");
    });
    flow_table read[kFlowTables];
    int version = 0, bad = 0;
    ASSERT_EQ(vorn::parse_flow_file(bytes_of(dat()), read, &version, &bad), vorn::FlowParse::ok);
    EXPECT_EQ(read[3].name, std::string(31, 'n'));
    EXPECT_EQ(read[4].code[1], 1002);

    // Reading a sub flow replaces the main flow and the page's list, unsaved.
    set_rows(e.m_flows[5], 3);
    // The bytes are taken after set_rows, which does not save. Their being unchanged at the end
    // shows that reading a sub flow wrote nothing.
    const std::string saved = bytes_of(dat());
    with_dialog([&](AddOpForm& d) {
        choose(d.m_sub_flow, 6);
        press(d.m_read_sub);
        EXPECT_EQ(last_message(), "sub flow 6 is empty");
        choose(d.m_sub_flow, 5);
        EXPECT_TRUE(d.m_name->text().isEmpty());
        press(d.m_read_sub);
        EXPECT_EQ(last_message(), "read sub flow 5 have 3 rows");
    });
    EXPECT_EQ(codes(), (std::vector<int>{3001, 3002, 3003}));
    EXPECT_EQ(list_codes(), codes());
    EXPECT_EQ(bytes_of(dat()), saved);
}

TEST_F(FlowPageTest, ClearLeavesTheFilesSoARestartBringsTheOldFlowBack) {
    start_page({1001, 1002, 1003});
    tick_edit();
    with_dialog([](AddOpForm& d) { press(d.m_clear); });
    EXPECT_EQ(theEngine.m_flows[0].rows, 0);
    EXPECT_EQ(page->m_list->rowCount(), 0);
    stop();
    // The start-up read of the flow files.
    ASSERT_EQ(theEngine.read_flow_file("", 0), 0);
    EXPECT_EQ(codes(), (std::vector<int>{1001, 1002, 1003}));
}

TEST_F(FlowPageTest, ReplaceWorksOnTheRowSelectedAtOpeningUntilARefill) {
    start_page({1001, 1002, 1003});
    tick_edit();
    pick(1);
    with_dialog([this](AddOpForm& d) {
        choose(d.m_category, 3);
        choose(d.m_operation, 2);
        d.m_param->setFocus();
        d.m_param->selectAll();
        QTest::keyClicks(d.m_param, "4.5");
        press(d.m_replace);
        // Row 1, picked before the dialog opened, changes from 1002 to 4003 and its neighbours
        // stay. The replacement is saved at once, unlike m_clear.
        EXPECT_EQ(codes(), (std::vector<int>{1001, 4003, 1003}));
        EXPECT_EQ(theEngine.m_flows[0].param[1], 4.5);
        EXPECT_EQ(page->m_list->item(1, 2)->text().toStdString(), "4.5");
        EXPECT_EQ(bytes_of(dat()), vorn::flow_file_bytes(theEngine.m_flows));
        // "add" refills the page, which forgets the row.
        press(d.m_add);
        msgs.shown.clear();
        press(d.m_replace);
        EXPECT_EQ(last_message(), "please select one row");
    });
    // The second m_replace was refused, so the flow differs from the earlier check only by the
    // 4003 that m_add appended.
    EXPECT_EQ(codes(), (std::vector<int>{1001, 4003, 1003, 4003}));
}

TEST_F(FlowPageTest, ARecordedCommandRefillsTheListAndUnticksAuto) {
    start_page({1001});
    tick_edit();
    click(page->m_auto_box);
    EXPECT_EQ(theEngine.m_flow_recording, 1);
    // With recording armed, one command run through the document appends its code 1097 to the main
    // flow and disarms recording again, so a second command would not be recorded.
    frame().m_doc->OnOptimizeChecked();
    qt_app().processEvents();
    EXPECT_EQ(theEngine.m_flow_recording, 0);
    EXPECT_FALSE(page->m_auto_box->isChecked());
    EXPECT_EQ(page->m_auto, 0);
    EXPECT_EQ(list_codes(), (std::vector<int>{1001, 1097}));

    // The run buttons and "edit" disarm recording too.
    click(page->m_auto_box);
    ASSERT_EQ(theEngine.m_flow_recording, 1);
    pick(0);
    click(page->m_exe_one);
    EXPECT_EQ(theEngine.m_flow_recording, 0);
    EXPECT_FALSE(page->m_auto_box->isChecked());
    // Two clicks on the box itself: the first arms recording and the second disarms it.
    click(page->m_auto_box);
    click(page->m_auto_box);
    EXPECT_EQ(theEngine.m_flow_recording, 0);
}

}  // namespace

namespace {

// Pictures of the flow page (editing buttons shown) and of the add-operation dialog in Chinese
// and in English, written into "screenshots/" beside the test programs.
TEST_F(FlowPageTest, ScreenshotsInChineseAndEnglish) {
    QDir().mkpath("screenshots");
    for (int language : {1, 2}) {
        const QString tag = language == 1 ? "zh" : "en";
        theEngine.m_language = language;
        start_page({1001, 4001, 4003, 2005, 3012, 6003});
        tick_edit();
        pick(2);
        const QImage shot = page->grab().toImage();
        // A page that had not been painted would be a nearly uniform picture; more than eight
        // colours shows that something was drawn.
        EXPECT_GT(colour_count(shot), 8);
        EXPECT_TRUE(shot.save("screenshots/flow_page_" + tag + ".png"));
        for (QWidget* w : page->findChildren<QWidget*>()) {
            // Only direct children are compared, because geometry() is relative to a widget's
            // parent and can be set against the page's rectangle for these alone.
            if (w->parentWidget() == page && w->isVisible()) {
                EXPECT_TRUE(page->rect().contains(w->geometry())) << w->objectName().toStdString();
            }
        }
        with_dialog([&](AddOpForm& d) {
            qt_app().processEvents();
            for (QPushButton* b : d.findChildren<QPushButton*>())
                EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << b->text().toStdString();
            const QImage img = d.grab().toImage();
            EXPECT_GT(colour_count(img), 8);
            EXPECT_TRUE(img.save("screenshots/add_op_" + tag + ".png"));
        });
        // The program is taken down at the end of each pass, so that the next start_page builds
        // the window from scratch in the other language.
        stop();
    }
}

}  // namespace

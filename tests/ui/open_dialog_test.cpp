// The open command's real file dialog under the offscreen platform: each file clicked in the
// folder's list is read into the drawing at once; Cancel gives the drawing from before back,
// OK opens the file clicked and processes it.
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileDialog>
#include <QListView>
#include <QTimer>
#include <QtTest/QTest>
#include <filesystem>
#include <functional>

#include "commands/vorn_doc.h"
#include "document_json.h"
#include "engine_fixture.h"
#include "test_data.h"
#include "ui_fixture.h"

namespace {

constexpr auto kReplace = std::filesystem::copy_options::overwrite_existing;

class OpenDialogTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Cengine& e = theEngine;
        e.m_add_file = 0;
        e.m_copy_add = 0;
        e.m_special_mode = 0;
        e.m_origin_x = e.m_origin_y = 0;
        e.m_auto_optimize = 0;
        // Three pieces written by pstoedit and a DXF of ezdxf, in a folder of their own.
        dir = e.m_exe_dir + "drawings/";
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(kImportData + "pstoedit_sample.hpgl", dir + "a.plt", kReplace);
        std::filesystem::copy_file(kImportData + "ezdxf_sample.dxf", dir + "b.dxf", kReplace);
    }
    // The drawing a file gives alone at the origin, as its preview shows it.
    static std::string alone(const std::string& path) {
        Cengine& e = theEngine;
        e.new_document(nullptr);
        e.read_by_extension(path, 1);
        e.close_to_axis();
        return document_json(e);
    }
    static void one_square() {
        Cengine& e = theEngine;
        e.new_document(nullptr);
        Cpiece p(make_pline({{500, 500, 0}, {510, 500, 0}, {510, 510, 0}, {500, 500, 0}}));
        e.add_piece(p);
        e.end_edit(1);
    }

    // Runs the open command; once its dialog is up, shows the folder, waits until both files
    // are listed, and hands the dialog to drive.
    void run_open(const std::function<void(QFileDialog&, QListView&)>& drive) {
        bool driven = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dlg) {
                ADD_FAILURE() << "no file dialog";
                if (QWidget* w = QApplication::activeModalWidget()) w->close();
                return;
            }
            dlg->setDirectory(QString::fromStdString(dir));
            auto* list = dlg->findChild<QListView*>("listView");
            bool listed = list && QTest::qWaitFor([&] {
                return list->model()->rowCount(list->rootIndex()) == 2 && !item_rect(*list, "b.dxf").isEmpty();
            });
            if (!listed) {
                ADD_FAILURE() << "the folder was not listed";
                dlg->reject();
                return;
            }
            drive(*dlg, *list);
            driven = true;
        });
        frame().m_doc->OnCommand(57601);
        EXPECT_TRUE(driven);
    }
    static QRect item_rect(QListView& list, const char* name) {
        QAbstractItemModel* m = list.model();
        for (int r = 0; r < m->rowCount(list.rootIndex()); ++r) {
            QModelIndex i = m->index(r, 0, list.rootIndex());
            if (i.data().toString() == name) return list.visualRect(i);
        }
        return {};
    }
    // As the operator's click on the file's name would.
    static void click(QListView& list, const char* name) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, item_rect(list, name).center());
        qt_app().processEvents();
    }

    std::string dir;
};

TEST_F(OpenDialogTest, BrowsingPreviewsAndCancelGivesTheDrawingBack) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    const std::string a_alone = alone(dir + "a.plt"), b_alone = alone(dir + "b.dxf");
    one_square();
    const std::string before = document_json(e);

    run_open([&](QFileDialog& dlg, QListView& list) {
        EXPECT_TRUE(dlg.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dlg.fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(dlg.nameFilters().size(), 18);
        click(list, "a.plt");
        EXPECT_EQ(document_json(e), a_alone);
        click(list, "b.dxf");
        EXPECT_EQ(document_json(e), b_alone);
        dlg.reject();
    });
    EXPECT_EQ(document_json(e), before);
    EXPECT_EQ(e.m_file_path, "");
}

TEST_F(OpenDialogTest, ConfirmedFileIsOpenedAndProcessed) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    // The main flow turns the drawing a quarter: what the open command runs after the read.
    e.m_auto_optimize = 1;
    e.m_exe_flow = 1;
    e.m_flows[0].rows = 1;
    e.m_flows[0].code[0] = 1038;
    e.m_flows[0].checked[0] = 1;
    e.new_document(nullptr);
    e.read_by_extension(dir + "a.plt", 0);
    e.run_flow(0, 0, 0);
    const std::string processed = document_json(e);
    one_square();

    run_open([&](QFileDialog& dlg, QListView& list) {
        click(list, "b.dxf");
        click(list, "a.plt");
        auto* box = dlg.findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_TRUE(box && box->button(QDialogButtonBox::Open));
        box->button(QDialogButtonBox::Open)->click();
    });
    EXPECT_EQ(document_json(e), processed);
    EXPECT_EQ(e.m_file_path, dir + "a.plt");
    EXPECT_EQ(frame().m_doc->GetTitle(), dir + "a.plt");
    EXPECT_TRUE(msgs.shown.empty());
}

}  // namespace

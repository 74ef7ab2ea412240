// Files dropped on the view of a real window: Qt's drag-enter and drop events carrying file
// URLs, as a file manager sends them. What is read, copies side by side, the count prompt and
// its refusals, the title, the output line and "title.txt".
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <filesystem>

#include "command_fixture.h"
#include "commands/vorn_doc.h"
#include "platform/files.h"
#include "quoted_data.h"
#include "platform/operator.h"
#include "platform/text.h"
#include "shown_view.h"

namespace fs = std::filesystem;

namespace {

// Rectangles in HPGL at 40 units a millimetre: 40 x 10 mm and 20 x 20 mm.
constexpr const char* kWide = "IN;SP1;PU0,0;PD1600,0,1600,400,0,400,0,0;";
constexpr const char* kSquare = "IN;SP1;PU0,0;PD800,0,800,800,0,800,0,0;";
// One 30 mm line in DXF.
constexpr const char* kDxfLine =
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n30\n21\n0\n0\nENDSEC\n0\nEOF\n";

class DropTest : public CommandTest<EngineTest> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        Cengine& e = theEngine;
        e.m_instance_mode = 1;
        e.m_auto_optimize = 0;
        e.m_exe_flow = 0;
        e.m_flows[0].rows = 0;
        e.m_add_file = 0;
        e.m_copy_add = 0;
        e.m_copy_count = 1;
        e.m_add_file_gap = 5;
        e.m_special_mode = 0;
        e.m_plt_rate = 1;
        e.m_close_to_axis = 0;
        e.m_work_x = 2400;
        e.m_work_y = 1500;
        view = shown_view(&doc);
    }
    void TearDown() override {
        view.reset();
        CommandTest::TearDown();
    }
    // Drags these URLs over the view and drops them; whether the view took the drag.
    bool drop(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at(100, 100);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &dropped);
        return enter.isAccepted();
    }
    bool drop(const std::string& path) { return drop({QUrl::fromLocalFile(QString::fromStdString(path))}); }
    static QUrl url(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }
    static void box(double* w, double* h) {
        theEngine.update_extents(1);
        *w = theEngine.m_ext_max_x - theEngine.m_ext_min_x;
        *h = theEngine.m_ext_max_y - theEngine.m_ext_min_y;
    }
    // The output lines written so far that begin with "drop".
    std::vector<std::string> drop_lines() const {
        std::vector<std::string> out;
        for (const auto& p : status.panes()) {
            const size_t at = p.text.find("] drop \"");
            if (at != std::string::npos) out.push_back(p.text.substr(at + 2));
        }
        return out;
    }
    // A main flow that turns the drawing a quarter, run by the after-open processing.
    static void quarter_turn_flow() {
        Cengine& e = theEngine;
        e.m_auto_optimize = 1;
        e.m_exe_flow = 1;
        e.m_flows[0].rows = 1;
        e.m_flows[0].code[0] = 1038;
        e.m_flows[0].checked[0] = 1;
    }

    std::unique_ptr<CvornView> view;
};

TEST_F(DropTest, ViewAcceptsDropsAfterItsInitialUpdate) {
    EXPECT_TRUE(view->acceptDrops());
    CvornView fresh(&doc);
    EXPECT_FALSE(fresh.acceptDrops());
}

// Of three files only the first is read; its name, in any case, picks the reader.
TEST_F(DropTest, FirstOfSeveralFilesIsReadByItsExtension) {
    const std::string a = home_file("A.PLT", kWide);
    const std::string b = home_file("b.plt", kSquare);
    const std::string c = home_file("c.plt", kSquare);
    ASSERT_TRUE(drop({url(a), url(b), url(c)}));
    EXPECT_EQ(theEngine.piece_count(), 1);
    double w = 0, h = 0;
    box(&w, &h);
    EXPECT_NEAR(w, 40, 1e-6);
    EXPECT_NEAR(h, 10, 1e-6);
    EXPECT_EQ(drop_lines(), std::vector<std::string>{"drop \"" + a + "\"(dX=40.00,dY=10.00)"});
    EXPECT_EQ(doc.GetTitle(), a);
    EXPECT_EQ(theEngine.m_start_path, a);
    EXPECT_EQ(theEngine.m_start_title, "A");
    EXPECT_EQ(theEngine.m_repaint_ticks, 1);
    EXPECT_EQ(doc.IsModified(), 0);
}

// The title ends at the name's last dot, after the last "/" or "\".
TEST_F(DropTest, TitleEndsAtTheLastDot) {
    const struct {
        const char* name;
        const char* bytes;
        const char* title;
    } cases[] = {
        {"plan.v2.dxf", kDxfLine, "plan.v2"},
        {"x\\y.z.plt", kWide, "y.z"},  // a backslash in a Linux name ends the folder part too
        {"a.b\\noext", kWide, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = home_file(c.name, c.bytes);
        drop(path);
        EXPECT_EQ(theEngine.m_start_title, c.title);
        EXPECT_EQ(doc.GetTitle(), path);
    }
    EXPECT_EQ(theEngine.piece_count(), 1);  // the last: no extension, nothing read
}

// With "copy add" the count and gap are asked; three copies stand side by side at the gap,
// none processed after opening, and the append switch is as it was.
TEST_F(DropTest, CopiesSideBySideWithoutProcessing) {
    Cengine& e = theEngine;
    quarter_turn_flow();
    e.m_copy_add = 1;
    for (int add : {0, 1}) {
        SCOPED_TRACE(add);
        e.new_document(nullptr);
        e.m_add_file = add;
        op.prompts.push_back([](vorn::ParamDialog& d) {
            d.values[0] = 3.7;  // truncated
            d.values[1] = 6;
            return 1;
        });
        const std::string path = home_file("wide.plt", kWide);
        drop(path);
        EXPECT_EQ(e.piece_count(), 3);
        double w = 0, h = 0;
        box(&w, &h);
        EXPECT_NEAR(w, 3 * 40 + 2 * 6, 1e-6);  // not turned
        EXPECT_NEAR(h, 10, 1e-6);
        EXPECT_EQ(e.m_copy_count, 3);
        EXPECT_EQ(e.m_add_file_gap, 6);
        EXPECT_EQ(e.m_add_file, add);
    }
    ASSERT_EQ(op.asked.size(), 2u);
    EXPECT_EQ(op.asked[0].value_captions[0], "count");
    EXPECT_EQ(op.asked[0].value_captions[1], "gap");
    EXPECT_EQ(op.asked[0].values[0], 1);
    EXPECT_EQ(op.asked[1].values[0], 3);  // the last count is offered again
    EXPECT_EQ(drop_lines().size(), 6u);   // one line for each copy
}

TEST_F(DropTest, CountCaptionsInChinese) {
    theEngine.m_language = 0;
    theEngine.m_copy_add = 1;
    drop(home_file("wide.plt", kWide));
    ASSERT_EQ(op.asked.size(), 1u);
    EXPECT_EQ(op.asked[0].value_captions[0], "打开的次数");
    EXPECT_EQ(op.asked[0].value_captions[1], "文件之间间隔");
}

// Cancel keeps the stored count and gap, and the drop still happens with them.
TEST_F(DropTest, CancelledCountStillDrops) {
    Cengine& e = theEngine;
    e.m_copy_add = 1;
    e.m_copy_count = 2;
    op.prompts.push_back([](vorn::ParamDialog& d) {
        d.values[0] = 50;
        return 0;
    });
    drop(home_file("wide.plt", kWide));
    EXPECT_EQ(e.piece_count(), 2);
    EXPECT_EQ(e.m_copy_count, 2);
    double w = 0, h = 0;
    box(&w, &h);
    EXPECT_NEAR(w, 2 * 40 + 5, 1e-6);
}

// More than 100 copies, or a count no int holds: "count is too large", nothing read, the
// count back to 1; the drawing and title as they were. 100 is still read.
TEST_F(DropTest, TooManyCopiesReadNothing) {
    const struct {
        const char* name;
        double typed;
        bool refused;
        int pieces;
    } cases[] = {
        {"101", 101, true, 1},
        {"1e12", 1e12, true, 1},
        {"-1e12", -1e12, true, 1},
        {"100", 100, false, 101},
    };
    Cengine& e = theEngine;
    e.m_copy_add = 1;
    const std::string base = home_file("base.plt", kSquare);
    const std::string path = home_file("small.plt", "IN;SP1;PU0,0;PD40,0;");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e.new_document(nullptr);
        ASSERT_EQ(e.read_hpgl(base, 0), 0);
        doc.SetTitle(base);
        sink.shown.clear();
        e.m_copy_count = 7;
        const double typed = c.typed;
        op.prompts.push_back([typed](vorn::ParamDialog& d) {
            d.values[0] = typed;
            return 1;
        });
        const size_t lines = drop_lines().size();
        drop(path);
        EXPECT_EQ(e.piece_count(), c.pieces);
        // One message says it all: the refused conversion adds none of its own.
        EXPECT_EQ(sink.shown.size(), c.refused ? 1u : 0u);
        EXPECT_EQ(sink.saw("count is too large"), c.refused);
        EXPECT_EQ(e.m_copy_count, c.refused ? 1 : 100);
        EXPECT_EQ(drop_lines().size(), lines + (c.refused ? 0 : 100));
        EXPECT_EQ(doc.GetTitle(), c.refused ? base : path);
        EXPECT_EQ(e.m_add_file, 0);
        EXPECT_EQ(e.m_repaint_ticks, 1);
    }
}

// An extension no reader takes reads nothing, but the drop is still announced with the size
// of the drawing as it is; that drawing is not processed a second time.
TEST_F(DropTest, UnknownExtensionStillShowsTheOutputLine) {
    Cengine& e = theEngine;
    ASSERT_EQ(e.read_hpgl(home_file("base.plt", kWide), 0), 0);
    quarter_turn_flow();
    const std::string path = home_file("notes.xyz", kWide);
    drop(path);
    EXPECT_EQ(e.piece_count(), 1);
    EXPECT_EQ(drop_lines(), std::vector<std::string>{"drop \"" + path + "\"(dX=40.00,dY=10.00)"});
    EXPECT_EQ(doc.GetTitle(), path);
    EXPECT_EQ(e.m_start_title, "notes");
}

// A drawing that replaced the old one gets the after-open processing once.
TEST_F(DropTest, DroppedDrawingIsProcessedOnce) {
    quarter_turn_flow();
    drop(home_file("wide.plt", kWide));
    double w = 0, h = 0;
    box(&w, &h);
    EXPECT_NEAR(w, 10, 1e-6);
    EXPECT_NEAR(h, 40, 1e-6);
}

// In instance mode 2 the companion program learns the file: "title.txt" in UTF-16LE.
TEST_F(DropTest, TitleFileInInstanceModeTwo) {
    Cengine& e = theEngine;
    const std::string title_file = e.m_exe_dir + "title.txt";
    vorn_test::quoted_data("图纸");
    const std::string path = home_file("图纸.plt", kWide);
    drop(path);
    EXPECT_FALSE(fs::exists(title_file));
    e.m_instance_mode = 2;
    drop(path);
    std::string bytes;
    ASSERT_EQ(vorn::read_file(title_file, &bytes), vorn::ReadResult::ok);
    EXPECT_EQ(bytes, "\xFF\xFE" + vorn::utf8_to_utf16le(path));
}

// A folder or a remote address is nothing to open: the drag is refused and a drop changes
// nothing. A remote address before a local file does not hide the file.
TEST_F(DropTest, FoldersAndRemoteAddressesDoNothing) {
    Cengine& e = theEngine;
    const std::string dir = e.m_exe_dir + "drawings";
    fs::create_directories(dir);
    doc.SetTitle("before");
    EXPECT_FALSE(drop(dir));
    EXPECT_FALSE(drop({QUrl("https://example.com/a.plt")}));
    EXPECT_FALSE(drop(QList<QUrl>{}));
    EXPECT_EQ(e.piece_count(), 0);
    EXPECT_TRUE(drop_lines().empty());
    EXPECT_EQ(doc.GetTitle(), "before");

    const std::string path = home_file("wide.plt", kWide);
    EXPECT_TRUE(drop({QUrl("https://example.com/a.plt"), url(path)}));
    EXPECT_EQ(e.piece_count(), 1);
    EXPECT_EQ(doc.GetTitle(), path);
}

// A picture is announced without a size.
TEST_F(DropTest, PictureHasNoSizeText) {
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::white);
    const std::string path = theEngine.m_exe_dir + "photo.png";
    ASSERT_TRUE(img.save(QString::fromStdString(path)));
    drop(path);
    EXPECT_EQ(drop_lines(), std::vector<std::string>{"drop \"" + path + "\""});
}

}  // namespace

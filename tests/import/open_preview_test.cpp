// The open dialog's preview without a dialog: what the drawing holds after each selection,
// with appending off and on, and the backup coming back as the commands restore it.
#include <filesystem>

#include "document_json.h"
#include "import/open_preview.h"
#include "import_fixture.h"
#include "platform/operator.h"

namespace {

const std::string kData = std::string(VORN_TEST_DATA) + "/import/";

// Three pieces (a closed rectangle, a zig-zag and a stroke) written by pstoedit; a DXF of
// ezdxf with lines, arcs, a circle and inserted blocks.
const std::string kThreePieces = "pstoedit_sample.hpgl";
const std::string kDxfPreview = "ezdxf_sample.dxf";
// One 10 mm square at (100, 100) mm.
constexpr std::string_view kSquarePreview = "IN;SP1;PU4000,4000;PD4400,4000,4400,4400,4000,4400,4000,4000;";

class OpenPreviewTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        vorn::set_operator(&op);
        theEngine.m_origin_x = 0;
        theEngine.m_origin_y = 0;
        a_plt = copy(kThreePieces, "a.plt");
        b_dxf = copy(kDxfPreview, "b.dxf");
        b_plt = fixture("b.plt", kSquarePreview);
    }
    void TearDown() override {
        vorn::set_operator(nullptr);
        ImportTest::TearDown();
    }
    static std::string copy(const std::string& from, const std::string& name) {
        std::string bytes;
        EXPECT_EQ(vorn::read_file(kData + from, &bytes), vorn::ReadResult::ok);
        return fixture(name, bytes);
    }
    // Five pieces: squares along X, 20 mm apart.
    static void five_pieces() {
        for (int k = 0; k < 5; ++k) {
            double x = 20.0 * k;
            Cpiece p(make_pline({{x, 0, 0}, {x + 10, 0, 0}, {x + 10, 10, 0}, {x, 10, 0}, {x, 0, 0}}));
            theEngine.add_piece(p);
        }
        theEngine.end_edit(1);
    }
    // The drawing a plain read of the file gives: alone at the origin, or added beside the
    // backup, as the dialog's confirmed read would leave it.
    static std::string read_alone(const std::string& path) {
        Cengine& e = theEngine;
        e.new_document(nullptr);
        e.read_by_extension(path, 1);
        e.close_to_axis();
        return document_json(e);
    }
    static std::string read_beside_backup(const std::string& path) {
        Cengine& e = theEngine;
        e.restore_original_pieces();
        e.read_by_extension(path, 1);
        return document_json(e);
    }

    vorn::ScriptedOperator op;
    std::string a_plt, b_dxf, b_plt;
};

TEST_F(OpenPreviewTest, WithoutAppendingEachSelectionReplacesTheDrawing) {
    Cengine& e = theEngine;
    five_pieces();
    const std::string before = document_json(e);
    e.save_original_pieces();
    const std::string dxf_alone = read_alone(b_dxf);
    e.restore_original_pieces();

    vorn::OpenPreview preview(e);
    preview.OnFileNameChange(a_plt);
    EXPECT_EQ(e.piece_count(), 3);
    EXPECT_EQ(op.redraws, 1);
    preview.OnFileNameChange(b_dxf);
    EXPECT_EQ(document_json(e), dxf_alone);  // a.plt's pieces are gone
    e.update_extents(1);
    EXPECT_NEAR(e.m_ext_min_x, 0.001, 1e-9);  // its corner on the origin
    EXPECT_NEAR(e.m_ext_min_y, 0.001, 1e-9);
    EXPECT_EQ(op.redraws, 2);

    // Cancel: the commands put the backup back, exactly the drawing from before.
    e.restore_original_pieces();
    EXPECT_EQ(document_json(e), before);
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(OpenPreviewTest, AppendingShowsTheBackupWithTheLastSelectionBeside) {
    Cengine& e = theEngine;
    e.m_add_file = 1;
    five_pieces();
    e.save_original_pieces();
    const std::string b_beside = read_beside_backup(b_plt);
    e.restore_original_pieces();
    ASSERT_EQ(e.piece_count(), 5);

    vorn::OpenPreview preview(e);
    preview.OnFileNameChange(a_plt);
    EXPECT_EQ(e.piece_count(), 8);
    preview.OnFileNameChange(b_plt);
    EXPECT_EQ(document_json(e), b_beside);  // a.plt's three pieces went first
    ASSERT_EQ(e.piece_count(), 6);
    // Placed right of the five (which end at x 90) with the gap, on their bottom line.
    e.m_pieces[5]->calc_box(1);
    EXPECT_NEAR(e.m_pieces[5]->min_x, 95, 1e-6);
    EXPECT_NEAR(e.m_pieces[5]->min_y, 0, 1e-6);
}

// After a selection that added nothing the backup is not put back: what stands is kept. The
// drawing is changed after the backup was taken, so a restore would show.
TEST_F(OpenPreviewTest, AppendingAfterAFileThatAddsNothingDoesNotRestore) {
    Cengine& e = theEngine;
    e.m_add_file = 1;
    five_pieces();
    e.save_original_pieces();
    vorn::OpenPreview preview(e);
    e.m_pieces[0]->move(0, 50);
    const std::string empty = fixture("empty.plt", "IN;SP1;PU;");
    preview.OnFileNameChange(empty);
    EXPECT_EQ(e.piece_count(), 5);
    preview.OnFileNameChange(b_plt);
    ASSERT_EQ(e.piece_count(), 6);
    e.m_pieces[0]->calc_box(1);
    EXPECT_NEAR(e.m_pieces[0]->min_y, 50, 1e-6);  // still moved

    // The guard case: once a file did add pieces, the next selection starts from the backup.
    preview.OnFileNameChange(a_plt);
    ASSERT_EQ(e.piece_count(), 8);
    e.m_pieces[0]->calc_box(1);
    EXPECT_NEAR(e.m_pieces[0]->min_y, 0, 1e-6);
}

// A file of texts alone adds remarks and no piece; the next selection still starts from the
// backup, so those texts do not stay on screen under the next file.
TEST_F(OpenPreviewTest, AppendingAfterAFileOfTextsRestores) {
    Cengine& e = theEngine;
    e.m_add_file = 1;
    five_pieces();
    e.save_original_pieces();
    vorn::OpenPreview preview(e);
    preview.OnFileNameChange(fixture("texts.dxf", dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "TEXT"}, {10, "10"},
                                                       {20, "20"}, {40, "2.5"}, {1, "AB"}, {0, "ENDSEC"},
                                                       {0, "EOF"}})));
    ASSERT_EQ(e.piece_count(), 5);
    ASSERT_FALSE(e.m_remarks.empty());
    preview.OnFileNameChange(b_plt);
    EXPECT_EQ(e.piece_count(), 6);
    EXPECT_TRUE(e.m_remarks.empty());
}

TEST_F(OpenPreviewTest, TheSameSelectionTwiceReadsOnce) {
    Cengine& e = theEngine;
    vorn::OpenPreview preview(e);
    preview.OnFileNameChange(a_plt);
    ASSERT_EQ(e.piece_count(), 3);
    e.delete_piece(0);  // a second read would bring it back
    preview.OnFileNameChange(a_plt);
    EXPECT_EQ(e.piece_count(), 2);
    EXPECT_EQ(op.redraws, 1);
    // Another file and then the first again: read again.
    preview.OnFileNameChange(b_plt);
    preview.OnFileNameChange(a_plt);
    EXPECT_EQ(e.piece_count(), 3);
}

// Selections no reader serves, appending off: the drawing is emptied, nothing is said.
TEST_F(OpenPreviewTest, UnknownTypesAndFoldersEmptyTheDrawing) {
    Cengine& e = theEngine;
    const std::string folder = e.m_exe_dir + "drawings.plt";
    std::filesystem::create_directories(folder);
    const std::string cases[] = {fixture("batch.txt", "IN;SP1;PD100,100;"), folder, e.m_exe_dir + "noext"};
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        five_pieces();
        vorn::OpenPreview preview(e);
        preview.OnFileNameChange(path);
        EXPECT_EQ(e.piece_count(), 0);
        EXPECT_TRUE(sink.shown.empty());
    }
}

TEST_F(OpenPreviewTest, AnEmptySelectionChangesNothing) {
    Cengine& e = theEngine;
    five_pieces();
    vorn::OpenPreview preview(e);
    preview.OnFileNameChange("");
    EXPECT_EQ(e.piece_count(), 5);
    EXPECT_EQ(op.redraws, 0);
}

}  // namespace

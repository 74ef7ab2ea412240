// The sorts on drawings other programs wrote (tests/data/import and tests/data/operations): each
// result is compared with its committed golden text, and each order with the plain scans of
// sorting_reference.h.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document_json.h"
#include "import/frame.h"
#include "import/import_fixture.h"
#include "platform/files.h"
#include "sorting_reference.h"
#include "test_data.h"

namespace {

// Runs six sorts over four drawings and checks each result twice: at once against the plain scan,
// and at the end, with all results joined, against one golden text. Every pairing starts from a
// fresh document, numbers the pieces as read, takes the model, reorders the model by the reference
// and the drawing by the engine, then compares. The golden text therefore depends on the order of
// both tables.
const std::string kSortingGolden = std::string(VORN_TEST_DATA) + "/operations/sorting_real_files.golden.txt";
const std::string kSortingFiles[] = {kImportData + "ezdxf_sample.dxf", kImportData + "pstoedit_sample.hpgl",
                                     kImportData + "notch_outline.dxf",
                                     std::string(VORN_TEST_DATA) + "/operations/bar_grid_notches.dxf"};

// Both calls must carry the same parameters, since nothing else ties the engine's sort to its
// reference.
struct Sort {
    const char* name;
    std::function<void()> engine;
    std::function<void(std::vector<sortref::R>&)> reference;
};

const Sort kSorts[] = {
    {"near", [] { theEngine.sort_pieces_near(0, 6, 1, 1); }, [](auto& l) { sortref::near_sort(l, 1, 1); }},
    {"directional 1", [] { theEngine.sort_pieces_directional(1, 6, 1); }, [](auto& l) { sortref::directional(l, 1, 6, 1); }},
    {"directional 101", [] { theEngine.sort_pieces_directional(101, 6, 1); },
     [](auto& l) { sortref::directional(l, 101, 6, 1); }},
    {"directional 200", [] { theEngine.sort_pieces_directional(200, 6, 1); },
     [](auto& l) { sortref::directional(l, 200, 6, 1); }},
    {"zones 1", [] { theEngine.sort_pieces_zones(1, 40, 1); }, [](auto& l) { sortref::zones(l, 1, 40, 1); }},
    {"zones 3", [] { theEngine.sort_pieces_zones(3, 40, 1); }, [](auto& l) { sortref::zones(l, 3, 40, 1); }},
};

class SortingRealFiles : public ImportTest {};

}  // namespace

TEST_F(SortingRealFiles, MatchGoldenAndPlainScans) {
    std::string got;
    for (const std::string& file : kSortingFiles)
        for (const Sort& s : kSorts) {
            SCOPED_TRACE(file + " / " + s.name);
            theEngine.new_document(nullptr);
            ASSERT_EQ(theEngine.read_by_extension(file, static_cast<int>(ImportFrom::open)), 0);
            ASSERT_GE(theEngine.piece_count(), 2);
            // Tags hold the position as read, so an order printed as 2 0 1 means the third piece
            // read now comes first.
            for (int i = 0; i < theEngine.piece_count(); ++i) theEngine.m_pieces[i]->tag = i;
            theEngine.end_edit(1);
            // Copies the piece list in its current order, so it has to come before the engine
            // sorts.
            std::vector<sortref::R> want = sortref::model();
            s.reference(want);
            s.engine();
            // A mismatch ends only the helper, so the loop goes on and the text still covers the
            // remaining pairs.
            sortref::expect_same(want);
            std::string order;
            for (auto& p : theEngine.m_pieces) order += std::to_string(p->tag) + " ";
            got += "== " + file.substr(file.rfind('/') + 1) + " " + s.name + ": " + order + "\n" + document_json(theEngine);
        }
    std::string want;
    EXPECT_EQ(vorn::read_file(kSortingGolden, &want), vorn::ReadResult::ok);
    if (got != want) vorn::write_file_atomic(theEngine.m_exe_dir + "sorting_real_files.actual.txt", got);
    EXPECT_EQ(got, want);
}

// Copies of the selection in place or beside it with their selection and pens, text remarks
// moved in from the edges of the piece that holds them or centred in it, and the piece size
// appended to them once; pieces without polylines are passed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "geometry/remark.h"
#include "tagged_groups.h"

using namespace tagged;

namespace {

// The number of size decimals is put back to 0 after each test because the engine is shared, and
// the last case of PieceSizeAppendedOnce leaves it at 1. Without this, later tests would see sizes
// written differently.
class CopyTexts : public EngineTest {
protected:
    void TearDown() override {
        theEngine.m_size_decimals = 0;
        EngineTest::TearDown();
    }
};

Cremark remark(double x, double y, const std::string& text = "A", int selected = 0) {
    Cremark r;
    r.x = x, r.y = y, r.text = text, r.selected = selected;
    return r;
}

TEST_F(CopyTexts, CopyHereOfOnePolylineOfThree) {
    // Tags count up from 1, so the line selected below, at index 1, carries tag 2; that is how its
    // copy is recognised.
    put_piece({rect(0, 0, 50, 50), line(10, 10, 20, 10), line(10, 20, 20, 20)}, {3, 2, 2}, 1);
    theEngine.m_pieces[0]->at(1).selected = 1;
    theEngine.m_pieces[0]->outer_first = 1;
    theEngine.m_remarks.push_back(remark(5, 5, "R", 1));
    EXPECT_EQ(theEngine.copy_operation(3020), 0);
    ASSERT_EQ(theEngine.piece_count(), 2);
    Cpiece& copy = *theEngine.m_pieces[1];
    ASSERT_EQ(copy.count(), 1);
    EXPECT_EQ(copy.at(0).tag, 2);
    // The copy's pen is 5 while its source stays on pen 2, and the selection moves from the source
    // to the copy, for the remark as well.
    EXPECT_EQ(copy.at(0).sp, 5);
    EXPECT_EQ(copy.at(0).selected, 1);
    EXPECT_EQ(copy.at(0).points[0].x, 10);
    EXPECT_EQ(copy.outer_first, 0) << "part of a piece: no outline comes along";
    EXPECT_EQ(theEngine.m_pieces[0]->at(1).sp, 2);
    EXPECT_EQ(theEngine.m_pieces[0]->at(1).selected, 0);
    ASSERT_EQ(theEngine.m_remarks.size(), 2u);
    EXPECT_EQ(theEngine.m_remarks[0].selected, 0);
    EXPECT_EQ(theEngine.m_remarks[1].selected, 1);
    EXPECT_EQ(theEngine.copy_operation(3021), 1);
}

TEST_F(CopyTexts, CopyKeepingTheSourceSelected) {
    put_piece({rect(0, 0, 50, 50), line(10, 10, 20, 10)}, {3, 2}, 1, 1);
    theEngine.m_pieces[0]->outer_first = 1;
    theEngine.m_remarks.push_back(remark(5, 5, "R", 1));
    // The first two arguments shift the copies: the line's start (10,10) lands on (110,0) and the
    // remark (5,5) on (105,-5). The last one keeps the sources selected.
    theEngine.copy_here(100, -10, 1);
    ASSERT_EQ(theEngine.piece_count(), 2);
    EXPECT_EQ(selected_tags(), (Tags{1, 2})) << "sources stay selected, copies are not";
    Cpiece& copy = *theEngine.m_pieces[1];
    EXPECT_EQ(copy.outer_first, 1) << "a whole piece keeps its outline first";
    EXPECT_EQ(copy.at(1).points[0].x, 110);
    EXPECT_EQ(copy.at(1).points[0].y, 0);
    ASSERT_EQ(theEngine.m_remarks.size(), 2u);
    EXPECT_EQ(theEngine.m_remarks[1].x, 105);
    EXPECT_EQ(theEngine.m_remarks[1].y, -5);
    EXPECT_EQ(theEngine.m_remarks[0].selected, 1);
    EXPECT_EQ(theEngine.m_remarks[1].selected, 0);
}

TEST_F(CopyTexts, PlaceTextsInTheirPieces) {
    // Both arms are 20 wide, so the centre of the box, (50,50), lies outside the outline.
    const Pts ell = {{0, 0}, {100, 0}, {100, 20}, {20, 20}, {20, 100}, {0, 100}, {0, 0}};
    struct Case {
        Pts outline;
        double x, y, a, b;
        int centre;
        double want_x, want_y;
        const char* why;
    };
    // A negative distance counts back from the far edge, 100 - 20 = 80, and a positive one from
    // the near edge, 0 + 20 = 20. A distance of 0 leaves that coordinate alone, so y stays 10 in
    // the first row. With centre set, the box middle (50,25) is used instead of the distances.
    const Case cases[] = {
        {rect(0, 0, 100, 50), 30, 10, -20, 0, 0, 80, 10, "behind with d = 20"},
        {rect(0, 0, 100, 50), 30, 10, -120, 0, 0, 50, 10, "d = 120 leaves the box: centred"},
        {rect(0, 0, 100, 50), 30, 10, -20, 20, 0, 80, 20, "behind corner"},
        {rect(0, 0, 100, 50), 30, 10, 1, 1, 1, 50, 25, "centred both ways"},
        {rect(0, 0, 100, 50), 30, 10, 0.05, 0, 0, 30, 10, "below the edge offset: left as it is"},
        {ell, 10, 90, 1, 1, 1, 10, 90, "L shape: the box centre is outside, the remark stays"},
        {rect(0, 0, 100, 50), 130, 10, -20, 0, 0, 130, 10, "outside every piece"},
    };
    for (const Case& c : cases) {
        theEngine.new_document(nullptr);
        put(c.outline, 3, 1);
        theEngine.m_remarks.push_back(remark(c.x, c.y));
        EXPECT_EQ(theEngine.place_texts(c.a, c.b, c.centre), 0) << c.why;
        EXPECT_NEAR(theEngine.m_remarks[0].x, c.want_x, 1e-9) << c.why;
        EXPECT_NEAR(theEngine.m_remarks[0].y, c.want_y, 1e-9) << c.why;
    }
}

TEST_F(CopyTexts, NestedPiecesAndEmptyPieces) {
    put(rect(0, 0, 100, 100), 3, 1);
    put(rect(20, 20, 60, 60), 3, 2);
    theEngine.m_pieces.push_back(std::make_unique<Cpiece>());  // no polylines: passed over
    theEngine.m_remarks.push_back(remark(30, 30));
    // Measured from the inner piece's right edge this gives 60 - 10 = 50; the outer piece would
    // have given 90.
    theEngine.place_texts(-10, 0, 0);
    EXPECT_NEAR(theEngine.m_remarks[0].x, 50, 1e-9) << "the later, inner piece places it";
    // The remark now stands at (50,30), still within the inner piece, so the size is 60 - 20 = 40
    // each way and not 100.
    theEngine.text_add_piece_size(0);
    EXPECT_EQ(theEngine.m_remarks[0].text, "A 40*40");
}

TEST_F(CopyTexts, PieceSizeAppendedOnce) {
    struct Case {
        int decimals, newline_first;
        std::string want;
    };
    // A width of 99.45 is expected as 100 without decimals, though the nearest whole number is 99,
    // and as 99.5 with one. The sizes with a decimal also end in a line break.
    const Case cases[] = {
        {0, 0, "A 100*50"},
        {0, 1, "A\n100*50"},
        {1, 0, "A 99.5*50.0\n"},
        {1, 1, "A\n99.5*50.0\n"},
    };
    for (const Case& c : cases) {
        theEngine.new_document(nullptr);
        theEngine.m_size_decimals = c.decimals;
        put(rect(0, 0, 99.45, 50), 3, 1);
        theEngine.m_remarks.push_back(remark(10, 10));
        theEngine.m_remarks.push_back(remark(200, 10, "B"));
        theEngine.text_add_piece_size(c.newline_first);
        // The second call must recognise the size already there and leave the text alone,
        // including when it ends in a line break.
        theEngine.text_add_piece_size(c.newline_first);
        EXPECT_EQ(theEngine.m_remarks[0].text, c.want) << c.decimals << c.newline_first;
        EXPECT_EQ(theEngine.m_remarks[1].text, "B") << "outside every piece";
    }
}

}  // namespace

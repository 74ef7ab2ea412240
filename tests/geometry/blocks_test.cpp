// The path-list record's bytes, remarks, and the import records' names and copies.
#include <gtest/gtest.h>

#include <cstring>

#include "engine_fixture.h"
#include "geometry/cline.h"
#include "geometry/import_blocks.h"
#include "geometry/remark.h"

TEST(Cline, SixtyFourLittleEndianBytes) {
    Cline c;
    c.group = 1, c.kind = 2, c.pen = 3;
    c.x0 = 1.5, c.y0 = -2, c.x1 = 0.25, c.y1 = 100;
    const unsigned char golden[64] = {
        0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf8, 0x3f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xc0,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xd0, 0x3f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x59, 0x40,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf0, 0x3f,
    };
    ASSERT_EQ(sizeof(Cline), 64u);
    unsigned char bytes[64];
    std::memcpy(bytes, &c, sizeof bytes);
    EXPECT_EQ(std::memcmp(bytes, golden, 64), 0);
    Cline back;
    std::memcpy(&back, golden, 64);
    EXPECT_EQ(back.pen, 3);
    EXPECT_EQ(back.y1, 100);
}

TEST(Cremark, Defaults) {
    Cremark r;
    EXPECT_EQ(r.size, 10.0);
    EXPECT_EQ(r.angle, 0);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.selected, 0);
    EXPECT_TRUE(r.text.empty());
}

// Names start empty, and a copy is cut to 999 bytes and terminated even when its source ran
// to the end of its array without a terminator.
TEST(ImportBlocks, NamesAreEmptyAndBounded) {
    jsonblock j;
    EXPECT_STREQ(j.fabric, "");
    std::memset(j.size, 'c', sizeof j.size);  // no terminator at all
    jsonblock k(j);
    EXPECT_EQ(std::strlen(k.size), 999u);
    jsonblock m;
    m = j;
    EXPECT_EQ(std::strlen(m.size), 999u);
    copy_block_name(k.name, "short");
    EXPECT_STREQ(k.name, "short");
}

using ImportBlockCopies = EngineTest;

TEST_F(ImportBlockCopies, PiecesAreCopiedPolylineByPolyline) {
    std::vector<jsonblock> objs(2);
    objs[1].bound.plines.push_back(std::make_unique<Cpline>(make_pline({{1, 2}})));
    objs[1].holes.plines.push_back(std::make_unique<Cpline>(make_pline({{0, 0}, {1, 1}})));
    objs[0] = objs[1];
    ASSERT_EQ(objs[0].bound.count(), 1);
    EXPECT_EQ(objs[0].bound.at(0).count(), 2);  // one vertex arrives doubled
    EXPECT_EQ(objs[0].holes.count(), 1);
    objs.clear();  // every piece of every object goes (checked by the leak sanitizer)
}

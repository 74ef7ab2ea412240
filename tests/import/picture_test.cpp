// The background picture from files ImageMagick wrote (tests/data/import/README.md), and the
// work rectangle and axes the operator marks on it with selected lines.
#include <QColor>
#include <QImage>

#include <cstdint>
#include <cstring>
#include <filesystem>

#include "import/frame.h"
#include "import_fixture.h"
#include "platform/files.h"

namespace {

// Runs the engine's picture functions and checks the state they leave in the shared theEngine. The
// PictureTest cases load files and compare the stored picture file and the picture in memory with
// the source; a refused file must leave both as they were. The WorkRectTest cases add selected
// polylines, call set_bitmap_work_rect and look at the corner arrays, then read them back through
// load_params. Since the engine outlives a single step, many checks first set a field to a value
// the call has to change.
const std::string kDirPicture = std::string(VORN_TEST_DATA) + "/import/";

// The picture file as the view would load it.
QImage picture_file() { return QImage(QString::fromStdString(theEngine.m_log_picture)); }

// Compares each colour channel by itself and ignores alpha. With a tolerance of 12, a red of 200
// matches 212 but not 213; 0 asks for equal colours. Pictures of different size never match.
bool same_pixels(const QImage& a, const QImage& b, int tolerance) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) > tolerance || std::abs(p.green() - q.green()) > tolerance ||
                std::abs(p.blue() - q.blue()) > tolerance)
                return false;
        }
    return true;
}

// The checksum PNG uses, worked out bit by bit without a table. An empty range gives 0.
uint32_t crc32(const unsigned char* p, size_t n) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0 - (c & 1) is all ones when the low bit is set and 0 otherwise, so the constant is
        // mixed in only for a set bit.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Overwrites four bytes in place, highest first: 100000 becomes 00 01 86 A0. The string must
// already reach to at + 4.
void put_be32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xff);
}

class PictureTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        // A picture left by an earlier test could otherwise pass for one just written. A file that
        // is not there is no error for remove.
        std::filesystem::remove(theEngine.m_log_picture);
        theEngine.m_picture.reset();
        theEngine.m_picture_on = 0;
        theEngine.m_bmp_show_style = 0;
    }
};

TEST_F(PictureTest, PictureFileIsABmpOfTheSamePixels) {
    struct Case {
        const char* file;
        int tolerance;  // JPG is lossy
    };
    for (Case c : {Case{"picture.png", 0}, Case{"picture.bmp", 0}, Case{"picture.jpg", 12}}) {
        SCOPED_TRACE(c.file);
        // Neither value is what a load leaves, so the 0 and 1 expected below must come from this
        // load and not from the round before.
        theEngine.m_bmp_show_style = 5;
        theEngine.m_picture_on = 0;
        ASSERT_EQ(theEngine.load_bitmap(kDirPicture + c.file, 0), 0);
        EXPECT_EQ(theEngine.m_picture_on, 1);
        EXPECT_EQ(theEngine.m_bmp_show_style, 0);
        // "BM" opens every BMP file, so this shows that the PNG and the JPG were converted and not
        // just copied.
        EXPECT_EQ(data_file(theEngine.m_log_picture).substr(0, 2), "BM");
        QImage want(QString::fromStdString(kDirPicture + c.file));
        EXPECT_TRUE(same_pixels(picture_file(), want, c.tolerance));
        ASSERT_TRUE(theEngine.m_picture);
        // The picture in memory is compared as well as the file, since either could be wrong
        // alone.
        EXPECT_TRUE(same_pixels(*theEngine.m_picture, want, c.tolerance));
    }
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(PictureTest, EightRotateFlipTypes) {
    // The 6 x 4 picture: red at (0, 0), blue at (0, 3). Turns are clockwise, types 4 to 7
    // mirror horizontally after the turn.
    struct Case {
        int type, w, h, red_x, red_y, blue_x, blue_y;
    };
    // Type 1 takes (x, y) to (3 - y, x): red (0, 0) lands on (3, 0) and blue (0, 3) on (0, 0).
    // Type 5 then mirrors x to 3 - x, which gives (0, 0) and (3, 0).
    const Case cases[] = {
        {0, 6, 4, 0, 0, 0, 3}, {1, 4, 6, 3, 0, 0, 0}, {2, 6, 4, 5, 3, 5, 0}, {3, 4, 6, 0, 5, 3, 5},
        {4, 6, 4, 5, 0, 5, 3}, {5, 4, 6, 0, 0, 3, 0}, {6, 6, 4, 0, 3, 0, 0}, {7, 4, 6, 3, 5, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_EQ(theEngine.load_bitmap(kDirPicture + "picture.png", c.type), 0);
        QImage img = picture_file();
        // The size is asserted first, because the pixels looked at below exist only in a picture
        // of the right shape.
        ASSERT_EQ(img.width(), c.w);
        ASSERT_EQ(img.height(), c.h);
        EXPECT_EQ(img.pixelColor(c.red_x, c.red_y), QColor(Qt::red));
        EXPECT_EQ(img.pixelColor(c.blue_x, c.blue_y), QColor(Qt::blue));
    }
}

TEST_F(PictureTest, SecondPictureReplacesTheFirstAndNewDocumentHidesIt) {
    ASSERT_EQ(theEngine.load_bitmap(kDirPicture + "picture.png", 0), 0);
    // A style from the first picture must not carry over: loading the second sets it back to 0.
    theEngine.m_bmp_show_style = 11;
    ASSERT_EQ(theEngine.load_bitmap(kDirPicture + "picture.jpg", 0), 0);
    EXPECT_EQ(theEngine.m_bmp_show_style, 0);
    // 32 x 16 is the size of the JPG; the PNG loaded before it is 6 x 4.
    EXPECT_EQ(picture_file().size(), QSize(32, 16));

    theEngine.new_document(nullptr);
    EXPECT_EQ(theEngine.m_picture_on, 0);
    // A new document only switches the picture off; the stored file stays.
    EXPECT_TRUE(vorn::file_exists(theEngine.m_log_picture));
}

TEST_F(PictureTest, PictureKeepsTheDrawingAndUpperCaseExtensionsDispatch) {
    Cpline line = make_pline({{0, 0}, {10, 0}});
    theEngine.add_pline(line);
    for (const char* name : {"photo.PNG", "photo.Bmp", "photo.JPG"}) {
        SCOPED_TRACE(name);
        std::string src = std::string(name).ends_with("PNG") ? "picture.png"
                          : std::string(name).ends_with("Bmp") ? "picture.bmp"
                                                               : "picture.jpg";
        // The bytes are those of a sample that loads under its own name, so only the case of the
        // extension is on trial.
        std::string path = fixture(name, data_file(kDirPicture + src));
        theEngine.m_picture_on = 0;
        EXPECT_EQ(theEngine.read_by_extension(path, static_cast<int>(ImportFrom::open)), 0);
        EXPECT_EQ(theEngine.m_picture_on, 1);
        // Still the one polyline added at the start: reading a picture neither clears the drawing
        // nor adds to it.
        EXPECT_EQ(pieces(), 1);
    }
}

TEST_F(PictureTest, UndecodablePictureIsRefusedAndTheOldOneKept) {
    ASSERT_EQ(theEngine.load_bitmap(kDirPicture + "picture.png", 0), 0);
    theEngine.m_bmp_show_style = 3;
    // The state to be kept is noted after a good load, so that each refusal can be compared with
    // it.
    const std::string before = data_file(theEngine.m_log_picture);
    const auto shown = theEngine.m_picture;

    // A PNG header claiming 100000 x 100000 pixels, its checksum made right.
    std::string huge = data_file(kDirPicture + "picture.png");
    // In a PNG the width stands at byte 16 and the height at byte 20, behind the 8-byte signature
    // and the length and name of the first chunk.
    put_be32(huge, 16, 100000);
    put_be32(huge, 20, 100000);
    // The checksum covers the 4-byte chunk name and its 13 data bytes, 17 from byte 12, so it must
    // be worked out after both sizes are in. With a stale one, the file could be refused for the
    // checksum and not for its size.
    put_be32(huge, 29, crc32(reinterpret_cast<const unsigned char*>(huge.data() + 12), 17));

    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"cut.png", data_file(kDirPicture + "picture_cut.png")},
        {"text.png", "this is not a picture\n"},
        {"huge.png", huge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages of the case before would otherwise satisfy the check below.
        sink.shown.clear();
        std::string path = fixture(c.name, c.bytes);
        EXPECT_EQ(theEngine.load_bitmap(path, 0), 1);
        EXPECT_TRUE(sink.saw("picture file error\n\n" + path));
        EXPECT_EQ(theEngine.m_picture_on, 1);
        EXPECT_EQ(theEngine.m_bmp_show_style, 3);
        EXPECT_EQ(theEngine.m_picture, shown);
        EXPECT_EQ(data_file(theEngine.m_log_picture), before);
    }
    theEngine.m_language = 1;
    sink.shown.clear();
    // A file that does not exist gets the same message as one that cannot be decoded, here in
    // Chinese.
    std::string missing = theEngine.m_exe_dir + "none.png";
    EXPECT_EQ(theEngine.load_bitmap(missing, 0), 1);
    EXPECT_TRUE(sink.saw("图片文件错误\n\n" + missing));
}

// ---- the work rectangle and the picture's axes ----

class WorkRectTest : public ImportTest {
protected:
    static void add_selected(std::initializer_list<Cpt> pts) {
        Cpline pl = make_pline(pts);
        // Marked before it is added, as the work rectangle is taken from selected lines.
        pl.selected = 1;
        theEngine.add_pline(pl);
    }
};

TEST_F(WorkRectTest, OutlineStoresFourCorners) {
    theEngine.m_bmp_show_style = 1;
    // Five points with the last on the first make a closed frame; the repeated point is not stored
    // as a corner.
    add_selected({{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}});
    ASSERT_EQ(theEngine.set_bitmap_work_rect(), 0);
    const double want_x[4] = {0, 100, 100, 0}, want_y[4] = {0, 0, 50, 50};
    for (int i = 0; i < 4; ++i) {
        // The frame goes into slots 4 to 7, apart from slots 0, 1 and 3, where the axes of style
        // 11 are checked.
        EXPECT_EQ(theEngine.m_bmp_corners_a[4 + i], want_x[i]);
        EXPECT_EQ(theEngine.m_bmp_corners_b[4 + i], want_y[i]);
    }
    EXPECT_TRUE(sink.saw("pt1:(0.000,0.000) \npt2:(100.000,0.000) \npt3:(100.000,50.000) \npt4:(0.000,50.000) "));

    // The settings file holds them.
    for (int i = 0; i < 8; ++i) theEngine.m_bmp_corners_a[i] = theEngine.m_bmp_corners_b[i] = -1;
    ASSERT_EQ(theEngine.load_params(0), 0);
    EXPECT_EQ(theEngine.m_bmp_corners_a[5], 100);
    EXPECT_EQ(theEngine.m_bmp_corners_b[6], 50);
}

TEST_F(WorkRectTest, LinkedLinesStoreOriginAndAxes) {
    theEngine.m_bmp_show_style = 11;
    // The upright line is added first and ends at (0.5, 0), half a unit from the other's (0, 0).
    // They still count as linked, the origin is (0, 0), and the far end of the upright line goes
    // to slot 3 although it was added first.
    add_selected({{0.5, 300}, {0.5, 0}});
    add_selected({{200, 0}, {0, 0}});
    ASSERT_EQ(theEngine.set_bitmap_work_rect(), 0);
    const double* ax = theEngine.m_bmp_corners_a;
    const double* ay = theEngine.m_bmp_corners_b;
    EXPECT_EQ(ax[0], 0);
    EXPECT_EQ(ay[0], 0);
    EXPECT_EQ(ax[1], 200);
    EXPECT_EQ(ay[1], 0);
    EXPECT_EQ(ax[3], 0.5);
    EXPECT_EQ(ay[3], 300);
    theEngine.m_bmp_corners_a[1] = -1;
    ASSERT_EQ(theEngine.load_params(0), 0);
    EXPECT_EQ(theEngine.m_bmp_corners_a[1], 200);
}

TEST_F(WorkRectTest, RefusalsInBothLanguages) {
    struct Case {
        int style;
        std::vector<std::vector<Cpt>> lines;
        const char* en;
        const char* zh;
    };
    // The first frame would do under style 0 or 1 and is refused for its style alone. In the last
    // case the nearest ends are 0.6 apart in x and in y, which no longer counts as linked, unlike
    // the 0.5 in x accepted above.
    const Case cases[] = {
        {2, {{{0, 0}, {100, 0}, {100, 50}, {0, 50}}},
         "a frame of 4 or 5 points sets the picture's work area only with 'bmp show style' 0 or 1 (it is 2 now): change "
         "it there first",
         "四或五点的框线只在 图片显示方式 为0或1时设定图片工作区 (现在是2): 请先修改"},
        {0, {{{0, 0}, {100, 0}, {100, 50}}}, "need 4 or 5 points line", "线条错误,需要4或5点线条 "},
        {0, {{{100, 0}, {0, 0}, {100, 50}, {0, 50}}}, "point 2 error", "第2点错误 "},
        {0, {{{0, 0}, {100, 60}, {100, 50}, {0, 50}}}, "point 3 error", "第3点错误 "},
        {0, {{{0, 0}, {100, 0}, {100, 50}, {120, 50}}}, "point 4 error", "第4点错误 "},
        {0, {{{0, 0}, {10, 0}}, {{0, 0}, {0, 10}}},
         "set bmp work rect takes one selected frame of 4 or 5 points ('bmp show style' 0 or 1), or two selected lines "
         "of 2 points ('bmp show style' 11; it is 0 now)",
         "设定图片工作区需要选中一条4或5点的框线 (图片显示方式为0或1), 或者选中两条两点线 (图片显示方式为11, 现在是0)"},
        {11, {}, "please select only two line", "先选中两条线 "},
        {11, {{{0, 0}, {10, 0}}, {{0, 0}, {0, 5}}, {{0, 0}, {0, 10}}}, "please select only two line",
         "先选中两条线 "},
        {11, {{{0, 0}, {10, 0}}, {{0, 0}, {0, 5}, {0, 10}}}, "need two points line", "线条错误,需要两点线条 "},
        {11, {{{0, 0}, {10, 0}}, {{0.6, 0.6}, {0.6, 10}}}, "need two line linked", "线条错误,需要两线条有相同节点 "},
    };
    for (int lang : {2, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.en);
            // Each case needs a fresh document, since lines still selected from the one before
            // would change the number the call finds.
            theEngine.new_document(nullptr);
            theEngine.m_language = lang;
            theEngine.m_bmp_show_style = c.style;
            // No case has a coordinate of 7, so a slot that a refused call wrote to would show.
            for (int i = 0; i < 8; ++i) theEngine.m_bmp_corners_a[i] = theEngine.m_bmp_corners_b[i] = 7;
            for (const auto& l : c.lines) {
                // Built by hand because add_selected takes a braced list and not a vector.
                Cpline pl;
                pl.points = l;
                pl.selected = 1;
                theEngine.add_pline(pl);
            }
            sink.shown.clear();
            EXPECT_EQ(theEngine.set_bitmap_work_rect(), 1);
            EXPECT_TRUE(sink.saw(lang > 1 ? c.en : c.zh));
            for (int i = 0; i < 8; ++i) EXPECT_EQ(theEngine.m_bmp_corners_a[i], 7);
        }
    }
}

}  // namespace

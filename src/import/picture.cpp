// The background picture: a photograph of the material made the picture the view paints under
// the drawing, and the work rectangle or axes the operator marks on it with selected lines.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <QTransform>

#include <cmath>
#include <memory>
#include <mutex>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "import/frame.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

// The eight rotate-flip types: a clockwise turn by 0, 90, 180 or 270 degrees, types 4 to 7
// followed by a horizontal mirror. Other values are taken as 0.
QImage rotate_flip(const QImage& img, int type) {
    if (type < 0 || type > 7) type = 0;
    // The turn comes before the mirror and the order matters: type 6 turns by 180 degrees and then
    // mirrors left to right, which together is a top to bottom flip, while type 4 is the mirror
    // alone.
    QImage out = img;
    int quarter = type % 4;
    if (quarter) out = out.transformed(QTransform().rotate(90.0 * quarter));
    if (type >= 4) out = out.mirrored(true, false);
    return out;
}

// Gives back 1, the failure result of load_bitmap, so that a failing step can report and return in
// one statement.
int picture_error(Cengine& e, const std::string& path) {
    std::string en = "picture file error\n\n" + path, zh = "图片文件错误\n\n" + path;
    e.message(en.c_str(), zh.c_str());
    return 1;
}

}  // namespace

// Decodes, turns and encodes the picture in locals, then writes the BMP to m_log_picture and only
// after that changes the members, so a failure on the way leaves the previous picture and its
// settings in place. 0 when loaded, 1 after a message.
int Cengine::load_bitmap(const std::string& path, int rotate_type) {
    return vorn::refused_when_out_of_memory(*this, nullptr, [&]() -> int {
        // The picture library opens the file as it likes: a FIFO or device is refused first.
        if (vorn::probe_for_reading(path) == vorn::ReadResult::not_regular) {
            vorn::not_regular_message(*this, path);
            return 1;
        }
        // Qt's allocation limit refuses a header that claims more pixels than memory should hold.
        QImageReader reader(QString::fromStdString(path));
        auto img = std::make_shared<QImage>(reader.read());
        // A null image stands for every way the read can fail, from an unknown format to a size
        // over the limit.
        if (img->isNull()) return picture_error(*this, path);
        *img = rotate_flip(*img, rotate_type);
        // Encoded in memory first, so that a failed encoding never touches the file at
        // m_log_picture. The bytes hold the picture already turned.
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        if (!img->save(&buf, "BMP")) return picture_error(*this, path);
        // Taken only after the slow decoding and encoding, and held over both the file write and
        // the member changes, so that other holders of this lock see them change together.
        std::lock_guard<std::mutex> lock(m_lock_a);
        if (!vorn::write_file_atomic(m_log_picture, std::string_view(bytes.constData(), size_t(bytes.size()))))
            return picture_error(*this, m_log_picture);
        m_picture = std::move(img);
        m_picture_on = 1;
        // Style 0 is one of the two under which set_bitmap_work_rect accepts a frame.
        m_bmp_show_style = 0;
        return 0;
    });
}

// One selected polyline is taken as a frame and fills slots 4 to 7 of the corner arrays; two are
// taken as axes and fill slots 0, 1 and 3. Each way leaves the other's slots alone. 0 when stored
// and saved, 1 otherwise.
int Cengine::set_bitmap_work_rect() {
    if (m_paging_mode) set_paging_mode(0);
    int n = count_selected_plines(0);
    auto refuse = [this](const char* en, const char* zh) {
        message(en, zh);
        return 1;
    };
    // Borrowed pointers into m_pieces: the pieces must not change while sel is in use.
    std::vector<const Cpline*> sel;
    for (const auto& piece : m_pieces)
        for (const auto& pl : piece->plines)
            if (pl->selected == 1) sel.push_back(pl.get());
    // These point at the members themselves, so every check on the lines has to come before the
    // first write.
    double* ax = m_bmp_corners_a;
    double* ay = m_bmp_corners_b;
    if (n == 1) {
        if (m_bmp_show_style > 1)
            return refuse(vorn::c_format("a frame of 4 or 5 points sets the picture's work area only with 'bmp show "
                                         "style' 0 or 1 (it is %d now): change it there first",
                                         m_bmp_show_style).c_str(),
                          vorn::c_format("四或五点的框线只在 图片显示方式 为0或1时设定图片工作区 (现在是%d): 请先修改",
                                         m_bmp_show_style).c_str());
        const Cpline& pl = *sel[0];
        if (pl.count() != 4 && pl.count() != 5)
            return refuse("need 4 or 5 points line", "线条错误,需要4或5点线条 ");
        const auto& p = pl.points;
        // Only the order of the points is tested, so a skewed frame passes, as do equal
        // coordinates. (0,0) (100,0) (100,50) (0,50) is accepted; a frame starting (100,50) (0,50)
        // stops here, as 100 > 0. A fifth point is neither tested nor stored.
        if (p[0].x > p[1].x) return refuse("point 2 error", "第2点错误 ");
        if (p[1].y > p[2].y) return refuse("point 3 error", "第3点错误 ");
        if (p[3].x > p[2].x) return refuse("point 4 error", "第4点错误 ");
        for (int i = 0; i < 4; ++i) {
            ax[4 + i] = p[i].x;
            ay[4 + i] = p[i].y;
        }
        if (save_params(0) != 0) return 1;
        std::string t = vorn::c_format("pt1:(%.3f,%.3f) \npt2:(%.3f,%.3f) \npt3:(%.3f,%.3f) \npt4:(%.3f,%.3f) ",
                                       p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
        message(t.c_str(), t.c_str());
        return 0;
    }
    // Reached with any count but one, and tested before the count, so with nothing selected under
    // style 0 the operator is told of both ways to mark the picture.
    if (m_bmp_show_style != 11)
        return refuse(vorn::c_format("set bmp work rect takes one selected frame of 4 or 5 points ('bmp show style' 0 "
                                     "or 1), or two selected lines of 2 points ('bmp show style' 11; it is %d now)",
                                     m_bmp_show_style).c_str(),
                      vorn::c_format("设定图片工作区需要选中一条4或5点的框线 (图片显示方式为0或1), "
                                     "或者选中两条两点线 (图片显示方式为11, 现在是%d)",
                                     m_bmp_show_style).c_str());
    if (n != 2) return refuse("please select only two line", "先选中两条线 ");
    for (const Cpline* pl : sel)
        if (pl->count() != 2) return refuse("need two points line", "线条错误,需要两点线条 ");
    Cpt a(0, 0), x_end(0, 0), c(0, 0), y_end(0, 0);  // a side no line gave stays at 0
    for (const Cpline* pl : sel) {
        const Cpt& p = pl->points[0];
        const Cpt& q = pl->points[1];
        // The flatter line is the x axis, the steeper the y axis, and an exact 45 degrees counts
        // as y. Each axis starts at its lower x or lower y end, whichever way it was drawn:
        // (100,5) to (0,0) gives a = (0,0) and x_end = (100,5).
        if (std::fabs(q.x - p.x) > std::fabs(q.y - p.y)) {
            a = p.x <= q.x ? p : q;
            x_end = p.x <= q.x ? q : p;
        } else {
            c = p.y <= q.y ? p : q;
            y_end = p.y <= q.y ? q : p;
        }
    }
    // The two starts must meet, within 1 in the sum of both offsets: (10,10) and (10.4,10.5) give
    // 0.9 and pass. Lines joined at the right end of the x axis are refused, since only the starts
    // are compared.
    if (std::fabs(a.x - c.x) + std::fabs(a.y - c.y) > 1)
        return refuse("need two line linked", "线条错误,需要两线条有相同节点 ");
    // The x axis's start serves as the common origin, and any small gap to c is dropped. Slot 2 is
    // not written.
    ax[0] = a.x, ay[0] = a.y;
    ax[1] = x_end.x, ay[1] = x_end.y;
    ax[3] = y_end.x, ay[3] = y_end.y;
    return save_params(0) != 0 ? 1 : 0;
}

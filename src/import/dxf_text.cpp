// The DXF text entities TEXT and MTEXT: stroke outlines through the text generator, remarks,
// or nothing, as the import text mode says; in a block's piece and remarks or the drawing's.
#include <cmath>

#include "engine/engine.h"
#include "geometry/remark.h"
#include "import/dxf.h"
#include "platform/text.h"

namespace vorn {

namespace {

constexpr size_t kMaxTextBytes = 999;
constexpr size_t kMaxMtextBytes = size_t(1) << 20;

// The entity's bytes in the import encoding: 0 the system code page (GBK), 1 UTF-8; any
// other encoding gives no text. Files of version AC1021 on hold UTF-8 by their format.
std::string decode(const Cengine& e, const std::string& bytes, bool utf8) {
    if (utf8) return bytes;
    if (e.m_import_encoding == 0) return gbk_to_utf8(bytes);
    if (e.m_import_encoding == 1) return bytes;
    return {};
}

}  // namespace

void DxfReader::text(dxfblock* block, bool mtext) {
    double x = 0, y = 0, h = 0, rotation = 0, dir_x = 1, dir_y = 0;
    DxfPaint paint;
    std::string chunks, last;  // an MTEXT's group-3 chunks; the group-1 value with its line feed
    next_pair();
    for (; !eof_ && code_ != 0; next_pair()) {
        switch (code_) {
        case 10: x = num(); break;
        case 20: y = num(); break;
        case 40:
            h = num();
            if (!mtext && e_.m_special_mode == 11) h /= 2;
            break;
        case 50: rotation = num(); break;
        case 1:
            // A text is drawn to its first 999 bytes: a longer value is cut as it is read, not
            // copied whole through every step. An MTEXT's codes come out first, from up to 1 MiB.
            last.assign(value_.substr(0, mtext ? kMaxMtextBytes : kMaxTextBytes));
            last.push_back('\n');
            break;
        case 3:
            // A long text comes in chunks before its last part; they are kept in order.
            if (mtext && chunks.size() < kMaxMtextBytes) chunks.append(value_.substr(0, kMaxMtextBytes - chunks.size()));
            break;
        case 11:
            if (mtext) dir_x = num();
            break;
        case 21:
            if (mtext) dir_y = num();
            break;
        default: paint_group(&paint);
        }
    }
    if (eof_) return;
    const int style = e_.m_import_text_mode;
    if (style == 1 || h <= 0.01 || pen(paint, block) < 0) return;
    double angle = rotation;
    if (mtext && std::fabs(rotation) < 3e-4) {
        double d = std::atan2(dir_y, dir_x) * 180 / kPi;
        if (std::fabs(d) > 3e-4) angle = d;
    }
    e_.m_text_height = h;
    e_.m_text_angle = angle;
    e_.m_text = decode(e_, chunks + last, utf8_);
    e_.m_text_pen = 1;
    if (style == 0) {
        e_.strip_mtext_codes();
        Cpiece* target = block ? &block->piece : nullptr;
        // A font that fails is reported and dropped: the second call draws in the built-in font.
        if (!e_.make_text(x, y, target)) e_.make_text(x, y, target);
    } else if (style == 2) {
        e_.strip_mtext_codes();
        Cremark r;
        r.x = x;
        r.y = y;
        r.size = e_.m_text_height;
        r.angle = e_.m_text_angle;
        r.text = e_.m_text;
        if (block) block->remarks.push_back(r);
        else e_.m_remarks.push_back(r);
    }
}

}  // namespace vorn

// The concave dialog's checks, its ".ccv" parameter files and how it reaches the operator.
#include "commands/concave_dialog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "commands/frame_dialog.h"
#include "commands/params.h"
#include "engine/engine.h"
#include "platform/binio.h"
#include "platform/files.h"
#include "platform/operator.h"

namespace {

constexpr double kMaxConcaveValue = 500;
constexpr double kLeastSlot = 1;  // a slot distance below this means no slot
// Reading is capped at 1048576 bytes, far above the 196 that a complete parameter file holds.
constexpr size_t kMaxRead = 1 << 20;
const char* const kFilter = "ccv Files (*.ccv)";

// One field list for reading and writing, so the two cannot drift apart.
template <class D, class F>
void each_field(D& c, F&& f) {
    // The order of these calls is the file format, so moving, adding or dropping one makes
    // existing files read wrongly. Exactly one of the two pointers is set in each call: the first
    // for a 4-byte integer switch, the second for an 8-byte double. 3 switches and 23 doubles give
    // 3 * 4 + 23 * 8 = 196 bytes.
    f(&c.hole_round, nullptr), f(nullptr, &c.dy2), f(nullptr, &c.dy), f(nullptr, &c.dx), f(nullptr, &c.hy);
    f(nullptr, &c.hx), f(nullptr, &c.st3), f(nullptr, &c.st2), f(nullptr, &c.st1), f(nullptr, &c.sb3);
    f(nullptr, &c.sb2), f(nullptr, &c.sb1), f(&c.slot_round, nullptr), f(nullptr, &c.rt), f(nullptr, &c.rb);
    f(nullptr, &c.ot), f(nullptr, &c.or_), f(nullptr, &c.ol), f(nullptr, &c.ob), f(nullptr, &c.w);
    f(nullptr, &c.r), f(nullptr, &c.d), f(nullptr, &c.w2), f(nullptr, &c.r2), f(nullptr, &c.d2);
    f(&c.horizontal, nullptr);
}

bool is_ccv(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // The lambda takes an unsigned char because tolower is undefined for negative values, which
    // the bytes of a non-ASCII name can be where char is signed.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return ext == ".ccv";
}

}  // namespace

std::string CconcaveDlg::check() const {
    // The test is written as "not inside" so that a NaN, which fails both comparisons, is refused
    // too. The slot's own d, r and w and the middle slot's d2, r2 and w2 are not in this list.
    for (double v : {ob, ol, or_, ot, rb, rt, sb1, sb2, sb3, st1, st2, st3, hx, hy, dx, dy, dy2})
        if (!(v >= 0 && v <= kMaxConcaveValue)) return range_refusal(0, kMaxConcaveValue);
    return "";
}

std::string CconcaveDlg::slot_refusal() const {
    // The formula names the values, the prefix says in the operator's language what is wrong.
    const std::string prefix = theEngine.lang_text("error parameter error: ", "error参数错误: ");
    if (r > d) return prefix + "r > d";
    // With w = 10 and r = 2 a rounded slot needs d of at least 10 / 2 + 2 = 7.
    if (slot_round && d < w / 2 + r) return prefix + "r+w/2 > d";
    const struct {
        double v;
        const char* text;
    } distances[] = {{sb1, "sb1 < w+r*2"}, {sb2, "sb2 < w+r*2"}, {sb3, "sb3 < w+r*2"},
                     {st1, "st1 < w+r*2"}, {st2, "st2 < w+r*2"}, {st3, "st3 < w+r*2"}};
    // With w = 10 and r = 2 the least distance is 14: 13 is refused, while 0.5 lies below
    // kLeastSlot and passes as "no slot".
    for (const auto& s : distances)
        if (s.v >= kLeastSlot && s.v < w + 2 * r) return prefix + s.text;
    return "";
}

int CconcaveDlg::DoModal() {
    english = theEngine.m_language >= 2;
    vorn::Operator* op = vorn::the_operator();
    return op && op->ask_concave(*this) ? IDOK : IDCANCEL;
}

std::string CconcaveDlg::to_bytes() const {
    vorn::ByteWriter out;
    each_field(*this, [&out](const int* i, const double* v) {
        if (i) out.i32(*i);
        else out.f64(*v);
    });
    return out.data();
}

void CconcaveDlg::from_bytes(const std::string& bytes) {
    vorn::ByteReader in(bytes);
    // each_field cannot be stopped halfway, so this flag makes the remaining calls do nothing
    // after the first failed read.
    bool more = true;
    each_field(*this, [&](int* i, double* v) {
        if (!more) return;
        if (i) {
            int32_t x = 0;
            if (!(more = in.i32(&x))) return;
            *i = x != 0 ? 1 : 0;
        } else {
            double x = 0;
            if (!(more = in.f64(&x))) return;
            if (std::isfinite(x)) *v = x;
        }
    });
}

int CconcaveDlg::read_ccv(const std::string& path) {
    std::string bytes;
    if (vorn::read_file(path, &bytes, kMaxRead) != vorn::ReadResult::ok) return 1;
    from_bytes(bytes);
    return 0;
}

int CconcaveDlg::write_ccv(const std::string& path) const { return vorn::write_file_atomic(path, to_bytes()) ? 0 : 1; }

int CconcaveDlg::open_file() {
    vorn::Operator* op = vorn::the_operator();
    vorn::FileDialog f;
    f.open = true;
    f.filter = kFilter;
    // A cancelled dialog and a missing operator give the same 1 as an unreadable file.
    if (!op || !op->choose_file(f) || f.chosen.empty()) return 1;
    if (!is_ccv(f.chosen[0])) return 1;
    return read_ccv(f.chosen[0]);
}

int CconcaveDlg::save_file() {
    vorn::Operator* op = vorn::the_operator();
    vorn::FileDialog f;
    f.open = false;
    f.filter = kFilter;
    f.default_suffix = "ccv";
    if (!op || !op->choose_file(f) || f.chosen.empty()) return 1;
    return write_ccv(f.chosen[0]);
}

int vorn::ScriptedOperator::ask_concave(CconcaveDlg& d) {
    ++concaves_shown;
    return answer_from_script(concaves, d);
}

// XML cut lists: cut-path elements with their points and splines, one piece per path and a
// pen per layer name, and registration marks as small circles. Tags are compared byte by
// byte (src/import/markup_scan.h); whatever does not match is passed over.
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <unordered_map>

#include "geometry/point_budget.h"
#include "engine/engine.h"
#include "import/frame.h"
#include "import/markup_scan.h"

namespace {

constexpr double kPointsMm = 25.4 / 72;
constexpr double kInchMm = 25.4;
constexpr double kMarkRadiusMm = 3;
constexpr int kMarkPen = 7;

class XmlReader {
public:
    XmlReader(Cengine& e, vorn::TextStream& in) : e_(e), s_(in) {}

    double unit = kPointsMm;
    int tags = 0;  // elements whose name matched: a file without any is no cut list

    void run() {
        while (s_.skip_to('<')) tag();
        add_work();
    }

    bool out_of_range() const { return s_.out_of_range(); }
    bool ended_inside_tag() const { return s_.inside_tag(); }

private:
    Cengine& e_;
    vorn::MarkupScanner s_;
    // Layer names to pens, 1-based in order of first use; a map, as a file may name many.
    std::unordered_map<std::string, int> layers_;
    int pen_ = 1;
    Cpline work_;
    int work_clean_ = 0;  // work_'s vertices its last curve's near-point clean-up left settled

    // The working path becomes a piece and starts again empty.
    void add_work() {
        e_.add_pline(work_);
        work_clean_ = 0;
    }

    // After a '<'. A mismatch leaves its byte to the scan for the next '<'.
    void tag() {
        switch (s_.peek()) {
        case 'c':
            s_.get();
            if (!s_.match("ut-")) return;
            if (s_.peek() == 'l') {
                if (s_.match("list")) cut_list();
            } else if (s_.match("path layer=\"")) {
                cut_path();
            }
            return;
        case 'p':
            if (s_.match("point x=\"")) point();
            return;
        case 'r':
            if (s_.match("reg-mark type=\"")) reg_mark();
            return;
        case 's':
            if (s_.match("spline x0=\"")) spline();
            return;
        case '>': return;
        default: s_.skip_to('>'); return;
        }
    }

    // A number and the quote that must close it directly.
    bool quoted_number(double* v) {
        *v = s_.number();
        return s_.peek() == '"';
    }

    void cut_list() {
        ++tags;
        for (;;) {
            s_.skip_blanks();
            int c = s_.get();
            if (c == -1 || c == '>') return;
            if (c == 'w' && s_.match("idth=\"")) {
                s_.number();
            } else if (c == 'h' && s_.match("eight=\"")) {
                s_.number();
            } else if (c == 'u' && s_.match("nits=\"")) {
                units();
            }
        }
    }

    void units() {
        std::string value;  // the first bytes tell every case apart
        for (int c = s_.get(); c != -1 && c != '"'; c = s_.get())
            if (value.size() < 7) value.push_back(static_cast<char>(c));
        if (value.rfind("inches", 0) == 0) {
            unit = kInchMm;
            if (value.size() > 6) e_.message("unit error", "unit error");
        } else if (!value.empty() && value[0] != 'i') {
            e_.message("unit error", "unit error");
        }
    }

    void cut_path() {
        ++tags;
        std::string name;
        for (int c = s_.get(); c != -1 && c != '"'; c = s_.get()) name.push_back(static_cast<char>(c));
        const int next_pen = static_cast<int>(layers_.size()) + 1;
        pen_ = layers_.try_emplace(std::move(name), next_pen).first->second;
        add_work();
    }

    void point() {
        ++tags;
        double x = 0, y = 0;
        if (!quoted_number(&x) || !s_.match("\" y=\"")) return;
        y = s_.number();
        work_.add_pt(Cpt(x, y));
        work_.sp = pen_;
    }

    void reg_mark() {
        ++tags;
        double x = 0, y = 0;
        if (!s_.skip_to('"') || !s_.match(" x=\"") || !quoted_number(&x) || !s_.match("\" y=\"")) return;
        y = s_.number();
        add_work();
        double r = kMarkRadiusMm / unit;
        if (e_.m_arc_mode) {
            // One bulge segment cannot close a circle: two half turns make the mark.
            work_.add_pt(Cpt(x + r, y));
            work_.add_pt(Cpt(x - r, y, 1.0));
            work_.add_pt(Cpt(x + r, y, 1.0));
        } else {
            work_.make_arc(x, y, r, 0, 2 * std::numbers::pi, 16);
        }
        work_.sp = kMarkPen;
        add_work();
    }

    void spline() {
        ++tags;
        static const char* const kRest[] = {"\" y0=\"", "\" x1=\"", "\" y1=\"", "\" x2=\"",
                                            "\" y2=\"", "\" x3=\"", "\" y3=\""};
        double v[8] = {};
        v[0] = s_.number();
        for (int i = 0; i < 7; ++i) {
            if (!s_.match(kRest[i])) return;
            v[i + 1] = s_.number();
        }
        work_.add_cubic_bezier(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], unit, &work_clean_);
        work_.sp = pen_;
    }
};

}  // namespace

int Cengine::read_xml(const std::string& path) {
    return vorn::refused_when_out_of_memory(*this, nullptr, [&]() -> int {
        vorn::PointBudget budget(path);
        return vorn::read_text_shown(*this, path, [&](vorn::TextStream& in) {
            return vorn::read_xml_stream(*this, in, path);
        });
    });
}

int vorn::read_xml_data(Cengine& e, std::string_view data) {
    TextStream in(data);
    return read_xml_stream(e, in, "");
}

int vorn::read_xml_stream(Cengine& e, TextStream& in, const std::string& path) {
    RefusableRead read = begin_markup_read(e);
    return refused_when_out_of_memory(e, &read, [&]() -> int {
        auto reader = std::make_unique<XmlReader>(e, in);
        reader->run();
        const double unit = reader->unit;
        const bool inside_tag = reader->ended_inside_tag(), no_tags = reader->tags == 0;
        const bool out_of_range = reader->out_of_range();
        discard_quietly(reader);  // the working polyline is not the drawing
        if (in.failed() || inside_tag || no_tags || out_of_range) {
            refuse_read(e, read);
            if (in.failed()) {
                open_failed_message(e, path);
                return -1;
            }
            if (inside_tag) data_error_message(e, "the file ends inside a tag", "文件在标签内结束");
            else if (no_tags) data_error_message(e, "no cut-list, cut-path, point, reg-mark or spline tag",
                                               "没有cut-list、cut-path、point、reg-mark或spline标签");
            else data_error_message(e, "a number out of range", "数值超出范围");
            return 1;
        }
        if (!finish_markup_read(e, read, unit)) return 1;
        return 0;
    });
}

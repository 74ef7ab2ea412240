// Breaking the polylines of a piece at many vertical lines in one walk (the page lines of
// break_long); Cpiece::break_at_x is the walk for one line.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

class Cpiece;
struct Cpt;

// Vertical lines at ascending x: a list, or the page lines l h - shift for l = first..last,
// computed as the callers compute them.
class XLines {
public:
    explicit XLines(std::vector<double> xs) : xs_(std::move(xs)), n_(xs_.size()) {}
    XLines(long long first, long long last, double h, double shift)
        : n_(last >= first ? static_cast<size_t>(last - first + 1) : 0), first_(first), h_(h), shift_(shift) {}
    size_t size() const { return n_; }
    double at(size_t i) const {
        return xs_.empty() ? static_cast<double>(first_ + static_cast<long long>(i)) * h_ - shift_ : xs_[i];
    }
    // The first line from `from` on whose x is at least x (above x when strict), else size();
    // found fastest near the hint.
    size_t first_from(size_t from, size_t hint, double x, bool strict) const;

private:
    std::vector<double> xs_;
    size_t n_ = 0;
    long long first_ = 0;
    double h_ = 0, shift_ = 0;
};

// p.break_at_x at each line in turn, the breaks of all of them summed; each path is read once
// for all the lines, not once a line. With boxes_measured the boxes of p's polylines were just
// measured and nothing has changed them since: a path no line comes near is not read.
int break_at_lines(Cpiece& p, const XLines& lines, int type, int only_index, bool boxes_measured = false);

// The stretch of x of the segment from vertex i - 1 to vertex i of v (vertex 0 alone for i = 0),
// an arc by its box: the x a page line may cut it at.
void segment_x_span(const std::vector<Cpt>& v, size_t i, double* lo, double* hi);

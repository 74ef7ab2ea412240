// The character scanner the markup readers (XML cut lists, SVG) share: tag and attribute names
// compared one byte after the other, their plain number syntax, and the steps after reading.
// It is no markup parser: what does not match is passed over by the reader's own loop.
#pragma once

#include <string_view>

#include "geometry/drawing_walk.h"
#include "import/frame.h"
#include "platform/text_stream.h"

class Cengine;

namespace vorn {

class MarkupScanner {
public:
    // Numbers beyond this are no coordinate of any table: the file is damaged.
    static constexpr double kMaxValue = 1e12;

    explicit MarkupScanner(TextStream& in) : in_(in) {}

    // The next byte (0..255), -1 at the end; every '<' opens a tag and every '>' closes it.
    // Inline: the readers take every byte of a file through it.
    int get() {
        int c = in_.get();
        took(c);
        return c;
    }
    // A byte the reader took from the stream itself, in place: counted as get() counts it.
    void took(int c) {
        if (c == '<') inside_tag_ = true;
        else if (c == '>') inside_tag_ = false;
    }
    // Bytes the reader took from the stream itself: the last '<' or '>' among them counts.
    void took_run(std::string_view bytes);
    // The byte get() would return next, -1 at the end.
    int peek() { return in_.peek(); }
    // Takes the bytes up to the next c and c itself; false when the data ended first.
    bool skip_to(int c);
    // Takes the bytes of text while they match; true when all matched. On a mismatch the
    // byte that differs is left for the caller, so scanning goes on from that byte.
    bool match(std::string_view text);
    // Takes blanks (' ').
    void skip_blanks();
    // Blanks, an optional '-', digits, optionally '.' and more digits; no '+', no exponent.
    // The value is built digit by digit; the byte that ends the number is left unread (the
    // reader takes it or not as its syntax says). Without digits the value is 0.
    double number();

    // The data ended inside a tag: after a '<' no '>' came.
    bool inside_tag() const { return inside_tag_; }
    // Some number exceeded kMaxValue in size.
    bool out_of_range() const { return out_of_range_; }

private:
    TextStream& in_;
    bool inside_tag_ = false;
    bool out_of_range_ = false;
};

// The steps before reading of a markup reader: those of the frame with what a refused read
// gives back, and the text angle reset.
RefusableRead begin_markup_read(Cengine& e);

// The distance of the near-point clean-up after a markup read.
double markup_near_distance(const Cengine& e);

// True when the pieces a markup read adds keep the boxes and points they were added with up to
// its near-point clean-up: a cleared document, no placement, mirror or isolated-point step,
// and a unit of 1 (the reader placed the paths itself).
bool markup_boxes_hold(const Cengine& e);

// The steps after reading once the file was accepted: the new pieces scaled by unit
// (millimetres per file unit) about the origin, placed beside the old drawing when appending
// or mirrored for special modes 15 and 16, point cleaning, the page end line, the edit closed.
// false when the result holds a value that is no finite number: refused as refuse_non_finite.
// looks: what the reader found of the pieces it added while each was in the cache, given only
// when markup_boxes_hold was true before the read and unit is 1.
struct AddedLooks {
    NearCleanPieces clean;  // of the near-point clean-up at markup_near_distance
    bool finite = true;     // every vertex added is a finite number
};
bool finish_markup_read(Cengine& e, RefusableRead& read, double unit, const AddedLooks* looks = nullptr);

}  // namespace vorn

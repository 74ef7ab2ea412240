// A file read through a fixed buffer as a Windows text stream delivers it (a CR directly
// before an LF dropped, byte 0x1A ends the data), by byte or by line, so a reader never holds
// the file whole. Whole-file reads are in files.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/work.h"

namespace vorn {

// A stream opened on a file is one piece of long work: it reports how far the read is and,
// once a stop was asked, delivers nothing more and reads as failed, so every reader built on
// it ends within one buffer of the stop.
class TextStream {
public:
    static constexpr size_t kBuffer = size_t(64) << 10;  // bytes asked of the file per read

    TextStream() = default;
    // Bytes already as the text stream delivers them, read in place (no copy, no text mode).
    explicit TextStream(std::string_view bytes) : p_(bytes.data()), e_(bytes.data() + bytes.size()) {}
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;
    ~TextStream();

    // Opens a regular file read-only; one larger than max_bytes is refused, and reading stops
    // at max_bytes should it grow meanwhile.
    ReadResult open(const std::string& path, size_t max_bytes = size_t(1) << 30);
    // True once a read of the file failed or was stopped; the data then ended there.
    bool failed() const { return failed_; }

    // The next byte (0..255), -1 at the end of the data.
    int get() { return p_ < e_ ? static_cast<unsigned char>(*p_++) : slow_get(); }
    // The byte get() would return next, without taking it.
    int peek() { return p_ < e_ ? static_cast<unsigned char>(*p_) : slow_peek(); }
    // The next line without its LF, whatever its length; valid until the next call of any
    // reading method. false at the end of the data. The short lines most formats are made of
    // are found here, byte by byte, without a call.
    bool line(std::string_view* out) {
        const char* stop = e_ - p_ > kShortLine ? p_ + kShortLine : e_;
        for (const char* p = p_; p < stop; ++p) {
            if (*p == '\n') {
                *out = std::string_view(p_, static_cast<size_t>(p - p_));
                p_ = p + 1;
                return true;
            }
        }
        return long_line(out, static_cast<size_t>(stop - p_));
    }
    // Takes the run of decimal digits that starts here, as get() would, giving each digit's
    // value to add in turn, in one loop over the buffer; returns the byte after the run (taken
    // as get() takes it), -1 at the end of the data.
    template <class Add>
    int get_digits(Add add) {
        for (;;) {
            const char* p = p_;
            while (p < e_) {
                unsigned char c = static_cast<unsigned char>(*p++);
                if (static_cast<unsigned>(c - '0') > 9) {
                    p_ = p;
                    return c;
                }
                add(static_cast<unsigned>(c - '0'));
            }
            p_ = p;
            if (!refill()) return -1;
        }
    }
    // For scanners that take bytes in runs, in place: the delivered bytes not yet taken,
    // refilled first when none are left (empty only at the end of the data). They stay valid
    // until take_to or any reading method is called.
    std::string_view run() {
        if (p_ == e_) refill();
        return {p_, static_cast<size_t>(e_ - p_)};
    }
    // Takes the bytes of the last run() before p (a position within that run).
    void take_to(const char* p) { p_ = p; }
    // How many times the buffer was refilled: bytes of a run taken before a refill are gone.
    uint64_t fills() const { return fills_; }

private:
    int fd_ = -1;
    // The buffer is a mapping of its own, grown in place: a line of a gigabyte doubles it many
    // times, and freed halves kept by the allocator would cost their address space twice over.
    char* buf_ = nullptr;
    size_t cap_ = 0;
    const char* p_ = nullptr;  // unread delivered bytes [p_, e_)
    const char* e_ = nullptr;
    size_t left_ = 0;          // bytes the cap still allows
    bool held_cr_ = false;     // the last byte read was a CR whose successor is not known yet
    bool done_ = true;         // no more bytes will be delivered beyond e_
    bool failed_ = false;
    std::unique_ptr<WorkScope> work_;
    int64_t taken_ = 0;        // bytes read from the file so far
    uint64_t fills_ = 0;

    static constexpr std::ptrdiff_t kShortLine = 16;

    int slow_get();
    int slow_peek();
    // line() past its first `searched` bytes, which hold no LF.
    bool long_line(std::string_view* out, size_t searched);
    // Keeps [p_, e_) at the buffer's start and delivers more after it; false when nothing
    // more came.
    bool refill();
};

}  // namespace vorn

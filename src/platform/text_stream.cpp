#include "platform/text_stream.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/own_texts.h"
#include "platform/work.h"

namespace vorn {

namespace {

// Drops every CR directly followed by an LF in [from, end); returns the new end.
char* drop_cr_before_lf(char* from, char* end) {
    char* r = static_cast<char*>(std::memchr(from, '\r', static_cast<size_t>(end - from)));
    if (!r) return end;
    char* w = r;
    while (r < end) {
        char* cr = static_cast<char*>(std::memchr(r, '\r', static_cast<size_t>(end - r)));
        char* stop = cr ? cr : end;
        size_t n = static_cast<size_t>(stop - r);
        if (w != r) std::memmove(w, r, n);
        w += n;
        if (!cr) break;
        if (cr + 1 == end || cr[1] != '\n') *w++ = '\r';  // a lone CR is data
        r = cr + 1;
    }
    return w;
}

}  // namespace

TextStream::~TextStream() {
    if (fd_ >= 0) ::close(fd_);
    if (buf_) ::munmap(buf_, cap_);
}

ReadResult TextStream::open(const std::string& path, size_t max_bytes) {
    int fd = -1;
    size_t size = 0;
    if (ReadResult r = open_for_reading(path, max_bytes, &fd, &size); r != ReadResult::ok) return r;
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    left_ = max_bytes;
    taken_ = 0;
    work_.reset();
    size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    work_ = std::make_unique<WorkScope>(own_format(Own::reading, name.c_str()), static_cast<int64_t>(size));
    p_ = e_ = nullptr;
    held_cr_ = failed_ = false;
    done_ = false;
    return ReadResult::ok;
}

bool TextStream::refill() {
    ++fills_;
    while (!done_) {
        size_t keep = static_cast<size_t>(e_ - p_);
        size_t need = keep + kBuffer + 1;  // + 1: a CR held back from the read before
        if (need > cap_) {
            size_t cap = std::max(need, cap_ * 2);
            size_t at = buf_ ? static_cast<size_t>(p_ - buf_) : 0;
            void* grown = buf_ ? ::mremap(buf_, cap_, cap, MREMAP_MAYMOVE)
                               : ::mmap(nullptr, cap, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (grown == MAP_FAILED) throw std::bad_alloc();  // as a failed new would
            buf_ = static_cast<char*>(grown);
            cap_ = cap;
            p_ = buf_ + at;
        }
        if (keep && p_ != buf_) std::memmove(buf_, p_, keep);
        char* start = buf_;
        char* fresh = start + keep;
        char* end = fresh;
        if (held_cr_) *end++ = '\r', held_cr_ = false;
        ssize_t n = 0;
        size_t want = std::min(kBuffer, left_);
        if (work_ && (!work_->long_step(taken_) || (taken_ > 0 && stop_requested_in("read")))) want = 0, failed_ = true;
        // A signal's stop ends a read that waits (a pipe, a slow mount) as a failed one.
        while (want > 0 && (n = ::read(fd_, end, want)) < 0 && errno == EINTR && !stop_requested()) {
        }
        if (n < 0) failed_ = true, n = 0;
        taken_ += n;
        left_ -= static_cast<size_t>(n);
        bool last = n == 0;
        if (char* z = static_cast<char*>(std::memchr(end, 0x1a, static_cast<size_t>(n)))) {
            n = z - end;
            last = true;
        }
        end += n;
        // A CR at the end is delivered only once the byte after it is known.
        if (!last && end > fresh && end[-1] == '\r') --end, held_cr_ = true;
        end = drop_cr_before_lf(fresh, end);
        p_ = start;
        e_ = end;
        if (last) {
            done_ = true;
            ::close(fd_);
            fd_ = -1;
            // A read that stopped keeps its work until the stream goes: the operator's Cancel
            // ends with the work, and the reader's message must still see why it failed.
            if (!failed_) work_.reset();
        }
        if (end > fresh) return true;
    }
    return false;
}

int TextStream::slow_get() { return refill() ? static_cast<unsigned char>(*p_++) : -1; }

int TextStream::slow_peek() { return refill() ? static_cast<unsigned char>(*p_) : -1; }

bool TextStream::long_line(std::string_view* out, size_t searched) {
    for (;;) {
        size_t have = static_cast<size_t>(e_ - p_);
        if (have > searched) {
            if (const void* nl = std::memchr(p_ + searched, '\n', have - searched)) {
                const char* at = static_cast<const char*>(nl);
                *out = std::string_view(p_, static_cast<size_t>(at - p_));
                p_ = at + 1;
                return true;
            }
        }
        searched = have;
        if (!refill()) break;
    }
    if (p_ == e_) return false;
    *out = std::string_view(p_, static_cast<size_t>(e_ - p_));
    p_ = e_;
    return true;
}

}  // namespace vorn

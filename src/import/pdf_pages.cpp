// A PDF's page count from its cross-reference tables and page tree, read in small windows of
// the file. Only what a plain table states is taken; anything a converter would have to repair
// or decompress is left to the converter.
#include "import/pdf_pages.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace vorn {

namespace {

// The first window read where an object starts: a page's dictionary fits in it; larger ones
// are read again in windows twice as large, up to the last.
constexpr size_t kFirstWindow = 2048, kLastWindow = size_t(4) << 20;
// A cross-reference entry: ten digits of offset, five of generation, the kind, two bytes of
// line end.
constexpr uint64_t kEntryBytes = 20;
// Beyond these the file is left to the converter: the object numbers a PDF may use, sections
// of incremental updates, and objects of the page tree. A tree object costs some 8 us here, on
// the read's own thread (a file of 10,000 pages about 80 ms); the converter counts a larger
// tree beside the read, on a core of its own where there is one.
constexpr uint64_t kMostObjects = 8388608;
constexpr int kMostSections = 1000, kDeepestTree = 64, kDeepestValue = 64;
constexpr size_t kMostTreeObjects = 10000;

bool pdf_white(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

bool pdf_ends_token(char c) {
    return pdf_white(c) || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
           c == '}' || c == '/' || c == '%';
}

bool pdf_digit(char c) { return c >= '0' && c <= '9'; }

struct PdfRef {
    uint32_t num = 0, gen = 0;
};

// A value of a dictionary, as far as the count needs it: nested dictionaries, strings and
// mixed arrays are passed over as "other".
struct PdfValue {
    enum Kind { other, integer, real, ref, name, refs } kind = other;
    int64_t number = 0;
    PdfRef to;
    std::string text;
    std::vector<PdfRef> list;
};

using PdfDict = std::map<std::string, PdfValue, std::less<>>;

// The tokens of a PDF's objects in a window of the file. Every parse answers false at the end of
// the window, so that a caller can read a larger one.
class PdfLexer {
public:
    explicit PdfLexer(std::string_view data, size_t at = 0) : d_(data), at_(at) {}
    size_t at() const { return at_; }

    void skip_white() {
        while (at_ < d_.size()) {
            if (pdf_white(d_[at_])) {
                ++at_;
            } else if (d_[at_] == '%') {
                while (at_ < d_.size() && d_[at_] != '\n' && d_[at_] != '\r') ++at_;
            } else {
                return;
            }
        }
    }

    // A keyword such as "obj" or "trailer", whole.
    bool keyword(std::string_view word) {
        skip_white();
        if (d_.substr(at_, word.size()) != word) return false;
        if (at_ + word.size() < d_.size() && !pdf_ends_token(d_[at_ + word.size()])) return false;
        if (at_ + word.size() >= d_.size()) return false;
        at_ += word.size();
        return true;
    }

    // An unsigned integer of at most ten digits, whole.
    bool whole_number(uint64_t* n) {
        skip_white();
        size_t i = at_;
        uint64_t v = 0;
        while (i < d_.size() && pdf_digit(d_[i]) && i - at_ < 10) v = v * 10 + static_cast<uint64_t>(d_[i++] - '0');
        if (i == at_ || i >= d_.size() || !pdf_ends_token(d_[i])) return false;
        at_ = i;
        *n = v;
        return true;
    }

    bool dict(PdfDict* out, int depth = 0) {
        skip_white();
        if (d_.substr(at_, 2) != "<<") return false;
        at_ += 2;
        for (;;) {
            skip_white();
            if (at_ + 1 >= d_.size()) return false;
            if (d_[at_] == '>' && d_[at_ + 1] == '>') {
                at_ += 2;
                return true;
            }
            if (d_[at_] != '/') return false;
            std::string key;
            if (!name(&key)) return false;
            PdfValue v;
            if (!value(&v, depth + 1)) return false;
            // A key given twice is read one way by one program and another by the next.
            if (out && !out->emplace(std::move(key), std::move(v)).second) return false;
        }
    }

private:
    // A name; one written with #xx escapes is left to the converter.
    bool name(std::string* out) {
        size_t i = ++at_;
        while (i < d_.size() && !pdf_ends_token(d_[i])) ++i;
        if (i >= d_.size() || d_.substr(at_, i - at_).find('#') != std::string_view::npos) return false;
        out->assign(d_.substr(at_, i - at_));
        at_ = i;
        return true;
    }

    // An integer, a real or a reference "num gen R".
    bool number(PdfValue* v) {
        size_t i = at_;
        bool neg = false, dot = false;
        if (d_[i] == '+' || d_[i] == '-') neg = d_[i++] == '-';
        const size_t digits = i;
        int64_t n = 0;
        for (; i < d_.size() && (pdf_digit(d_[i]) || (d_[i] == '.' && !dot)); ++i) {
            if (d_[i] == '.') dot = true;
            else if (!dot && n < (int64_t{1} << 40)) n = n * 10 + (d_[i] - '0');
        }
        if (i == digits || i >= d_.size() || !pdf_ends_token(d_[i])) return false;
        at_ = i;
        v->kind = dot ? PdfValue::real : PdfValue::integer;
        v->number = neg ? -n : n;
        if (dot || neg || n > UINT32_MAX) return true;
        // "num gen R": a reference, if the next two tokens say so.
        PdfLexer ahead(d_, at_);
        uint64_t gen = 0;
        if (ahead.whole_number(&gen) && gen <= UINT32_MAX && ahead.keyword("R")) {
            v->kind = PdfValue::ref;
            v->to = {static_cast<uint32_t>(n), static_cast<uint32_t>(gen)};
            at_ = ahead.at_;
        }
        return true;
    }

    bool value(PdfValue* v, int depth) {
        if (depth > kDeepestValue) return false;
        skip_white();
        if (at_ >= d_.size()) return false;
        const char c = d_[at_];
        if (c == '/') {
            v->kind = PdfValue::name;
            return name(&v->text);
        }
        if (c == '<' && at_ + 1 < d_.size() && d_[at_ + 1] == '<') return dict(nullptr, depth);
        if (c == '<') {
            const size_t end = d_.find('>', at_);
            if (end == std::string_view::npos) return false;
            at_ = end + 1;
            return true;
        }
        if (c == '(') return literal_string();
        if (c == '[') {
            ++at_;
            v->kind = PdfValue::refs;
            for (;;) {
                skip_white();
                if (at_ >= d_.size()) return false;
                if (d_[at_] == ']') {
                    ++at_;
                    return true;
                }
                PdfValue item;
                if (!value(&item, depth + 1)) return false;
                if (item.kind == PdfValue::ref) v->list.push_back(item.to);
                else v->kind = PdfValue::other;
            }
        }
        if (pdf_digit(c) || c == '+' || c == '-' || c == '.') return number(v);
        return keyword("true") || keyword("false") || keyword("null");
    }

    bool literal_string() {
        int open = 0;
        for (; at_ < d_.size(); ++at_) {
            if (d_[at_] == '\\') ++at_;
            else if (d_[at_] == '(') ++open;
            else if (d_[at_] == ')' && --open == 0) {
                ++at_;
                return true;
            }
        }
        return false;
    }

    std::string_view d_;
    size_t at_;
};

// One subsection of a cross-reference table: objects first.. first+count-1, their entries from
// the file offset at.
struct PdfSubsection {
    uint64_t first = 0, count = 0, at = 0;
};

class PdfPageTree {
public:
    explicit PdfPageTree(const std::string& path) {
        if (open_for_reading(path, SIZE_MAX, &fd_, &size_) != ReadResult::ok) fd_ = -1;
    }
    ~PdfPageTree() {
        if (fd_ >= 0) ::close(fd_);
    }
    PdfPageTree(const PdfPageTree&) = delete;
    PdfPageTree& operator=(const PdfPageTree&) = delete;

    int pages() {
        if (fd_ < 0) return -1;
        PdfRef root;
        if (!tables(&root)) return -1;
        PdfDict catalog;
        if (!object(root, &catalog)) return -1;
        const auto it = catalog.find("Pages");
        if (it == catalog.end() || it->second.kind != PdfValue::ref) return -1;
        std::set<uint32_t> seen;
        const int64_t n = pages_under(it->second.to, 0, &seen);
        return n < 0 || n > INT32_MAX ? -1 : static_cast<int>(n);
    }

private:
    // Up to n bytes of the file from at.
    std::string window(uint64_t at, size_t n) const {
        std::string out;
        if (at >= size_) return out;
        if (n > size_ - at) n = static_cast<size_t>(size_ - at);
        out.resize(n);
        size_t got = 0;
        while (got < n) {
            const ssize_t r = ::pread(fd_, out.data() + got, n - got, static_cast<off_t>(at + got));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += static_cast<size_t>(r);
        }
        out.resize(got);
        return out;
    }

    // A dictionary starting at or after offset at (from *at on in the window read there),
    // read in growing windows; *at moves past it.
    bool dict_at(uint64_t* at, bool (*before)(PdfLexer&, const void*), const void* arg, PdfDict* out) const {
        for (size_t n = kFirstWindow;; n *= 2) {
            // Objects that lie apart are read in windows of at most four times their bytes, and
            // a small one in one first window: past that, objects overlap one another (each
            // written inside the last one's string), which would read the file again for each.
            const uint64_t budget = 4 * uint64_t{size_} + (kMostTreeObjects + 1) * kFirstWindow;
            if (object_bytes_ + n > budget) return false;
            object_bytes_ += n;
            const std::string w = window(*at, n);
            PdfLexer lex(w);
            out->clear();
            if ((!before || before(lex, arg)) && lex.dict(out)) {
                *at += lex.at();
                return true;
            }
            if (w.size() < n || n >= kLastWindow) return false;
        }
    }

    // The cross-reference tables from the last one back through each one's /Prev, and the
    // catalog the newest trailer names.
    bool tables(PdfRef* root) {
        const uint64_t tail_at = size_ > 1024 ? size_ - 1024 : 0;
        const std::string tail = window(tail_at, 1024);
        const size_t key = tail.rfind("startxref");
        if (key == std::string::npos) return false;
        const std::string ended = tail + '\n';
        PdfLexer lex(ended, key + 9);
        uint64_t at = 0;
        if (!lex.whole_number(&at)) return false;
        std::set<uint64_t> read;
        for (int k = 0; k < kMostSections; ++k) {
            if (!read.insert(at).second) return false;
            PdfDict trailer;
            if (!table(at, &trailer)) return false;
            // A hybrid file keeps some objects in a compressed stream beside the table.
            if (trailer.count("XRefStm")) return false;
            if (k == 0) {
                const auto r = trailer.find("Root");
                if (r == trailer.end() || r->second.kind != PdfValue::ref) return false;
                *root = r->second.to;
            }
            const auto prev = trailer.find("Prev");
            if (prev == trailer.end()) return true;
            if (prev->second.kind != PdfValue::integer || prev->second.number < 0) return false;
            at = static_cast<uint64_t>(prev->second.number);
        }
        return false;
    }

    // One table at the offset at, every entry of it in the plain form, and its trailer.
    bool table(uint64_t at, PdfDict* trailer) {
        std::string w = window(at, 64);
        PdfLexer head(w);
        if (!head.keyword("xref")) return false;
        at += head.at();
        std::vector<PdfSubsection> subs;
        for (;;) {
            w = window(at, 64);
            PdfLexer lex(w);
            if (lex.keyword("trailer")) {
                at += lex.at();
                sections_.push_back(std::move(subs));
                return dict_at(&at, nullptr, nullptr, trailer);
            }
            PdfSubsection s;
            if (!lex.whole_number(&s.first) || !lex.whole_number(&s.count)) return false;
            // The header's line ends, and its entries start, at the line feed or carriage return.
            size_t i = lex.at();
            while (i < w.size() && (w[i] == ' ' || w[i] == '\t')) ++i;
            if (i >= w.size() || (w[i] != '\n' && w[i] != '\r')) return false;
            i += w.compare(i, 2, "\r\n") == 0 ? 2 : 1;
            s.at = at + i;
            if (s.first + s.count > kMostObjects || s.count > (size_ - s.at) / kEntryBytes) return false;
            if (!entries_plain(s)) return false;
            subs.push_back(s);
            at = s.at + s.count * kEntryBytes;
        }
    }

    // Every entry of the subsection "0000012345 00000 n\r\n" or with " \n" or " \r" at its end:
    // only then is each entry where its number puts it.
    bool entries_plain(const PdfSubsection& s) const {
        constexpr uint64_t kEntriesARead = 32768;
        for (uint64_t done = 0; done < s.count;) {
            const uint64_t n = std::min(kEntriesARead, s.count - done);
            const std::string w = window(s.at + done * kEntryBytes, static_cast<size_t>(n * kEntryBytes));
            if (w.size() != n * kEntryBytes) return false;
            for (size_t e = 0; e < w.size(); e += kEntryBytes) {
                for (size_t i = 0; i < 18; ++i) {
                    const bool ok = i == 10 || i == 16 ? w[e + i] == ' ' : i == 17 ? w[e + i] == 'n' || w[e + i] == 'f'
                                                                                  : pdf_digit(w[e + i]);
                    if (!ok) return false;
                }
                const std::string_view end(w.data() + e + 18, 2);
                if (end != " \n" && end != " \r" && end != "\r\n") return false;
            }
            done += n;
        }
        return true;
    }

    // Where the newest table puts object ref, when it is in use with that generation.
    bool offset_of(PdfRef ref, uint64_t* at) const {
        for (const auto& subs : sections_)
            for (const PdfSubsection& s : subs) {
                if (ref.num < s.first || ref.num >= s.first + s.count) continue;
                const std::string e = window(s.at + (ref.num - s.first) * kEntryBytes, kEntryBytes);
                if (e.size() != kEntryBytes || e[17] != 'n') return false;
                *at = std::strtoull(e.substr(0, 10).c_str(), nullptr, 10);
                return std::strtoul(e.substr(11, 5).c_str(), nullptr, 10) == ref.gen && *at < size_;
            }
        return false;
    }

    // The dictionary of object ref, found where the tables say under its own "num gen obj".
    bool object(PdfRef ref, PdfDict* out) const {
        uint64_t at = 0;
        if (!offset_of(ref, &at)) return false;
        auto header = [](PdfLexer& lex, const void* arg) {
            const PdfRef& want = *static_cast<const PdfRef*>(arg);
            uint64_t num = 0, gen = 0;
            return lex.whole_number(&num) && num == want.num && lex.whole_number(&gen) && gen == want.gen &&
                   lex.keyword("obj");
        };
        return dict_at(&at, header, &ref, out);
    }

    // The pages under a node of the tree: 1 for a page, the count of a node whose kids hold
    // that many; -1 otherwise. An object met twice (a loop, a shared kid) is left to the
    // converter too.
    int64_t pages_under(PdfRef ref, int depth, std::set<uint32_t>* seen) const {
        if (depth > kDeepestTree || seen->size() >= kMostTreeObjects || !seen->insert(ref.num).second) return -1;
        PdfDict node;
        if (!object(ref, &node)) return -1;
        const auto type = node.find("Type");
        if (type == node.end() || type->second.kind != PdfValue::name) return -1;
        if (type->second.text == "Page") return 1;
        const auto count = node.find("Count"), kids = node.find("Kids");
        if (type->second.text != "Pages" || count == node.end() || count->second.kind != PdfValue::integer ||
            count->second.number < 0 || kids == node.end() || kids->second.kind != PdfValue::refs)
            return -1;
        // A node stating more pages than the walk may read is not walked in vain.
        if (count->second.number > static_cast<int64_t>(kMostTreeObjects - seen->size())) return -1;
        int64_t sum = 0;
        for (const PdfRef& kid : kids->second.list) {
            const int64_t n = pages_under(kid, depth + 1, seen);
            if (n < 0) return -1;
            sum += n;
        }
        return sum == count->second.number ? sum : -1;
    }

    int fd_ = -1;
    size_t size_ = 0;
    std::vector<std::vector<PdfSubsection>> sections_;  // the newest table first
    mutable uint64_t object_bytes_ = 0;  // what the objects' windows have read so far
};

}  // namespace

int pdf_stated_pages(const std::string& path) {
    PdfPageTree tree(path);
    return tree.pages();
}

}  // namespace vorn

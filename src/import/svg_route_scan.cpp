// What the SVG route asks of a drawing before the SVG library draws it: its text elements, and
// the references to other files it holds, which the library is not let follow. A byte machine
// over tags, attribute values, style sheets and the DOCTYPE's entities; no markup parser. The
// reader's own scanner is in svg.cpp.
#include <memory>
#include <string>
#include <string_view>

#include "import/svg_ai.h"
#include "platform/text_stream.h"

namespace vorn {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_quote(char c) { return c == '"' || c == '\''; }

// The name after its namespace prefix ("xlink:href": "href").
std::string_view local_name(std::string_view n) {
    const size_t colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// A reference's target told from its first bytes: a fragment ("#id") names this drawing and a
// data: URL carries its content; anything else names another file. Blanks before it pass.
class Target {
public:
    // The next byte of the target; false once it is told.
    bool take(char c) {
        if (head_.empty() && is_blank(c)) return true;
        head_ += lower(c);
        return head_.size() < 5 && head_[0] != '#';
    }
    bool started() const { return !head_.empty(); }
    // After the bytes taken, or at the target's end.
    bool external() const {
        return !head_.empty() && head_[0] != '#' && std::string_view("data:").substr(0, head_.size()) != head_;
    }

private:
    std::string head_;
};

// Style sheet text (a style element, a style or presentation attribute): its url(...) targets
// and @import rules, comments passed over. Each target that names another file counts.
class SheetScan {
public:
    explicit SheetScan(int* count) : count_(count) {}
    void take(char c) {
        if (comment_) {
            comment_ = !(last_ == '*' && c == '/');
            last_ = c;
            return;
        }
        if (target_) {
            if (c == quote_ || (!quote_ && c == ')')) end_target();
            else if (!quote_ && !target_->started() && is_quote(c)) quote_ = c;
            else if (!target_->take(c)) end_target();
            return;
        }
        if (last_ == '/' && c == '*') {
            comment_ = true;
            last_ = 0;
            return;
        }
        last_ = c;
        recent_ += lower(c);
        if (recent_.size() > 7) recent_.erase(0, recent_.size() - 7);
        if (recent_.size() >= 4 && recent_.compare(recent_.size() - 4, 4, "url(") == 0) {
            begin_target(0);
        } else if (recent_ == "@import") {
            importing_ = true;
        } else if (importing_ && is_quote(c)) {
            begin_target(c);
        } else if (c == ';') {
            importing_ = false;
        }
    }

private:
    int* count_;
    std::unique_ptr<Target> target_;
    std::string recent_;  // the last bytes in lower case, enough to hold "@import"
    char last_ = 0;
    char quote_ = 0;  // the quote the target stands in, 0 none
    bool comment_ = false, importing_ = false;

    void begin_target(char quote) {
        target_ = std::make_unique<Target>();
        quote_ = quote;
        recent_.clear();
    }
    void end_target() {
        *count_ += target_->external();
        target_.reset();
        importing_ = false;
        quote_ = 0;
    }
};

// The machine itself: where it stands in the markup, the names of the tag and attribute it is
// in, and the machines of the text it hands on (a value, a style sheet, the entities' markup).
class RouteScan {
public:
    explicit RouteScan(SvgRouteFacts* facts) : facts_(facts) {}
    void take(char c);

private:
    enum class At { text, open, bang, comment, cdata, doctype, pi, pi_skip, end_tag, name, space, attr, equals, value, style };
    SvgRouteFacts* facts_;
    At at_ = At::text;
    std::string name_;    // the element's or the instruction's name, up to a length
    std::string attr_;    // the attribute's name, up to a length
    std::string recent_;  // the last bytes, to find where a comment, CDATA or style ends
    char quote_ = 0;
    bool closes_ = false;  // the tag ends "/>"
    bool in_pi_ = false;   // the attributes are a processing instruction's
    int subset_ = 0;       // the DOCTYPE's internal subset is open
    bool subset_comment_ = false;
    std::unique_ptr<Target> target_;   // an href value's
    std::unique_ptr<SheetScan> sheet_;  // another value's, or a style element's text
    std::unique_ptr<RouteScan> entities_;

    void keep(char c) {
        recent_ += c;
        if (recent_.size() > 16) recent_.erase(0, recent_.size() - 16);
    }
    bool recent_ends(std::string_view s) const {
        return recent_.size() >= s.size() && recent_.compare(recent_.size() - s.size(), s.size(), s) == 0;
    }
    static void add(std::string* s, char c) {
        if (s->size() < 32) *s += c;
    }
    void doctype(char c);
    void value_begins();
    void value_ends();
    void tag_ends();
};

void RouteScan::take(char c) {
    switch (at_) {
    case At::text:
        if (c == '<') at_ = At::open, recent_.clear(), name_.clear(), closes_ = in_pi_ = false;
        return;
    case At::open:
        if (c == '!') at_ = At::bang;
        else if (c == '?') at_ = At::pi, in_pi_ = true;
        else if (c == '/') at_ = At::end_tag;
        else at_ = At::name, add(&name_, c);
        return;
    case At::bang:
        keep(c);
        if (recent_ == "--") at_ = At::comment;
        else if (recent_ == "[CDATA[") at_ = At::cdata;
        else if (recent_ == "DOCTYPE") at_ = At::doctype, subset_ = 0, quote_ = 0, subset_comment_ = false;
        else if (c == '>') at_ = At::text;
        return;
    case At::comment:
    case At::cdata:
        keep(c);
        if (recent_ends(at_ == At::comment ? "-->" : "]]>")) at_ = At::text;
        return;
    case At::doctype: doctype(c); return;
    case At::pi:
        if (c != '?' && c != '>' && !is_blank(c)) {
            add(&name_, c);
            return;
        }
        // Only a style sheet's instruction names a file; its pseudo-attributes read as a tag's.
        at_ = name_ == "xml-stylesheet" ? At::space : At::pi_skip;
        take(c);
        return;
    case At::pi_skip:
        keep(c);
        if (recent_ends("?>")) at_ = At::text;
        return;
    case At::end_tag:
        if (c == '>') at_ = At::text;
        return;
    case At::name:
        if (!is_blank(c) && c != '/' && c != '>') {
            add(&name_, c);
            return;
        }
        if (local_name(name_) == "text") ++facts_->text_elements;
        at_ = At::space;
        take(c);
        return;
    case At::space:
        if (c == '>') tag_ends();
        else if (c == '/' || c == '?') closes_ = true;
        else if (!is_blank(c)) at_ = At::attr, attr_.clear(), add(&attr_, c), closes_ = false;
        return;
    case At::attr:
        if (c == '=') at_ = At::equals;
        else if (c == '>') tag_ends();
        else if (!is_blank(c)) add(&attr_, c);
        return;
    case At::equals:
        if (is_quote(c)) quote_ = c, value_begins();
        else if (c == '>') tag_ends();
        return;
    case At::value:
        if (c == quote_) {
            value_ends();
        } else if (sheet_) {
            sheet_->take(c);
        } else if (target_ && !target_->take(c)) {
            facts_->external_references += target_->external();
            target_.reset();
        }
        return;
    case At::style:
        // Up to "</style"; the markers of a CDATA section pass through the sheet as any text.
        keep(c);
        sheet_->take(c);
        if (recent_ends("</style")) sheet_.reset(), at_ = At::end_tag;
        return;
    }
}

// The values of the internal subset's entities are markup the library puts in place where
// they are named: their references count once each.
void RouteScan::doctype(char c) {
    if (subset_comment_) {
        keep(c);
        subset_comment_ = !recent_ends("-->");
    } else if (quote_) {
        if (c == quote_) {
            quote_ = 0;
            if (entities_) entities_->take('\n');
        } else if (subset_ > 0) {
            if (!entities_) entities_ = std::make_unique<RouteScan>(facts_);
            entities_->take(c);
        }
    } else if (is_quote(c)) {
        quote_ = c;
    } else if (c == '[') {
        ++subset_;
    } else if (c == ']') {
        --subset_;
    } else if (c == '>' && subset_ <= 0) {
        at_ = At::text;
    } else {
        keep(c);
        subset_comment_ = recent_ends("<!--");
    }
}

void RouteScan::value_begins() {
    at_ = At::value;
    // A link (a) names what a reader may go to, not what the drawing holds.
    if (local_name(attr_) == "href" && local_name(name_) != "a") target_ = std::make_unique<Target>();
    else sheet_ = std::make_unique<SheetScan>(&facts_->external_references);
}

void RouteScan::value_ends() {
    if (target_) facts_->external_references += target_->external();
    target_.reset();
    sheet_.reset();
    at_ = At::space;
}

void RouteScan::tag_ends() {
    at_ = At::text;
    if (in_pi_ || closes_ || local_name(name_) != "style") return;
    at_ = At::style;
    recent_.clear();
    sheet_ = std::make_unique<SheetScan>(&facts_->external_references);
}

}  // namespace

SvgRouteFacts svg_route_facts(const std::string& path) {
    SvgRouteFacts facts;
    TextStream in;
    if (in.open(path) != ReadResult::ok) return facts;
    RouteScan scan(&facts);
    for (std::string_view run = in.run(); !run.empty(); run = in.run()) {
        for (const char c : run) scan.take(c);
        in.take_to(run.data() + run.size());
    }
    return facts;
}

SvgRouteFacts svg_route_facts_data(std::string_view data) {
    SvgRouteFacts facts;
    RouteScan scan(&facts);
    for (const char c : data) scan.take(c);
    return facts;
}

}  // namespace vorn

// Functions around a limit of six lines, for the long-function check.
#include <string>

namespace {

// Six lines: allowed.
int six(int a) {
    a += 1;
    a += 2;
    a += 3;
    return a;
}

// Seven lines: one too many.
int seven(int a) {
    a += 1;
    a += 2;
    a += 3;
    a += 4;
    return a;
}

}  // namespace

// Braces in literals, comments and initializer lists are not the body's.
struct Box {
    Box() : lo{0}, hi(1) {
        text = "}}";  // }
        text += '}';
        hi += lo;
        /* } */
        lo = 0;
    }
    // A body inside the class, with a lambda that counts as part of it.
    int grow(int by) {
        auto add = [&](int k) {
            hi += k;
        };
        add(by);
        add(by);
        return hi;
    }
    int lo, hi;
    std::string text;
};

// Five lines whose lambda holds braces of its own: allowed.
int five() {
    auto f = [] { return std::string("{"); };
    return static_cast<int>(f().size());
}

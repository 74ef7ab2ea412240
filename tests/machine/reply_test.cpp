// The reply grammar alone, on byte strings.
#include <gtest/gtest.h>

#include "machine/reply.h"

namespace {

// Builds "(1,2,...,60)": a comma follows each value but the last, which takes the closing bracket,
// so the value at index i is i + 1.
std::string sixty_values() {
    std::string s = "(";
    for (int i = 1; i <= 60; ++i) s += std::to_string(i) + (i < 60 ? "," : ")");
    return s;
}

}  // namespace

TEST(ReplyGrammar, Table) {
    struct Case {
        const char* name;
        std::string text;
        // Prefix, most values to take, and whether a minus sign may appear; {} expects no prefix
        // and allows the sign.
        ReplyGrammar g;
        Reply want;
        std::vector<int> values;
    };
    // A text that breaks off while still well formed, such as "(12,-", wants more; one that
    // further bytes cannot mend wants bad, as does 2147483648, one above the int32 maximum.
    const Case cases[] = {
        {"good", "(12,-3)", {}, Reply::ok, {12, -3}},
        {"bad_separator", "(12;-3)", {}, Reply::bad, {}},
        {"no_sign_allowed", "(12,-3)", {"", 50, false}, Reply::bad, {}},
        {"prefix", "qbk17(5,6)", {"qbk17", 50, true}, Reply::ok, {5, 6}},
        {"wrong_prefix", "qbk27(5,6)", {"qbk17", 50, true}, Reply::bad, {}},
        {"stops_at_max_without_close", "(1,2,3", {"", 2, true}, Reply::ok, {1, 2}},
        {"nothing_after_close_read", "(7)junk", {}, Reply::ok, {7}},
        {"cut_short", "(12,-", {}, Reply::more, {}},
        {"empty", "", {}, Reply::more, {}},
        {"no_digits", "(,)", {}, Reply::bad, {}},
        {"space", "(1, 2)", {}, Reply::bad, {}},
        {"int_min", "(-2147483648)", {}, Reply::ok, {INT32_MIN}},
        {"overflow", "(2147483648)", {}, Reply::bad, {}},
        {"busy_is_no_reply", "machine is busy", {}, Reply::bad, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> v;
        Reply r = parse_reply(c.text, c.g, &v);
        EXPECT_EQ(r, c.want);
        // Values count only on ok, so what v holds after bad or more is left unchecked.
        if (r == Reply::ok) {
            EXPECT_EQ(v, c.values);
        }
    }
}

// A reply of 60 values keeps the first 50.
TEST(ReplyGrammar, SixtyValuesStoreFifty) {
    std::vector<int> v;
    EXPECT_EQ(parse_reply(sixty_values(), {}, &v), Reply::ok);
    ASSERT_EQ(v.size(), 50u);
    // First and last together show that the tail was dropped, not the head.
    EXPECT_EQ(v.front(), 1);
    EXPECT_EQ(v.back(), 50);
}

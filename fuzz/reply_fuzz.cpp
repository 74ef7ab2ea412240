// Bytes as a machine reply into the reply grammar. The first byte picks the grammar (prefix,
// value limit, sign, skipped characters); the rest is the reply.
#include "fuzz_common.h"
#include "machine/reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const std::string_view prefixes[] = {"", "qbk17", "greg", "ms2"};
    ReplyGrammar g;
    g.prefix = prefixes[data[0] & 3];
    g.max_values = (data[0] >> 2 & 3) == 0 ? 50 : (data[0] >> 2 & 3) * 4;
    g.allow_sign = !(data[0] & 16);
    g.skip = data[0] & 32 ? 3 : 0;
    std::vector<int> values;
    parse_reply(vorn_fuzz::bytes(data + 1, size - 1), g, &values);
    return 0;
}

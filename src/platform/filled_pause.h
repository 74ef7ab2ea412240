// A pause that work may fill, for the protocol loops whose peer needs a quiet gap between two
// messages but not this side idle during it.
#pragma once

#include <cstdint>

namespace vorn {

// Begins where it is made; rest(ms) sleeps what is left of ms then, so the peer sees a gap of
// at least ms however long the work inside took. Under the held clock the whole pause is
// slept, as sleep_ms() would.
class FilledPause {
public:
    FilledPause();
    void rest(int ms) const;

private:
    int64_t m_begin_ns;
};

}  // namespace vorn

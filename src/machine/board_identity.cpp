// The controller's board identity: the date code that decides which status query and which
// job form its firmware understands, and the board number, both read from head 1's registers.
#include "engine/engine.h"
#include "machine/link_ahead.h"

namespace {
constexpr int kBoardDateRegister = 121;
constexpr int kBoardIdRegister = 134;
}  // namespace

bool Cengine::board_known() const {
    uint32_t ip = 0;
    const uint32_t learned = m_board_ip.load();
    return learned != 0 && head_address(0, &ip) == 0 && ip == learned;
}

int Cengine::learn_board(int quiet) {
    // A read made ahead for the send is the send's: its lines and result come now.
    if (int r = 0; !quiet && take_link_ahead(*this, &r)) return r;
    if (board_known()) return 0;
    uint32_t ip = 0;
    if (head_address(0, &ip) != 0) ip = 0;  // the read below reports the address
    int date = 0, id = 0;
    if (int r = read_register(kBoardDateRegister, &date, 0, 1, quiet); r != 0) return r;
    if (int r = read_register(kBoardIdRegister, &id, 0, 1, quiet); r != 0) return r;
    m_board_date = date;
    m_board_id = id;
    m_board_ip = ip;
    return 0;
}

// The parameter set of head 1's controller as the parameter dialog works on it: the record,
// its ".par" file, the copy of the work size into the settings, and the block exchange that
// sets it to the controller and gets it back. The dialog (ui/param_dlg.*) only moves values
// between its controls and the record.
#pragma once

#include <cstdint>
#include <string>

#include "machine/link_exchange.h"
#include "settings/machine_params.h"

// Waits of the block exchange. The controllers need them; the tests shorten them, the program
// never changes them.
struct ParamTiming {
    uint32_t handshake_ms = 400;  // send deadline and reply wait of one handshake
    uint32_t block_ms = 300;      // the same for one block
};
extern ParamTiming g_param_timing;
// Tries of the handshake and of every block.
inline constexpr int kParamTries = 5;

class ParamSet {
public:
    MachineParams m_params;
    int m_values[10] = {};  // the integers of the last block reply

    // 0 read; 1 the file could not be opened (after a message).
    int ReadParFile(const std::string& path);
    // 0 written; 1 not (after a message). The version is lowered to the board's first.
    int WriteParFile(const std::string& path);
    // Copies the X and Y work size into the settings: 0 copied and saved, 1 refused.
    int UpdateWorkArea();
    // 0 done, -1 no socket, 1 any other failure, 2 to 5 and 15 the handshake's; every way
    // closes the link, and a message tells each failure.
    int SetToMachine();
    int GetFromMachine();
    // The parameter-set version of head 1's board.
    int ParamSetVersion() const;

private:
    int open_link(bool set);
    int SendAndWaitOk(bool accept_any);
    ExchangeLink m_link;
    std::string m_command;
    std::string m_reply;
};

// The controller's numbered registers as the register editor works on them: the description
// table, the values read from the controller and from a ".dreg" file, their lists, comparison
// and overwrite, and the "greg" and "sreg" exchanges with head 1. The editor's window
// (ui/reg_dlg.*) only shows the texts and passes the fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/link_exchange.h"

inline constexpr int kRegCount = 2000;
inline constexpr int kRegNone = -198338;  // no value
// Registers below this number hold the board's state and cannot be queried one by one.
inline constexpr int kRegFirstQuery = 10;
// The lists, the reads of all registers and the overwrite start here.
inline constexpr int kRegFirstListed = 100;
inline constexpr size_t kDregFileSize = 8 + 4 * kRegCount;

struct RegRow {
    int kind = 0;      // 0 not described, 1 integer, 2 decimal held times 100
    int category = 0;  // 0 unclassified, 1 speed, 2 acceleration, 3 tool offset, 4 extension
    std::string desc;
};
const std::vector<RegRow>& register_table();
std::string tool_name(int tool_type);

// Waits of the register exchanges (the tests shorten them).
struct RegisterTiming {
    uint32_t reply_ms = 300;  // send deadline and reply wait of one request
};
extern RegisterTiming g_register_timing;
inline constexpr int kRegisterTries = 5;

// The filter items of the two lists.
const std::vector<std::string>& register_filters();

class RegisterSet {
public:
    RegisterSet();

    std::vector<int> m_machine;  // by register number; kRegNone for none
    std::vector<int> m_file;
    std::string m_machine_list, m_file_list, m_result;
    int m_file_filter = 0, m_machine_filter = 0;
    std::string m_value_text;  // the value field
    std::string m_note;        // the note field
    std::string m_reply;       // the last reply, as received
    int m_values[10] = {};

    // The query button: the number field's text read afresh; 0 shown, else refused or failed.
    int Query(const std::string& number_text);
    // The set button: the number field and the value field read afresh.
    int OnSetOne(const std::string& number_text);
    int GetAllRegisters();  // 0 every described register read, 1 stopped early
    void ShowMachineList();
    void ShowFileList();
    int LoadDregFile(const std::string& path);  // 0 read, 1 cannot open, 2 refused (after a message)
    int SaveDregFile(const std::string& path);  // 0 written, 1 not (after a message)
    int CompareFileWithMachine();               // 0 compared, 1 not
    int WriteFileToMachine();                   // 0 done, 1 ended early

    // The exchange steps, on a link Connect opened.
    int Connect();                          // 0, 1 after its message, -1 no socket
    int SendCommand(const std::string& c);  // 0 or 6 to 9
    int GetRegister(int n);                 // 0 stored, 1 no value, -1 exchange failed, -2 "bad ", -9 other
    int SetRegister(int n, int raw);        // 0 written, -1/-2 refused, 1 exchange failed, 2 other reply
    int CheckSetAllowed(int n, int raw);    // 0, -1 or -2 (after its message)
    void Close();

    // A value as the lists show it: "空", "%d" or "%.2f" of a hundredth.
    std::string value_text(int n, int raw) const;
    // One list line of register n with the stored raw value; `spaces_less` is 1 for the file list.
    std::string list_line(int n, int raw, int spaces_less) const;

private:
    std::string list_text(const std::vector<int>& values, int filter, int spaces_less) const;
    ExchangeLink m_link;
};

// A register number typed into the field: 0 with *n set, else refused after its message.
int take_register_number(const std::string& text, int* n);
// The raw value of a value text for a register of this kind: 0 with *raw set, else refused
// after its message. The whole text must be one number; a decimal register's value is the text
// cut at two places.
int take_register_value(const std::string& text, int kind, int* raw);

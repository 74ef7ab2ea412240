// One flow table (the main flow or a sub flow) and the binary flow file that holds all ten.
// The row operations are Cengine methods in flow_rows.cpp; the file's reader and writer are
// in flow_file.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr int kFlowTables = 10;  // table 0 the main flow, 1 to 9 the sub flows
constexpr int kFlowRows = 150;
constexpr int kFlowNameUnits = 32;  // UTF-16 units of the stored name, terminator included
constexpr int kFlowVersion = 101;
constexpr int kFlowFileSize = 30688;

struct flow_table {
    int32_t rows = 0;
    int32_t code[kFlowRows] = {};
    int32_t checked[kFlowRows] = {};   // 1: the row runs with the flow
    int32_t reserved[kFlowRows] = {};  // moved with its row, read by nothing
    double param[kFlowRows] = {};      // value of the set-parameter codes 4001 to 4999
    std::string name;                  // UTF-8; at most kFlowNameUnits - 1 UTF-16 units
};

namespace vorn {

// The version-101 flow file of the ten tables: 30,688 bytes, column by column.
std::string flow_file_bytes(const flow_table (&tables)[kFlowTables]);

enum class FlowParse { ok, short_file, bad_version, bad_rows };

// Parses a flow file into tables (written only when the whole file is sound). *version gets
// the stored version, *bad_rows the first row count outside 0 to 150.
FlowParse parse_flow_file(std::string_view bytes, flow_table (&tables)[kFlowTables], int* version,
                          int* bad_rows);

}  // namespace vorn

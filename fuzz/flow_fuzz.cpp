// Bytes as a flow file into the flow-file parser.
#include "flows/flow_table.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static flow_table tables[kFlowTables];
    int version = 0, rows = 0;
    vorn::parse_flow_file(vorn_fuzz::bytes(data, size), tables, &version, &rows);
    return 0;
}

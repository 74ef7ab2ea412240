// The flow file: all ten flow tables in the version-101 layout ("oplist.dat", its copy
// "oplist.bak" and the operator's ".opl" files). Row operations are in flow_rows.cpp.
#include <cstdint>

#include "engine/engine.h"
#include "flows/flow_table.h"
#include "platform/binio.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/write_report.h"

namespace vorn {
namespace {

// A flow file is 30,688 bytes; anything past a megabyte is not one.
constexpr size_t kMaxFlowBytes = size_t(1) << 20;
constexpr size_t kNameBytes = size_t(kFlowNameUnits) * 2;

void put_name(ByteWriter& w, const std::string& name) {
    std::string u16 = utf8_to_utf16le(cut_utf16_units(name, kFlowNameUnits - 1));
    w.bytes(u16.data(), u16.size());
    w.zeros(kNameBytes - u16.size());  // zeros after the terminator keep files deterministic
}

// The name up to its terminator; the last unit always counts as one, so a field without a
// terminator yields 31 units.
std::string get_name(std::string_view field) {
    size_t units = 0;
    while (units < kFlowNameUnits - 1 && (field[2 * units] != 0 || field[2 * units + 1] != 0)) ++units;
    return utf16le_to_utf8(field.substr(0, 2 * units));
}

}  // namespace

std::string flow_file_bytes(const flow_table (&t)[kFlowTables]) {
    ByteWriter w;
    w.i32(kFlowVersion);
    w.i32(t[0].rows);
    w.i32(t[0].code, kFlowRows);
    w.i32(t[0].checked, kFlowRows);
    w.i32(t[0].reserved, kFlowRows);
    for (const flow_table& f : t) w.f64(f.param, kFlowRows);
    w.i32(0);
    for (int k = 1; k < kFlowTables; ++k) w.i32(t[k].rows);
    for (int k = 1; k < kFlowTables; ++k) w.i32(t[k].code, kFlowRows);
    for (int k = 1; k < kFlowTables; ++k) w.i32(t[k].checked, kFlowRows);
    for (int k = 1; k < kFlowTables; ++k) w.i32(t[k].reserved, kFlowRows);
    for (const flow_table& f : t) put_name(w, f.name);
    return std::move(w.data());
}

FlowParse parse_flow_file(std::string_view bytes, flow_table (&out)[kFlowTables], int* version,
                          int* bad_rows) {
    ByteReader r(bytes);
    int32_t ver = 0;
    if (!r.i32(&ver)) return FlowParse::short_file;
    *version = ver;
    if (ver != kFlowVersion && ver != 1) return FlowParse::bad_version;
    // The size is fixed, so a short file is damaged; reading it in part would mix two states.
    if (bytes.size() < size_t(kFlowFileSize)) return FlowParse::short_file;

    flow_table t[kFlowTables];
    int32_t scratch = 0;
    r.i32(&t[0].rows);
    r.i32(t[0].code, kFlowRows);
    r.i32(t[0].checked, kFlowRows);
    r.i32(t[0].reserved, kFlowRows);
    for (flow_table& f : t) r.f64(f.param, kFlowRows);
    r.i32(&scratch);
    for (int k = 1; k < kFlowTables; ++k) r.i32(&t[k].rows);
    for (int k = 1; k < kFlowTables; ++k) r.i32(t[k].code, kFlowRows);
    for (int k = 1; k < kFlowTables; ++k) r.i32(t[k].checked, kFlowRows);
    for (int k = 1; k < kFlowTables; ++k) r.i32(t[k].reserved, kFlowRows);
    for (flow_table& f : t) {
        f.name = get_name(bytes.substr(r.pos(), kNameBytes));
        r.skip(kNameBytes);
    }
    // Every loop over a table runs to its row count over arrays of 150 entries.
    for (const flow_table& f : t) {
        if (f.rows < 0 || f.rows > kFlowRows) {
            *bad_rows = f.rows;
            return FlowParse::bad_rows;
        }
    }
    for (int k = 0; k < kFlowTables; ++k) out[k] = t[k];
    return FlowParse::ok;
}

}  // namespace vorn

namespace {

// Selector 0 is "oplist.dat", 1 to 99 (and below 0) "oplist.bak", 100 or more the given path.
std::string flow_file_path(const std::string& exe_dir, const std::string& path, int selector) {
    if (selector >= 100) return path;
    return exe_dir + (selector == 0 ? "oplist.dat" : "oplist.bak");
}

}  // namespace

int Cengine::read_flow_file(const std::string& path, int selector) {
    std::string bytes;
    vorn::ReadResult rr = vorn::read_file(flow_file_path(m_exe_dir, path, selector), &bytes, vorn::kMaxFlowBytes);
    if (rr != vorn::ReadResult::ok && rr != vorn::ReadResult::too_large) return 1;

    int version = 0, rows = 0;
    vorn::FlowParse p = rr == vorn::ReadResult::too_large
                            ? vorn::FlowParse::short_file
                            : vorn::parse_flow_file(bytes, m_flows, &version, &rows);
    switch (p) {
    case vorn::FlowParse::bad_version:
        message(vorn::c_format("flow file ver error %d!=101", version).c_str(),
                vorn::c_format("流程文件版本号不对,可能是被更新的软件保存出来的 %d!=101", version).c_str());
        return 2;
    case vorn::FlowParse::short_file: {
        std::string size = rr == vorn::ReadResult::too_large ? vorn::c_format(">%zu", vorn::kMaxFlowBytes)
                                                             : vorn::c_format("%zu", bytes.size());
        message(vorn::c_format("flow file size error %s!=%d", size.c_str(), kFlowFileSize).c_str(),
                vorn::c_format("流程文件大小不对 %s!=%d", size.c_str(), kFlowFileSize).c_str());
        return 2;
    }
    case vorn::FlowParse::bad_rows:
        message(vorn::c_format("flow file rows error %d", rows).c_str(),
                vorn::c_format("流程文件行数不对 %d", rows).c_str());
        return 2;
    case vorn::FlowParse::ok: break;
    }
    if (version == 1)
        message(vorn::c_format("flow file ver too old %d<101", version).c_str(),
                vorn::c_format("流程文件版本号太老,可能导致流程信息不完整 %d<101", version).c_str());
    return 0;
}

int Cengine::write_flow_file(const std::string& path, int selector) {
    std::string file = flow_file_path(m_exe_dir, path, selector);
    return vorn::write_file_reported(file, vorn::flow_file_bytes(m_flows)) ? 0 : 1;
}

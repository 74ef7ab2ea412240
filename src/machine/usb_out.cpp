// The USB hand-over: the worker thread writes the prepared plotter text to the machine through
// the machine maker's USB library, loaded from the program folder for each send. The library
// gives a descriptor that is written and closed like a file; its status call says whether the
// machine can take a job.
#include <unistd.h>

#include "engine/engine.h"
#include "platform/dynlib.h"

namespace {

using OpenUsbFn = int (*)(int, int);
using MachineStatusFn = int (*)(int);

bool write_all(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int Cengine::send_usb_job() {
    if (m_usb_send_request.exchange(0) == 0) return 1;
    vorn::DynLib lib;
    if (!lib.open(m_exe_dir + vorn::library_file_name("PalluxUsb"))) {
        message("Error: LoadLibrary(PalluxUsb.dll)\n", "缺少文件PalluxUsb.dll,\nError: LoadLibrary(PalluxUsb.dll)");
        return 2;
    }
    auto open_usb = reinterpret_cast<OpenUsbFn>(lib.symbol("Pallux_OpenUsb"));
    if (!open_usb) {
        message("Error: Pallux_OpenUsb GetProcAddress()", "Error: Pallux_OpenUsb GetProcAddress()");
        return 3;
    }
    auto status = reinterpret_cast<MachineStatusFn>(lib.symbol("GetMachineStatus"));
    int fd = open_usb(0, 0);
    if (fd < 0) {
        message("ERROR: OpenUSB()", "打开USB端口错误, 请检查电脑和机器数据线,\nERROR: OpenUSB()");
        return 5;
    }
    // A library without the status call cannot say the machine is ready.
    int st = status ? status(fd) : -1;
    int result = 6;
    switch (st) {
    case 1:
        result = write_all(fd, m_usb_job) ? 0 : 7;
        if (result == 7) message("Error: WriteFile()", "Error: WriteFile()");
        break;
    case -1: message("ERROR: GetMachineStatus()", "ERROR: GetMachineStatus()"); break;
    case 0: message("Machine is OFFLINE", "机器离线,不能发送"); break;
    case 3: message("Machine is busy!", "机器忙,不能发送"); break;
    default: break;
    }
    ::close(fd);
    return result;
}

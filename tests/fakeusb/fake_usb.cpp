// A stand-in for the machine's USB library: the two entry points the program resolves. What
// it does is scripted by "fakeusb.cfg" in $VORN_HOME ("<open> <status>": open 0 gives a
// channel, -1 none; status is what the status call answers); what it receives is recorded
// in $VORN_HOME: "fakeusb_calls.txt" (one line per call) and "fakeusb_received.bin" (the
// bytes written to the channel).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string home_file(const char* name) {
    const char* h = std::getenv("VORN_HOME");
    return std::string(h ? h : ".") + "/" + name;
}

void script(int* open_ok, int* status) {
    *open_ok = 0;
    *status = 1;
    if (std::FILE* f = std::fopen(home_file("fakeusb.cfg").c_str(), "r")) {
        if (std::fscanf(f, "%d %d", open_ok, status) != 2) *open_ok = 0, *status = 1;
        std::fclose(f);
    }
}

void note(const std::string& line) {
    if (std::FILE* f = std::fopen(home_file("fakeusb_calls.txt").c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

}  // namespace

extern "C" int Pallux_OpenUsb(int a, int b) {
    note("open " + std::to_string(a) + " " + std::to_string(b));
    int open_ok = 0, status = 1;
    script(&open_ok, &status);
    if (open_ok != 0) return -1;
    return ::open(home_file("fakeusb_received.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
}

extern "C" int GetMachineStatus(int handle) {
    int open_ok = 0, status = 1;
    script(&open_ok, &status);
    note("status " + std::to_string(handle >= 0 ? 1 : 0));
    return status;
}

// vorn_dump [--exact] [--after-open] [--count] [--old-dxf] FILE: shows what a drawing file becomes. It runs the reader program beside it
// with a fresh program folder (VORN_HOME) of its own, removed afterwards, so no settings of a
// real installation are read or written; this launcher itself links none of the engine.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: vorn_dump [--exact] [--after-open] [--count] [--old-dxf] FILE\n  prints the document the file reads into, as JSON\n"
                     "  --exact: every number as its hexadecimal float\n"
                     "  --after-open: after the after-open processing of the default settings\n"
                     "  --count: only the number of polylines and points\n"
                     "  --old-dxf: a DXF file by the older DXF method\n");
        return 2;
    }
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vorn-dump.XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    char* home = mkdtemp(buf.data());
    if (!home) {
        std::perror("vorn_dump: temporary folder");
        return 1;
    }
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string reader = (self.parent_path() / "vorn_dump_reader").string();
    pid_t pid = fork();
    if (pid == 0) {
        setenv("VORN_HOME", home, 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        std::vector<char*> args{reader.data()};
        for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        execv(reader.c_str(), args.data());
        std::perror("vorn_dump: cannot run vorn_dump_reader");
        _exit(127);
    }
    int status = 1;
    if (pid > 0) waitpid(pid, &status, 0);
    std::filesystem::remove_all(home, ec);
    return pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

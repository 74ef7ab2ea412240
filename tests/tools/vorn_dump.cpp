// vorn_dump [--exact] [--after-open] [--count] [--old-dxf] FILE: shows what a drawing file becomes. It runs the reader program beside it
// with a fresh program folder (VORN_HOME) of its own, removed afterwards, so no settings of a
// real installation are read or written; this launcher itself links none of the engine.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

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
    // The reader takes this process's environment; the launcher itself reads nothing more of it.
    setenv("VORN_HOME", home, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::vector<char*> args{reader.data()};
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    // Spawned rather than forked: the C library starts the child without copying this process's
    // mappings, which a timed read of a small file would otherwise pay for.
    pid_t pid = -1;
    const int err = posix_spawn(&pid, reader.c_str(), nullptr, nullptr, args.data(), environ);
    int status = 1;
    if (err != 0) {
        std::fprintf(stderr, "vorn_dump: cannot run vorn_dump_reader: %s\n", std::strerror(err));
    } else {
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    std::filesystem::remove_all(home, ec);
    if (err != 0) return 127;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

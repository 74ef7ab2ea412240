// vorn_pce_convert IN OUT VERSION: reads a drawing through the readers as the open command
// does and writes it with the program's own PCE writer, for the reader's fixtures.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/engine.h"
#include "import/frame.h"
#include "platform/message.h"
#include "stderr_sink.h"

int main(int argc, char** argv) {
    std::setlocale(LC_NUMERIC, "C");
    if (argc != 4) {
        std::fprintf(stderr, "usage: vorn_pce_convert IN OUT VERSION\n");
        return 2;
    }
    StderrSink sink;
    vorn::set_message_sink(&sink);
    theEngine.m_language = 2;
    theEngine.new_document(nullptr);
    int rc = theEngine.read_by_extension(argv[1], static_cast<int>(ImportFrom::open));
    if (rc == 0) rc = theEngine.write_pce(argv[2], std::atoi(argv[3]), 0);
    vorn::set_message_sink(nullptr);
    return rc == 0 ? 0 : 1;
}

// The reading half of vorn_dump: reads one drawing through the readers as the open command
// does (extension table, messages to stderr) and prints the document as JSON; with --exact
// every number as its hexadecimal float.
#include <clocale>
#include <cstdio>
#include <string>

#include "document_json.h"
#include "engine/engine.h"
#include "import/frame.h"
#include "platform/message.h"
#include "stderr_sink.h"

int main(int argc, char** argv) {
    std::setlocale(LC_NUMERIC, "C");
    bool exact = argc == 3 && std::string(argv[1]) == "--exact";
    if (argc != 2 && !exact) {
        std::fprintf(stderr, "usage: vorn_dump [--exact] FILE\n");
        return 2;
    }
    StderrSink sink;
    vorn::set_message_sink(&sink);
    theEngine.m_language = 2;
    theEngine.new_document(nullptr);
    int rc = theEngine.read_by_extension(argv[argc - 1], static_cast<int>(ImportFrom::open));
    std::string json = document_json(theEngine, exact);
    std::fputs(json.c_str(), stdout);
    vorn::set_message_sink(nullptr);
    return rc == 0 ? 0 : 1;
}

// The reading half of vorn_dump: reads one drawing through the readers as the open command
// does (extension table, messages to stderr) and prints the document as JSON.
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorn_dump FILE\n");
        return 2;
    }
    StderrSink sink;
    vorn::set_message_sink(&sink);
    theEngine.m_language = 2;
    theEngine.new_document(nullptr);
    int rc = theEngine.read_by_extension(argv[1], static_cast<int>(ImportFrom::open));
    std::string json = document_json(theEngine);
    std::fputs(json.c_str(), stdout);
    vorn::set_message_sink(nullptr);
    return rc == 0 ? 0 : 1;
}

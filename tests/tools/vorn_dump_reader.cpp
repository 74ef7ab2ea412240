// The reading half of vorn_dump: reads one drawing through the readers as the open command
// does (extension table, messages to stderr) and prints the document as JSON; with --exact
// every number as its hexadecimal float; with --after-open the drawing as the after-open chain
// of the default settings leaves it (what an unattended job sends); with --count only the
// number of polylines and points, so that a read can be timed as a process of its own; with
// --old-dxf a DXF file by the older DXF method, as the older open command reads it.
#include <clocale>
#include <cstdio>
#include <string>

#include "document_json.h"
#include "geometry/path_group.h"
#include "engine/engine.h"
#include "import/frame.h"
#include "platform/heap.h"
#include "platform/message.h"
#include "platform/text.h"
#include "stderr_sink.h"

int main(int argc, char** argv) {
    std::setlocale(LC_NUMERIC, "C");
    bool exact = false, after_open = false, count = false, old_dxf = false;
    int i = 1;
    for (; i < argc - 1; ++i) {
        const std::string a = argv[i];
        if (a == "--exact") exact = true;
        else if (a == "--after-open") after_open = true;
        else if (a == "--count") count = true;
        else if (a == "--old-dxf") old_dxf = true;
        else break;
    }
    if (i != argc - 1) {
        std::fprintf(stderr, "usage: vorn_dump [--exact] [--after-open] [--count] [--old-dxf] FILE\n");
        return 2;
    }
    // The heap as the program sets it up, so that a read timed here costs what the program's does.
    vorn::keep_freed_heap();
    StderrSink sink;
    vorn::set_message_sink(&sink);
    theEngine.m_language = 2;
    theEngine.new_document(nullptr);
    const std::string path = argv[argc - 1];
    const bool dxf = path.size() > 4 && vorn::iequals(path.substr(path.size() - 4), ".dxf");
    int rc = old_dxf && dxf ? theEngine.read_dxf_old(path)
                            : theEngine.read_by_extension(path, static_cast<int>(ImportFrom::open));
    if (rc == 0 && after_open) theEngine.after_open(0);
    if (count) {
        size_t plines = 0, points = 0;
        for (const auto& p : theEngine.m_pieces) {
            plines += p->plines.size();
            points += static_cast<size_t>(p->count_points());
        }
        std::printf("polylines %zu, points %zu\n", plines, points);
        vorn::set_message_sink(nullptr);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // Ends as the program's unattended run does, without handing the drawing back piece by
        // piece; sanitized builds end the usual way for their leak check.
        vorn::end_process_now(rc == 0 ? 0 : 1);
#endif
        return rc == 0 ? 0 : 1;
    }
    // After the chain, what the vertices alone do not show: the pieces' boxes and marks and the
    // polylines' flags as the chain left them (before the dump renews the boxes), a line each.
    std::string marks;
    if (after_open) {
        auto hex = [](double v) { return vorn::c_format("%a", v); };
        for (const auto& p : theEngine.m_pieces) {
            marks += vorn::c_format("piece %d %d %d %d ", p->box_dirty, p->selected, p->outer_first, p->tag) +
                     hex(p->min_x) + " " + hex(p->min_y) + " " + hex(p->max_x) + " " + hex(p->max_y) + "\n";
            for (const auto& pl : p->plines) {
                marks += vorn::c_format(" pline %d %d %d %d %d ", pl->box_dirty, pl->selected, pl->sp, pl->sort_key,
                                        pl->tag) +
                         hex(pl->min_x) + " " + hex(pl->min_y) + " " + hex(pl->max_x) + " " + hex(pl->max_y) + " flags";
                for (const Cpt& v : pl->points) marks += vorn::c_format(" %d", v.flag);
                marks += "\n";
            }
        }
    }
    std::string json = document_json(theEngine, exact);
    std::fputs(json.c_str(), stdout);
    std::fputs(marks.c_str(), stdout);
    vorn::set_message_sink(nullptr);
    return rc == 0 ? 0 : 1;
}

// The page count the PDF import says ("page 1 of N read") read from the PDF's own tables and
// page tree, beside the converter's page list ("mutool show FILE pages", a fresh process, as the
// import starts it for a file that does not state its count plainly), each iteration timing both
// in turns:
// - a page of 1,000,000 vertices in one content stream (svg_pdf_bench's kind): the count must
//   not grow with the drawing;
// - 1,000 pages under ten nodes of a page tree: every object of the tree is read.
// The two counts must be equal (a bound), and the file's own count must take at most a quarter
// of the process's median time (a timing bound; under a hundredth and about a twentieth here).
// VORN_BENCH_SHORT=1 makes the files small.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_size.h"
#include "bound.h"
#include "import/pdf_pages.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

std::string pages_temp(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

// A PDF of the objects (object k + 1 is bodies[k]) with one cross-reference table.
std::string plain_pdf(const std::vector<std::string>& bodies) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> at;
    for (size_t k = 0; k < bodies.size(); ++k) {
        at.push_back(pdf.size());
        pdf += std::to_string(k + 1) + " 0 obj\n" + bodies[k] + "\nendobj\n";
    }
    const size_t table = pdf.size();
    pdf += "xref\n0 " + std::to_string(at.size() + 1) + "\n0000000000 65535 f \n";
    char entry[32];
    for (size_t a : at) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", a);
        pdf += entry;
    }
    return pdf + "trailer\n<< /Size " + std::to_string(at.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n";
}

// One page stroking polylines of ten vertices at random, that many vertices in all.
std::string drawing_pdf(int vertices) {
    std::mt19937 rnd(3);
    std::string content;
    for (int v = 0; v < vertices; v += 10) {
        int x = 50 + static_cast<int>(rnd() % 5000), y = 50 + static_cast<int>(rnd() % 7000);
        content += std::to_string(x) + " " + std::to_string(y) + " m\n";
        for (int k = 0; k < 9; ++k) {
            x += static_cast<int>(rnd() % 41) - 20, y += static_cast<int>(rnd() % 41) - 20;
            content += std::to_string(x) + " " + std::to_string(y) + " l\n";
        }
        content += "S\n";
    }
    return plain_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 5200 7200] /Contents 4 0 R >>",
                      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream"});
}

// Empty pages under ten nodes below the root.
std::string many_pages_pdf(int pages) {
    constexpr int kNodes = 10;
    std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string nodes;
    for (int n = 0; n < kNodes; ++n) {
        const int first = n * pages / kNodes, end = (n + 1) * pages / kNodes;
        std::string kids;
        for (int p = first; p < end; ++p) kids += std::to_string(3 + kNodes + p) + " 0 R ";
        bodies.push_back("<< /Type /Pages /Parent 2 0 R /Kids [" + kids + "] /Count " + std::to_string(end - first) + " >>");
        nodes += std::to_string(3 + n) + " 0 R ";
    }
    bodies[1] = "<< /Type /Pages /Kids [" + nodes + "] /Count " + std::to_string(pages) + " >>";
    for (int p = 0; p < pages; ++p)
        bodies.push_back("<< /Type /Page /Parent " + std::to_string(3 + p * kNodes / pages) +
                         " 0 R /MediaBox [0 0 595 842] /Resources << /ProcSet [/PDF] >> >>");
    return plain_pdf(bodies);
}

double pages_median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The pages the converter lists, as the import counts them; -1 when it could not run.
int converter_pages(const std::string& mutool, const std::string& pdf, const std::string& list) {
    const pid_t pid = vorn::start_process({mutool, "show", "-o", list, pdf, "pages"}, pages_temp(""));
    std::string text;
    if (pid < 0 || !vorn::wait_process(pid, 5, 120000) || vorn::read_file(list, &text) != vorn::ReadResult::ok) return -1;
    int n = 0;
    for (size_t at = 0; at < text.size();) {
        if (text.compare(at, 5, "page ") == 0) ++n;
        const size_t end = text.find('\n', at);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return n;
}

// state.range(0): the pages of the file (1: the page of vertices).
void BM_StatedPagesBesideConverterList(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    const std::string mutool = vorn::find_in_path("mutool");
    const std::string pdf = pages_temp("vorn_pdf_pages_bench.pdf"), list = pages_temp("vorn_pdf_pages_bench.txt");
    if (mutool.empty()) {
        state.SkipWithError("no mutool (scripts/setup.sh installs it)");
        return;
    }
    const std::string bytes = pages == 1 ? drawing_pdf(bench_size(1000000, 5000)) : many_pages_pdf(pages);
    if (!vorn::write_file_atomic(pdf, bytes)) {
        state.SkipWithError("cannot write the file");
        return;
    }
    std::vector<double> own, listed;
    int counted = 0, shown = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        counted = vorn::pdf_stated_pages(pdf);
        own.push_back(seconds_since(t0));
        state.PauseTiming();
        t0 = std::chrono::steady_clock::now();
        shown = converter_pages(mutool, pdf, list);
        listed.push_back(seconds_since(t0));
        state.ResumeTiming();
    }
    std::remove(pdf.c_str());
    std::remove(list.c_str());
    const double ratio = pages_median(own) / pages_median(listed);
    state.counters["stated_ms"] = pages_median(own) * 1e3;
    state.counters["list_ms"] = pages_median(listed) * 1e3;
    state.counters["ratio"] = ratio;
    state.SetLabel("the count warm in this process, the list a fresh process each call");
    const std::string name = "pdf-stated-pages-" + std::to_string(pages);
    print_bound((name + "-equal-to-the-list (pages apart)").c_str(), std::abs(counted - shown), 0);
    print_timing_bound((name + "-beside-the-list").c_str(), ratio, 0.25);
}

BENCHMARK(BM_StatedPagesBesideConverterList)
    ->Arg(1)
    ->Arg(bench_size(1000, 50))
    ->ArgNames({"pages"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_short() ? 1 : 9);

}  // namespace

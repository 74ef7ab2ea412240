// The page count read from a PDF's own tables and page tree: what a plain file states, and -1
// for every file the converter has to be asked about.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "import/pdf_pages.h"
#include "import_fixture.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

// Builds small PDFs as strings, writes each to disk and compares the number pdf_stated_pages
// returns with the one expected. plain_pdf joins numbered objects, a table and a trailer, and
// updated_pdf appends a further revision to such a string, so it needs one that already ends in a
// startxref. Both note byte offsets while they append and hand them to xref_table, so bytes put in
// front of a finished table would make its numbers wrong. The second test takes files from disk
// instead and uses mutool's page list as the yardstick.
const std::string kPdfPagesDir = std::string(VORN_TEST_DATA) + "/import/";

// The offset after the last "startxref" of a PDF.
size_t last_table(const std::string& pdf) {
    // The 10 skips the nine letters and the newline, and stoul stops at the line end before %%EOF.
    // The string must hold a startxref: without one, npos + 10 wraps round to 9 and reading starts
    // there.
    return std::stoul(pdf.substr(pdf.rfind("startxref") + 10));
}

// A table of the objects at the offsets (object number to offset), its entries ending in eol.
std::string xref_table(const std::map<int, size_t>& at, const std::string& eol, bool with_free_head) {
    std::string t = "xref\n";
    // Object 0 heads the list of free objects and gets a section of its own, so the map must not
    // hold a 0. An update leaves it out, as the first table already has it.
    if (with_free_head) t += "0 1\n0000000000 65535 f" + eol;
    // No step in the loop head: the inner loop moves it to the end of the run just written.
    for (auto it = at.begin(); it != at.end();) {
        auto end = it;
        // n grows while the numbers follow on without a gap, and each run gets its own heading.
        // Objects 1, 2, 3 give one section "1 3"; objects 2 and 4 give "2 1" and "4 1".
        int n = 0;
        while (end != at.end() && end->first == it->first + n) ++end, ++n;
        char line[40];
        std::snprintf(line, sizeof line, "%d %d\n", it->first, n);
        t += line;
        for (; it != end; ++it) {
            // Ten digits, a space, five digits, a space and the n are 18 bytes, so an eol of two
            // bytes makes the 20 that a PDF table entry must have. The case with a lone newline
            // gets 19.
            std::snprintf(line, sizeof line, "%010zu 00000 n", it->second);
            t += line + eol;
        }
    }
    return t;
}

// A PDF whose object k + 1 is bodies[k], with one table; extra goes into the trailer.
std::string plain_pdf(const std::vector<std::string>& bodies, const std::string& extra = "",
                      const std::string& eol = " \n") {
    std::string pdf = "%PDF-1.4\n";
    std::map<int, size_t> at;
    for (size_t k = 0; k < bodies.size(); ++k) {
        // Taken before the object is appended, so the entry points at the first digit of its "k 0
        // obj" line.
        at[static_cast<int>(k) + 1] = pdf.size();
        pdf += std::to_string(k + 1) + " 0 obj\n" + bodies[k] + "\nendobj\n";
    }
    const size_t table = pdf.size();
    pdf += xref_table(at, eol, true);
    // /Size is one above the highest object number: three bodies give 4, with object 0 counted.
    // The root is fixed at object 1, so bodies[0] has to be the catalog.
    pdf += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R " + extra + ">>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n";
    return pdf;
}

// pdf updated in place: the objects by number appended with a table of their own that points
// back at the last one (or at itself).
std::string updated_pdf(std::string pdf, const std::map<int, std::string>& objects, bool prev_self = false) {
    // Read before anything is appended, while the last startxref is still that of the file passed
    // in.
    const size_t prev = last_table(pdf);
    std::map<int, size_t> at;
    for (const auto& [num, body] : objects) {
        at[num] = pdf.size();
        pdf += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
    }
    const size_t table = pdf.size();
    pdf += xref_table(at, " \n", false);
    // /Size is a fixed 20, so updates must keep to object numbers below that. With prev_self the
    // table names its own offset, and a reader that followed /Prev without a check would never
    // finish.
    pdf += "trailer\n<< /Size 20 /Root 1 0 R /Prev " + std::to_string(prev_self ? table : prev) +
           " >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
    return pdf;
}

// Object 2 has to be the root of the page tree in every file built on this catalog.
const std::string kPagesCatalog = "<< /Type /Catalog /Pages 2 0 R >>";
// The parent is 2 even for the leaves that "a nested tree" hangs under objects 3 and 4; that case
// still expects its 5 pages.
const std::string kPagesLeaf = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>";

class PdfPagesTest : public ImportTest {
protected:
    int stated(const std::string& bytes) { return vorn::pdf_stated_pages(fixture("t.pdf", bytes)); }
};

TEST_F(PdfPagesTest, WhatThePageTreeStates) {
    const std::string one = plain_pdf({kPagesCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", kPagesLeaf});
    // Replaces object 2 and adds object 4. Object 3 is not in the new table, so it is found only
    // by following /Prev to the first one.
    const std::string two = updated_pdf(one, {{2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"}, {4, kPagesLeaf}});
    std::string moved = one;
    moved.insert(moved.find("3 0 obj"), "10 0 obj\nnull\nendobj\n");  // another object where the page's entry says
    std::string regenerated = one;
    // The replacement is as long as the original, so all offsets still hold and only the
    // generation differs from the 00000 in the table.
    regenerated.replace(regenerated.find("3 0 obj"), 7, "3 1 obj");
    std::string stream = plain_pdf({kPagesCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", kPagesLeaf,
                                    "<< /Type /XRef /Size 5 /W [1 2 1] /Root 1 0 R /Length 0 >>\nstream\n\nendstream"});
    // Cuts off the old number and puts the offset of object 4 there. The plain table stays in the
    // file, but startxref now leads to the stream.
    stream.replace(stream.rfind("startxref\n") + 10, std::string::npos,
                   std::to_string(stream.find("4 0 obj")) + "\n%%EOF\n");
    // An empty map gives a table of the bare word "xref", to which the next line adds a section.
    std::string freed = updated_pdf(one, {});
    // Marks object 2, the page tree, as free. The text goes in behind the start of the new table,
    // so the startxref number stays right.
    freed.insert(freed.rfind("trailer"), "2 1\n0000000000 00001 f \n");
    // Pages written each inside the last one's string: every page's dictionary runs on to the end
    // of them all, so reading each alone would read the file again for every page.
    constexpr int kNested = 100;
    std::string nested = "%PDF-1.4\n", kids;
    std::map<int, size_t> nested_at{{1, nested.size()}};
    nested += "1 0 obj\n" + kPagesCatalog + "\nendobj\n";
    for (int k = 0; k < kNested; ++k) kids += std::to_string(k + 3) + " 0 R ";
    // Offsets are noted as the string grows, as in plain_pdf, which cannot be used here because
    // its objects end before the next begins.
    nested_at[2] = nested.size();
    nested += "2 0 obj\n<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kNested) + " >>\nendobj\n";
    for (int k = 0; k < kNested; ++k) {
        nested_at[k + 3] = nested.size();
        // The string stays open, so the next object's header falls inside it although the table
        // lists that object as its own.
        nested += std::to_string(k + 3) + " 0 obj\n<< /Type /Page /Pad (";
    }
    // 128 KiB in the innermost string: a hundred pages read one by one would pass over more than
    // 13 million bytes.
    nested += std::string(128 << 10, 'x');
    // Parentheses nest in PDF strings, so the first of these closes the last page and the
    // hundredth closes object 3.
    for (int k = 0; k < kNested; ++k) nested += ") >>\nendobj\n";
    const size_t nested_table = nested.size();
    nested += xref_table(nested_at, " \n", true) + "trailer\n<< /Size " + std::to_string(kNested + 3) +
              " /Root 1 0 R >>\nstartxref\n" + std::to_string(nested_table) + "\n%%EOF\n";
    // Three of these make a file larger than the nested one, yet its pages are expected to be
    // counted: size alone is no ground for -1.
    const std::string large_page = "<< /Type /Page /Parent 2 0 R /Pad (" + std::string(200 << 10, 'x') + ") >>";
    struct Case {
        const char* name;
        std::string pdf;
        int pages;
    };
    // Matching numbers are not enough: "a kid met twice" has two kids and a /Count of 2 and still
    // expects -1. In the case with strings and comments, the /Count 7 stands in a comment and a >>
    // stands in a string, so only the /Count 2 is real.
    const std::vector<Case> cases = {
        {"one page", one, 1},
        {"a flat tree", plain_pdf({kPagesCatalog, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>", kPagesLeaf, kPagesLeaf, kPagesLeaf}), 3},
        {"a nested tree",
         plain_pdf({kPagesCatalog, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 5 >>",
                    "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 >>",
                    "<< /Type /Pages /Parent 2 0 R /Kids [7 0 R 8 0 R 9 0 R] /Count 3 >>", kPagesLeaf, kPagesLeaf, kPagesLeaf, kPagesLeaf,
                    kPagesLeaf}),
         5},
        {"strings, comments and dictionaries around the keys",
         plain_pdf({kPagesCatalog + " % /Pages 9 0 R",
                    "<< /Type /Pages /Res << /X (a >> \\) (b) c) /Y <3e3e> /Z [1 2.5 /N true null] >> % /Count 7\n"
                    "/Kids [3 0 R 4 0 R] /Count 2 >>",
                    kPagesLeaf, kPagesLeaf}),
         2},
        {"entries ending in CR LF", plain_pdf({kPagesCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", kPagesLeaf}, "", "\r\n"), 1},
        {"entries ending in space CR", plain_pdf({kPagesCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", kPagesLeaf}, "", " \r"), 1},
        {"an update that adds a page", two, 2},
        {"pages of large dictionaries side by side",
         plain_pdf({kPagesCatalog, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>", large_page, large_page, large_page}), 3},
        // Each of these the converter repairs, decompresses or reads its own way.
        {"entries of 19 bytes", plain_pdf({kPagesCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", kPagesLeaf}, "", "\n"), -1},
        {"a count above the kids", plain_pdf({kPagesCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 3 >>", kPagesLeaf}), -1},
        {"a count below the kids", plain_pdf({kPagesCatalog, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 1 >>", kPagesLeaf, kPagesLeaf}), -1},
        {"a count that is a real", plain_pdf({kPagesCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1.0 >>", kPagesLeaf}), -1},
        {"a count that is a reference",
         plain_pdf({kPagesCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 4 0 R >>", kPagesLeaf, "1"}), -1},
        {"a count given twice", plain_pdf({kPagesCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 /Count 2 >>", kPagesLeaf}), -1},
        {"a kid without a type", plain_pdf({kPagesCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /MediaBox [0 0 1 1] >>"}), -1},
        {"a name in escapes", plain_pdf({kPagesCatalog, "<< /Type /Pag#65s /Kids [3 0 R] /Count 1 >>", kPagesLeaf}), -1},
        {"a kid met twice", plain_pdf({kPagesCatalog, "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>", kPagesLeaf}), -1},
        {"a tree that loops", plain_pdf({kPagesCatalog, "<< /Type /Pages /Kids [2 0 R] /Count 1 >>"}), -1},
        {"a kid that is no object", plain_pdf({kPagesCatalog, "<< /Type /Pages /Kids [7 0 R] /Count 1 >>", kPagesLeaf}), -1},
        {"an object not where its entry says", moved, -1},
        {"an object of another generation", regenerated, -1},
        {"the tree freed by an update", freed, -1},
        {"pages written inside one another", nested, -1},
        {"a table whose trailer points back at itself", updated_pdf(one, {{4, kPagesLeaf}}, true), -1},
        {"a cross-reference stream", stream, -1},
        {"a table beside a stream", plain_pdf({kPagesCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", kPagesLeaf}, "/XRefStm 9 "), -1},
        {"startxref at the file's start", one.substr(0, one.rfind("startxref")) + "startxref\n0\n%%EOF\n", -1},
        {"cut short", one.substr(0, one.size() / 2), -1},
        {"a root given twice", plain_pdf({kPagesCatalog}, "/Root 5 0 R "), -1},
        {"empty", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stated(c.pdf), c.pages);
    }
    // A file that cannot be opened gives the same -1 as one that cannot be counted.
    EXPECT_EQ(vorn::pdf_stated_pages(theEngine.m_exe_dir + "missing.pdf"), -1);
}

// The files of real tools, and mutool's own rewrites of a file of three pages (linearized,
// encrypted, compacted), give the count mutool lists, or are left to it.
TEST_F(PdfPagesTest, RealFilesGiveTheConvertersCount) {
    const std::string mutool = vorn::find_in_path("mutool");
    // Without mutool on the path the test fails rather than being skipped.
    ASSERT_FALSE(mutool.empty());
    const std::string dir = theEngine.m_exe_dir;
    // ASSERT macros need a function returning void, and a failed one leaves the lambda only, not
    // the test around it.
    auto run = [&](const std::vector<std::string>& argv) {
        const pid_t pid = vorn::start_process(argv, dir);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(vorn::wait_process(pid, 50, 1200));
    };
    const std::string src = kPdfPagesDir + "pstoedit_sample.pdf", three = dir + "three.pdf";
    run({mutool, "merge", "-o", three, src, src, src});
    std::vector<std::string> files = {three};
    for (const auto& [name, how] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"linear.pdf", {"-l"}}, {"encrypted.pdf", {"-E", "aes-128", "-O", "owner"}}, {"compact.pdf", {"-gg", "-z"}}}) {
        std::vector<std::string> argv = {mutool, "clean"};
        argv.insert(argv.end(), how.begin(), how.end());
        // mutool clean takes its options first, then the input, then the output.
        argv.insert(argv.end(), {three, dir + name});
        run(argv);
        files.push_back(dir + name);
    }
    // Searches subfolders too, so a PDF added there later is tested without a change here, and
    // must then give mutool's count.
    for (const auto& f : std::filesystem::recursive_directory_iterator(kPdfPagesDir))
        if (f.path().extension() == ".pdf") files.push_back(f.path().string());
    for (const std::string& pdf : files) {
        SCOPED_TRACE(pdf);
        const std::string list = dir + "pages.txt";
        run({mutool, "show", "-o", list, pdf, "pages"});
        std::string text;
        ASSERT_EQ(vorn::read_file(list, &text), vorn::ReadResult::ok);
        int listed = 0;
        // Counts "page " only at the start of a line: "page 1 ...\npage 2 ..." gives 2. The test
        // for at == 0 comes first because text[at - 1] would lie before the string.
        for (size_t at = 0; (at = text.find("page ", at)) != std::string::npos; at += 5) listed += at == 0 || text[at - 1] == '\n';
        // Every one of these tools writes plain tables: none needs mutool's own count.
        EXPECT_EQ(vorn::pdf_stated_pages(pdf), listed);
    }
}

}  // namespace

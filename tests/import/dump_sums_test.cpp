// Every drawing of tests/data/import and of the fuzz corpora reads into the same document as
// when dump_sums.txt was made by the dump tool (make_dump_sums.sh): the result, the JSON, the
// messages and the exact JSON (every bit of every number), compared by checksum. Each file is
// read as the tool reads it, from the default settings.
#include <QCryptographicHash>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "document_json.h"
#include "import/frame.h"
#include "import_fixture.h"

namespace {

const std::string kRoot = std::string(VORN_TEST_DATA) + "/../../";

std::string sha256(const std::string& s) {
    return QCryptographicHash::hash(QByteArray::fromStdString(s), QCryptographicHash::Sha256).toHex().toStdString();
}

// The settings the dump tool starts from: the record's defaults, its folders as the engine
// made them, English messages.
void default_settings() {
    Cengine& e = theEngine;
    Csettings fresh;
    fresh.m_monitor_path = e.m_monitor_path;
    static_cast<Csettings&>(e) = fresh;
    e.m_language = 2;
}

struct Sum {
    int rc;
    std::string json, messages, exact, path;
};

std::vector<Sum> load_sums() {
    std::ifstream in(std::string(VORN_TEST_DATA) + "/import/dump_sums.txt");
    std::vector<Sum> v;
    for (Sum s; in >> s.rc >> s.json >> s.messages >> s.exact >> s.path;) v.push_back(s);
    return v;
}

}  // namespace

class DumpSumsTest : public EngineTest {};

TEST_F(DumpSumsTest, EveryFileReadsAsWhenTheSumsWereMade) {
    std::vector<Sum> sums = load_sums();
    ASSERT_GT(sums.size(), 1000u);
    // VORN_UPDATE_GOLDEN=1 rewrites the list with the sums of this read (for a change meant to
    // alter what files read into; a new file gets a line with any sums first).
    const bool update = std::getenv("VORN_UPDATE_GOLDEN") != nullptr;
    std::string made;
    int differing = 0;
    for (const Sum& s : sums) {
        std::string path = kRoot + s.path;
        bool corpus = s.path.rfind("fuzz/corpus/", 0) == 0;
        if (corpus) {
            // The fuzz target's selector byte goes; the rest is the file.
            std::ifstream f(path, std::ios::binary);
            std::stringstream bytes;
            bytes << f.rdbuf();
            std::string data = bytes.str().substr(std::min<size_t>(1, bytes.str().size()));
            bool dxf = s.path.find("/dxf/") != std::string::npos;
            path = theEngine.m_exe_dir + (dxf ? "in.dxf" : "in.plt");
            ASSERT_TRUE(vorn::write_file_atomic(path, data));
        }
        default_settings();
        sink.shown.clear();
        theEngine.new_document(nullptr);
        int rc = theEngine.read_by_extension(path, static_cast<int>(ImportFrom::open)) == 0 ? 0 : 1;
        std::string json = document_json(theEngine);
        std::string exact = document_json(theEngine, true);
        std::string messages;
        for (const auto& m : sink.shown) messages += "message: " + m.text + "\n";
        made += std::to_string(rc) + " " + sha256(json) + " " + sha256(messages) + " " + sha256(exact) + " " + s.path + "\n";
        if (update) {
            theEngine.end_edit(1);
            continue;
        }
        if (rc != s.rc || sha256(json) != s.json || sha256(messages) != s.messages ||
            sha256(exact) != s.exact) {
            ADD_FAILURE() << s.path << ": result " << rc << " (was " << s.rc << ")\n" << messages << json.substr(0, 2000);
            if (++differing > 5) break;
        }
        theEngine.end_edit(1);
    }
    if (update) vorn::write_file_atomic(std::string(VORN_TEST_DATA) + "/import/dump_sums.txt", made);
}

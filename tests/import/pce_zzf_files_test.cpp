// PCE files our writer made from the DXF fixtures and a ZZF file written by hand: the dump
// stays as checked in, the PCE read gives the drawing the DXF read gave, and every prefix or
// damaged copy is read or refused whole without touching the drawing.
#include <random>

#include "binary_files.h"
#include "document_golden.h"
#include "import/frame.h"
#include "import_fixture.h"
#include "platform/files.h"
#include "test_data.h"
#include "written_files.h"

namespace {

std::string dump_of(const std::string& name) {
    theEngine.new_document(nullptr);
    EXPECT_EQ(theEngine.read_by_extension(kImportData + name, static_cast<int>(ImportFrom::open)), 0) << name;
    return document_json(theEngine);
}

class PceZzfFilesTest : public ImportTest {};

TEST_F(PceZzfFilesTest, DumpMatchesGoldenAndTheSourceDrawing) {
    const struct {
        const char* file;
        const char* source;  // the DXF it was written from, when no detail was lost
    } cases[] = {
        {"ezdxf_sample_v1.pce", nullptr},  // version 1 holds no bulges
        {"ezdxf_sample_v2.pce", "ezdxf_sample.dxf"},
        {"ezdxf_sample_v3.pce", "ezdxf_sample.dxf"},
        {"ezdxf_sample_v4.pce", "ezdxf_sample.dxf"},
        // Its source reads its texts as paths under this fixture's text mode; the golden was
        // checked equal to the dump of the DXF when it was made.
        {"ezdxf_texts_v4.pce", nullptr},
        {"handwritten.zzf", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string got = dump_of(c.file);
        expect_document_golden(kImportData, std::string(c.file).substr(0, std::string(c.file).find('.')));
        if (c.source) {
            EXPECT_EQ(got, dump_of(c.source));
        }
    }
}

// Cut anywhere or with bytes changed, a file is read or refused; a refusal leaves the drawing.
TEST_F(PceZzfFilesTest, DamagedCopies) {
    Cengine& e = theEngine;
    for (const char* name : {"ezdxf_sample_v4.pce", "ezdxf_sample_v1.pce", "handwritten.zzf"}) {
        SCOPED_TRACE(name);
        const std::string data = slurp(kImportData + name);
        const bool pce = std::string(name).ends_with(".pce");
        auto check = [&](std::string_view bytes) {
            e.new_document(nullptr);
            old_drawing();
            const DrawingLook before = DrawingLook::take();
            int rc = pce ? vorn::read_pce_data(e, bytes, 0, 0) : vorn::read_zzf_data(e, bytes);
            ASSERT_TRUE(rc == 0 || rc == 1);
            if (rc == 1) {
                ASSERT_EQ(DrawingLook::take(), before);
            }
            e.end_edit(1);
        };
        const size_t step = std::max<size_t>(1, data.size() / 1500);
        for (size_t n = 0; n < data.size(); n += step) check(std::string_view(data).substr(0, n));
        std::mt19937 rng(7);
        for (int i = 0; i < 300; ++i) {
            std::string copy = data;
            for (int k = 0; k < 3; ++k) copy[rng() % copy.size()] = static_cast<char>(rng() % 256);
            check(copy);
        }
    }
}

}  // namespace

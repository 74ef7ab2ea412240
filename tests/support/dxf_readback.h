// What ezdxf (a reader nobody here wrote) finds in a DXF file, through the committed script
// tests/tools/dxf_readback.py, and the order in which the writer puts the drawing's polylines.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "test_data.h"

struct Readback {
    struct Poly {
        std::string layer;
        std::vector<std::pair<double, double>> pts;
    };
    int rc = -1;
    std::vector<Poly> polys;
    int errors = -1;
    std::string other;  // anything else the script printed
};

// What ezdxf finds in a file, through the committed script.
inline Readback ezdxf_read(const std::string& path) {
    Readback r;
    const std::string cmd = "/usr/bin/python3 " + std::string(VORN_TEST_DATA) + "/../tools/dxf_readback.py '" + path + "' 2>&1";
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return r;
    std::string out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    r.rc = WEXITSTATUS(pclose(f));
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string kind;
        l >> kind;
        if (kind == "polyline") {
            Readback::Poly p;
            size_t n = 0;
            l >> p.layer >> n;
            for (size_t i = 0; i < n; ++i) {
                double x, y;
                l >> x >> y;
                p.pts.emplace_back(x, y);
            }
            r.polys.push_back(std::move(p));
        } else if (kind == "errors") {
            l >> r.errors;
        } else {
            r.other += line + "\n";
        }
    }
    return r;
}

// The polylines in the order the writer puts them: pieces in order, each one's last first.
inline std::vector<const Cpline*> written_order() {
    std::vector<const Cpline*> out;
    for (const auto& p : theEngine.m_pieces)
        for (int k = p->count() - 1; k >= 0; --k)
            if (p->at(k).count() > 0) out.push_back(&p->at(k));
    return out;
}


// The file read back by ezdxf holds the drawing's polylines in written order, each with its
// pen as layer and its points to the writer's six decimals.
inline void expect_read_back_alike(const std::string& path) {
    Readback r = ezdxf_read(path);
    ASSERT_EQ(r.rc, 0) << r.other;
    EXPECT_EQ(r.errors, 0);
    EXPECT_EQ(r.other, "");
    const std::vector<const Cpline*> want = written_order();
    ASSERT_EQ(r.polys.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(r.polys[i].layer, std::to_string(want[i]->sp)) << "polyline " << i;
        ASSERT_EQ(r.polys[i].pts.size(), want[i]->points.size()) << "polyline " << i;
        for (size_t j = 0; j < want[i]->points.size(); ++j) {
            EXPECT_NEAR(r.polys[i].pts[j].first, want[i]->points[j].x, 1e-6);
            EXPECT_NEAR(r.polys[i].pts[j].second, want[i]->points[j].y, 1e-6);
        }
    }
}

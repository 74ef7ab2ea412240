// Painting into a QImage under Qt's offscreen platform: the application object fonts need,
// pixel queries, golden-picture comparison with masked text regions, and the folder the
// scene pictures are written to for a person to look at.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QRect>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "test_data.h"

inline void paint_app() {
    static int argc = 1;
    static char name[] = "vorn_paint_test";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    std::setlocale(LC_NUMERIC, "C");
}

// Model y grows upwards from the image's bottom edge, one pixel per millimetre by default.
inline void set_view(int width, int height, double scale = 1.0) {
    Cengine& e = theEngine;
    e.m_view_width = width;
    e.m_view_height = height;
    e.m_view_scale = scale;
    e.m_view_org_x = e.m_view_org_y = 0;
    e.m_view_off_x = 0;
    e.m_view_off_y = -height;
}

inline QImage black_image(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

inline QColor pixel(const QImage& img, int x, int y) { return img.pixelColor(x, y); }

// Pixels of exactly this colour inside the rectangle.
inline int count_colour(const QImage& img, QRect r, QColor c) {
    int n = 0;
    r = r.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixel(x, y) == c.rgb()) ++n;
    return n;
}

// A pixel of colour c blended over black by at least a quarter: antialiased text in c.
inline bool is_tint(QRgb p, QColor c) {
    double cc = c.red() * c.red() + c.green() * c.green() + c.blue() * c.blue();
    double t = (qRed(p) * c.red() + qGreen(p) * c.green() + qBlue(p) * c.blue()) / cc;
    return t > 0.25 && std::abs(qRed(p) - t * c.red()) < 16 && std::abs(qGreen(p) - t * c.green()) < 16 &&
           std::abs(qBlue(p) - t * c.blue()) < 16;
}

// The box of the pixels of colour c (antialiased text included) inside r; empty when none.
inline QRect colour_box(const QImage& img, QRect r, QColor c) {
    QRect box;
    r = r.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (is_tint(img.pixel(x, y), c)) box |= QRect(x, y, 1, 1);
    return box;
}

inline int count_tint(const QImage& img, QRect r, QColor c) {
    int n = 0;
    r = r.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (is_tint(img.pixel(x, y), c)) ++n;
    return n;
}

// Where the scene pictures go: "paint/" beside the test programs.
inline std::string paint_out(const std::string& name) {
    QDir().mkpath("paint");
    return "paint/" + name;
}

// Compares with tests/data/paint/<name>: a pixel differs when a channel is off by more than
// 24; up to 0.2 % of the unmasked pixels may differ (antialiasing between library versions).
// On a mismatch the actual picture is written beside the test programs. VORN_UPDATE_GOLDEN=1
// writes the golden instead.
inline void expect_golden(const QImage& actual, const std::string& name, const std::vector<QRect>& masks) {
    const std::string golden = std::string(VORN_TEST_DATA) + "/paint/" + name;
    if (std::getenv("VORN_UPDATE_GOLDEN")) {
        QDir().mkpath(QString::fromStdString(std::string(VORN_TEST_DATA) + "/paint"));
        ASSERT_TRUE(actual.save(QString::fromStdString(golden)));
        return;
    }
    QImage want(QString::fromStdString(golden));
    ASSERT_FALSE(want.isNull()) << "missing golden " << golden;
    QImage got = actual.convertToFormat(QImage::Format_RGB32);
    want = want.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(got.size(), want.size());
    long differ = 0, total = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) {
            bool masked = false;
            for (const QRect& m : masks) masked = masked || m.contains(x, y);
            if (masked) continue;
            ++total;
            QRgb a = got.pixel(x, y), b = want.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 24 || std::abs(qGreen(a) - qGreen(b)) > 24 ||
                std::abs(qBlue(a) - qBlue(b)) > 24)
                ++differ;
        }
    if (differ * 500 > total) {
        got.save(QString::fromStdString(paint_out("actual_" + name)));
        ADD_FAILURE() << name << ": " << differ << " of " << total << " pixels differ; actual written to "
                      << paint_out("actual_" + name);
    }
}

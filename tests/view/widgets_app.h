// The one QApplication of a view test program, made on first use, offscreen, with numbers in
// the C locale.
#pragma once

#include <QApplication>

#include <clocale>
#include <cstdlib>

inline QApplication& widgets_app() {
    static int argc = 1;
    static char name[] = "vorn_view_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        auto* a = new QApplication(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
        return a;
    }();
    return *app;
}

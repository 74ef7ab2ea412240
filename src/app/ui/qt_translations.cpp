// Qt's own texts (the file dialogs' "Look in", "Cancel", "File name", the standard buttons) in
// the interface language: Chinese for languages 0 and 1, English for 2, and for 3, whose texts
// come from "lang.ini", the system's locale. Debian installs Qt's catalogues beside Qt.
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>
#include <vector>

#include "app/ui/vorn_app.h"

void load_qt_translations(int language) {
    static std::vector<std::unique_ptr<QTranslator>> loaded;
    for (auto& t : loaded) QCoreApplication::removeTranslator(t.get());
    loaded.clear();
    if (language == 2) return;
    const QLocale locale = language <= 1 ? QLocale(QLocale::Chinese, QLocale::China) : QLocale::system();
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // qtbase holds the widgets' texts; the older "qt" catalogue only points at it.
    for (const char* catalogue : {"qtbase", "qt"}) {
        auto t = std::make_unique<QTranslator>();
        if (!t->load(locale, catalogue, "_", dir)) continue;
        QCoreApplication::installTranslator(t.get());
        loaded.push_back(std::move(t));
    }
}

// Pictures of the side panel's Optimize, Milling, Sorting and Array-copy pages in Chinese and
// in English, written into "screenshots/" beside the test programs, to check that every
// caption renders readably in the panel's height.
#include <QDir>
#include <QImage>
#include <QSet>

#include "app/ui/array_page.h"
#include "app/ui/milling_page.h"
#include "app/ui/optimize_page.h"
#include "app/ui/sorting_page.h"
#include "side_page_fixture.h"

namespace {

template <class Page>
void shoot(SidePageTest& t, Page& page, const char* name, const char* tag) {
    page.OnSetActive();
    qt_app().processEvents();
    const QImage img = page.grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) colours.insert(img.pixel(x, y));
    EXPECT_GT(colours.size(), 8) << name;
    EXPECT_TRUE(img.save(QString("screenshots/side_page_%1_%2.png").arg(name, tag)));
    (void)t;
}

class SidePageScreenshotTest : public SidePageTest {};

TEST_F(SidePageScreenshotTest, FourPagesInChineseAndEnglish) {
    QDir().mkpath("screenshots");
    for (int lang : {1, 2}) {
        const char* tag = lang == 1 ? "zh" : "en";
        theEngine.m_language = lang;
        ASSERT_EQ(start(), 1);
        drawing();
        // The panel's height less its tabs, as the page has it in the frame.
        const int h = frame().m_side_panel->height() - 30;
        auto place = [h](QWidget& w) {
            w.resize(900, h);
            w.show();
        };
        auto& optimize = show_page<Cedit2>();
        place(optimize);
        shoot(*this, optimize, "optimize", tag);
        optimize.hide();
        auto& milling = show_page<Cedit3>();
        place(milling);
        shoot(*this, milling, "milling", tag);
        milling.hide();
        auto& sorting = show_page<Cedit4>();
        place(sorting);
        shoot(*this, sorting, "sorting", tag);
        sorting.hide();
        auto& array = show_page<Cedit6>();
        place(array);
        shoot(*this, array, "array", tag);
        // Every control lies inside the page's height.
        for (auto* page : std::initializer_list<QWidget*>{&optimize, &milling, &sorting, &array})
            for (QWidget* w : page->findChildren<QWidget*>())
                if (w->parentWidget() == page) EXPECT_LE(w->geometry().bottom(), h) << w->objectName().toStdString();
        app.reset();
    }
}

}  // namespace

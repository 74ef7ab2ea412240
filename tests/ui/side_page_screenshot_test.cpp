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

void shoot(QWidget& page, const char* name, const char* tag) {
    const QImage img = page.grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) colours.insert(img.pixel(x, y));
    EXPECT_GT(colours.size(), 8) << name;
    EXPECT_TRUE(img.save(QString("screenshots/side_page_%1_%2.png").arg(name, tag)));
}

class SidePageScreenshotTest : public SidePageTest {};

TEST_F(SidePageScreenshotTest, FourPagesInChineseAndEnglish) {
    QDir().mkpath("screenshots");
    for (int lang : {1, 2}) {
        const char* tag = lang == 1 ? "zh" : "en";
        theEngine.m_language = lang;
        ASSERT_EQ(start(), 1);
        drawing();
        // Each page as the panel shows it, every control wholly inside the page.
        auto check = [](QWidget& page) {
            for (QWidget* w : page.findChildren<QWidget*>())
                if (w->parentWidget() == &page) {
                    EXPECT_TRUE(page.rect().contains(w->geometry())) << w->objectName().toStdString();
                    EXPECT_TRUE(caption_fits(w)) << w->objectName().toStdString();
                }
        };
        auto& optimize = show_page<Cedit2>();
        check(optimize);
        shoot(optimize, "optimize", tag);
        auto& milling = show_page<Cedit3>();
        check(milling);
        shoot(milling, "milling", tag);
        auto& sorting = show_page<Cedit4>();
        check(sorting);
        shoot(sorting, "sorting", tag);
        auto& array = show_page<Cedit6>();
        check(array);
        shoot(array, "array", tag);
        app.reset();
    }
}

}  // namespace

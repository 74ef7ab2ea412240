// Pictures of the main window and of every menu in Chinese and in English, written into
// "screenshots/" beside the test programs, to check that every caption renders readably.
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QLabel>
#include <QToolBar>
#include <mutex>

#include "engine_fixture.h"
#include "ui_fixture.h"

namespace {

QImage menus_sheet(CMainFrame& f) {
    std::vector<QImage> shots;
    std::vector<QMenu*> menus(f.m_top_menus.begin(), f.m_top_menus.end());
    for (auto& [menu, index] : f.m_submenus) menus.push_back(menu);
    for (QMenu* m : menus) {
        f.update_menu(m);
        m->ensurePolished();
        m->adjustSize();
        QImage title(m->sizeHint().width(), 22, QImage::Format_RGB32);
        title.fill(Qt::white);
        QPainter p(&title);
        p.drawText(title.rect().adjusted(4, 0, 0, 0), Qt::AlignVCenter, "[" + m->title() + "]");
        p.end();
        shots.push_back(title);
        shots.push_back(m->grab().toImage());
    }
    // Columns of at most 1400 pixels.
    const int col_h = 1400;
    std::vector<std::vector<QImage*>> cols(1);
    int h = 0;
    for (size_t i = 0; i < shots.size(); i += 2) {
        int need = shots[i].height() + shots[i + 1].height();
        if (h > 0 && h + need > col_h) {
            cols.emplace_back();
            h = 0;
        }
        cols.back().push_back(&shots[i]);
        cols.back().push_back(&shots[i + 1]);
        h += need;
    }
    int width = 0, height = 0;
    for (auto& c : cols) {
        int w = 0, ch = 0;
        for (QImage* img : c) w = std::max(w, img->width()), ch += img->height();
        width += w + 8;
        height = std::max(height, ch);
    }
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(QColor(200, 200, 200));
    QPainter p(&sheet);
    int x = 0;
    for (auto& c : cols) {
        int y = 0, w = 0;
        for (QImage* img : c) {
            p.drawImage(x, y, *img);
            y += img->height();
            w = std::max(w, img->width());
        }
        x += w + 8;
    }
    return sheet;
}

// Every toolbar button's icon at twice its size, enabled, beside its tooltip: a sheet to look
// the button art over.
QImage icons_sheet(CMainFrame& f) {
    std::vector<QAction*> actions;
    for (const auto* bars : {&f.m_toolbar1, &f.m_toolbar2})
        for (QToolBar* bar : *bars)
            for (QAction* a : bar->actions())
                if (!a->isSeparator()) actions.push_back(a);
    const int cols = 3, cell_w = 360, cell_h = 52;
    const int rows = (int(actions.size()) + cols - 1) / cols;
    QImage sheet(cols * cell_w, rows * cell_h, QImage::Format_RGB32);
    sheet.fill(QColor(239, 240, 241));
    QPainter p(&sheet);
    for (size_t i = 0; i < actions.size(); ++i) {
        const int x = int(i % cols) * cell_w, y = int(i / cols) * cell_h;
        QAction* a = actions[i];
        p.drawPixmap(x + 4, y + 4, a->icon().pixmap(QSize(44, 44), QIcon::Normal));
        p.drawText(QRect(x + 56, y, cell_w - 60, cell_h), Qt::AlignVCenter | Qt::TextWordWrap,
                   QString::number(a->data().toInt()) + " " + a->toolTip());
    }
    return sheet;
}

TEST_F(UiTest, ScreenshotsInChineseAndEnglish) {
    QDir().mkpath("screenshots");
    for (int lang : {1, 2}) {
        const char* tag = lang == 1 ? "zh" : "en";
        theEngine.m_language = lang;
        theEngine.m_layout_vertical = 0;
        theEngine.m_show_machine_window = 1;
        ASSERT_EQ(start(), 1);
        frame().set_pane(1, lang == 1 ? "[12:00:00] 状态栏" : "[12:00:00] status line");
        frame().set_pane(2, lang == 1 ? "1 机头1" : "1 head 1");
        qt_app().processEvents();
        QImage window = frame().grab().toImage();
        EXPECT_GT(colour_count(window), 8);
        EXPECT_TRUE(window.save(QString("screenshots/main_window_%1.png").arg(tag)));
        QImage sheet = menus_sheet(frame());
        EXPECT_GT(colour_count(sheet), 8);
        EXPECT_TRUE(sheet.save(QString("screenshots/menus_%1.png").arg(tag)));
        EXPECT_TRUE(icons_sheet(frame()).save(QString("screenshots/toolbar_icons_%1.png").arg(tag)));
    }
}

// A four-head run as the operator sees it: each head's pane with its feedback and, with the
// track display on, the polylines each head has cut shown selected.
TEST_F(UiTest, ScreenshotsOfAFourHeadRun) {
    QDir().mkpath("screenshots");
    const int codes[4] = {3, 40, 8, 4};
    for (int lang : {1, 2}) {
        const char* tag = lang == 1 ? "zh" : "en";
        Cengine& e = theEngine;
        e.m_language = lang;
        ASSERT_EQ(start(), 1);
        e.m_beams = 4;
        e.m_feedback = 1;
        e.new_document(nullptr);
        // Head k cuts row k: five squares, the first ones already passed.
        for (int k = 0; k < 4; ++k) {
            auto& list = e.m_head_lists[static_cast<size_t>(2 * k)];
            list.clear();
            for (int i = 0; i < 5; ++i) {
                const double x = 100 + 300 * i, y = 100 + 300 * k;
                Cpiece p(make_pline({{x, y}, {x + 200, y}, {x + 200, y + 200}, {x, y + 200}, {x, y}}, 1));
                e.add_piece(p);
                e.end_edit(1);
                list.push_back(&e.m_pieces.back()->at(0));
            }
        }
        {
            std::lock_guard<std::mutex> lock(e.m_lock_b);
            for (int k = 0; k < 4; ++k) {
                Cengine::Cheadstatus& b = e.m_head_status[k];
                b = Cengine::Cheadstatus{};
                b.x = 150 + 300 * (k + 1);
                b.y = 100 + 300 * k;
                b.w[3] = codes[k] == 4 ? 0 : 1;
                b.w[7] = codes[k];
                b.w[11] = 5 * (k + 1) + 1;
                b.w[12] = e.send_list_points(k + 1);
                // The window's worker polls no machine here: the busy flags are the test's.
                e.m_head_busy[k + 1] = b.w[3];
            }
        }
        e.m_run_display = 1;
        const std::string zh_or_en[4][2] = {{"[3] ", "[3] start work"},
                                            {"[40] ", "[40] "},
                                            {"[8] ", "[8] "},
                                            {"[4] ", "[4] work is completed"}};
        // Timer 1 shows each head's code in its pane.
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k + 1);
            bool shown = false;
            for (uint32_t t0 = vorn::ticks_ms(); !shown && !vorn::ticks_passed(t0, 120000); vorn::sleep_ms(5)) {
                qt_app().processEvents();
                // A pane too narrow for the whole feedback shortens it and keeps it whole in its tooltip.
                const QLabel* pane = frame().m_panes[k + 2];
                shown = (pane->text() + "\n" + pane->toolTip()).toStdString().find(zh_or_en[k][lang - 1]) != std::string::npos;
            }
            EXPECT_TRUE(shown) << frame().m_panes[k + 2]->text().toStdString();
        }
        EXPECT_TRUE(e.m_head_lists[0][0]->selected);
        EXPECT_FALSE(e.m_head_lists[0][4]->selected);
        for (int i = 0; i < 10; ++i) {
            qt_app().processEvents();
            vorn::sleep_ms(10);
        }
        QImage window = frame().grab().toImage();
        EXPECT_GT(colour_count(window), 8);
        EXPECT_TRUE(window.save(QString("screenshots/four_heads_%1.png").arg(tag)));
        e.m_run_display = 0;
        for (auto& b : e.m_head_busy) b = 0;
        for (auto& l : e.m_head_lists) l.clear();
    }
}

}  // namespace

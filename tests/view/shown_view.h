// The view of a real window for the event tests: its initial update done (drops accepted),
// its timers stopped so that the tests tick them, shown and exposed offscreen.
#pragma once

#include <QTest>

#include <memory>

#include "view/vorn_view.h"
#include "widgets_app.h"

inline std::unique_ptr<CvornView> shown_view(CvornDoc* doc) {
    widgets_app();
    auto view = std::make_unique<CvornView>(doc);
    view->OnInitialUpdate("vorn", "");
    view->m_timer1.stop();
    view->m_timer3.stop();
    view->resize(400, 300);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    return view;
}

// The full options dialog in the real window, driven through its widgets: every control stores
// its own value (engine, settings file and backup, no other byte changed); OK alone rewrites
// both files unchanged; captions and lists in Chinese and English, every caption whole on a
// 1366x768 screen, pictures written into "screenshots/"; refusals naming their field with
// nothing copied; Cancel keeping the file except what a button did at once; lists showing no
// choice for a stored value without an item and keeping it; the menu entry, the P key and the
// side panel's Config button opening it.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QTest>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "app/ui/operate_panel.h"
#include "app/ui/side_panel.h"
#include "commands/ui/param_form.h"
#include "document_json.h"
#include "engine_fixture.h"
#include "geometry/path_group.h"
#include "platform/text.h"
#include "settings/settings_file.h"
#include "settings/ui/config_form.h"
#include "settings/ui/quick_config_form.h"
#include "ui_fixture.h"
#include "view/vorn_view.h"

namespace {

using Field = CconfigDlg::Field;
using Kind = CconfigDlg::Kind;

std::string bytes(const char* name) {
    std::string s;
    vorn::read_file(theEngine.m_exe_dir + name, &s);
    return s;
}

// The record a settings file holds, read back through the program's own reader.
Csettings read_back(const std::string& file) {
    Csettings s;
    const std::string body = file.size() > vorn::kSettingsRecordBytes ? file.substr(file.size() - vorn::kSettingsRecordBytes) : file;
    vorn::ByteReader r(body);
    EXPECT_EQ(vorn::read_settings_record(r, s), vorn::kSettingsFieldCount);
    return s;
}

// Answers the next message box, keeping its text.
void answer_message(std::string* text) {
    QTimer::singleShot(0, [text] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            *text = box->text().toStdString();
            box->accept();
        }
    });
}

class ConfigDialogTest : public UiTest {
protected:
    // Opens the dialog from Optimize > config and hands it to drive.
    void open(std::function<void(ConfigForm&)> drive) {
        bool driven = false;
        when_shown<ConfigForm>(&driven, drive);
        frame().m_items.at(32815)->trigger();
        EXPECT_TRUE(driven);
    }
    static void save_both() {
        theEngine.save_params(0);
        theEngine.save_params(1);
    }
};

// The value a case types or picks: a distinct one, inside the range, and one that no
// correction of the driver moves.
std::string new_text(const Field& f, const CconfigDlg& now) {
    static const std::map<std::string, std::string> kTyped = {
        {"delete_point_error", "0.15"},  // above the near distance it would be cut back
        {"notch_min_len", "5"},          // not below the notch length it would be cut back
        {"special_mode", "5"},           // 18 would restart
    };
    if (auto it = kTyped.find(f.name); it != kTyped.end()) return it->second;
    CconfigDlg& c = const_cast<CconfigDlg&>(now);
    const double v = f.i ? *f.i(c) : *f.d(c);
    if (f.kind == Kind::whole) {
        if (!f.ranged) return std::to_string(static_cast<int>(v) + 3);
        return vorn::c_format("%d", static_cast<int>(v == f.lo ? f.hi : f.lo));
    }
    if (!f.ranged) return vorn::c_format("%.15g", v + 1.25);
    double x = std::round((f.lo + (f.hi - f.lo) * 0.37) * 1000) / 1000;
    if (x == v) x = f.hi;
    return vorn::c_format("%.15g", x);
}

// Each control in turn, from the same settings: a new value typed, ticked or chosen, OK; the
// engine holds it, both files hold it (read back through the reader) and no other byte of them
// changed. Values the file does not keep change the engine only. Controls whose change the
// driver corrects or answers with a restart are left to the driver's own tests, except that
// the value reaches the engine where no rule moves it.
TEST_F(ConfigDialogTest, EveryControlStoresItsValue) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    const Csettings base = e;
    // Changed together with another setting by the driver's rules.
    const std::set<std::string> corrected = {"auto_break_long", "auto_break_at_workrect", "auto_merge_linked",
                                             "page_along_y", "exe_flow", "print_type"};
    // Each asks for a restart after OK.
    const std::set<std::string> restarts = {"monitor_dir", "ui_scale", "send_to_wex"};
    for (const Field& f : CconfigDlg::fields()) {
        if (f.kind == Kind::button || restarts.count(f.name)) continue;
        SCOPED_TRACE(f.name);
        static_cast<Csettings&>(e) = base;
        save_both();
        CconfigDlg expected;
        expected.copy_in(e);
        const std::string dat = bytes("xparam.dat"), bak = bytes("xparam.bak");
        open([&](ConfigForm& form) {
            QWidget* w = form.control(f.name);
            ASSERT_NE(w, nullptr);
            if (auto* box = qobject_cast<QCheckBox*>(w)) {
                box->setChecked(!box->isChecked());
                *f.i(expected) = box->isChecked() ? 1 : 0;
            } else if (auto* list = qobject_cast<QComboBox*>(w)) {
                const int next = (std::max(list->currentIndex(), 0) + 1) % list->count();
                list->setCurrentIndex(next);
                *f.i(expected) = next;
            } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                const std::string typed = new_text(f, expected);
                EXPECT_EQ(expected.set_text(f, typed), "");
                edit->setText(QString::fromStdString(typed));
            }
            form.accept();
        });
        CconfigDlg now;
        now.copy_in(e);
        if (corrected.count(f.name)) continue;
        EXPECT_EQ(now.text(f), expected.text(f));
        const std::string dat2 = bytes("xparam.dat"), bak2 = bytes("xparam.bak");
        ASSERT_EQ(dat2.size(), dat.size());
        ASSERT_EQ(bak2.size(), bak.size());
        // Only this field's bytes: the whole record is what the expected values write.
        const size_t head = dat.size() - vorn::kSettingsRecordBytes;
        EXPECT_EQ(dat2.substr(head), vorn::write_settings_record(expected.v));
        EXPECT_EQ(dat2.substr(0, head), dat.substr(0, head));
        EXPECT_EQ(bak2.substr(bak2.size() - vorn::kSettingsRecordBytes), vorn::write_settings_record(expected.v));
        CconfigDlg read;
        read.v = read_back(dat2);
        const bool stored = !(f.i && (f.i(expected) == &expected.del_z_shape || f.i(expected) == &expected.del_sharp)) &&
                            !(f.d && (f.d(expected) == &expected.v.m_merge_angle ||
                                      f.d(expected) == &expected.v.m_last_feed_fixed));
        if (stored) {
            EXPECT_EQ(read.text(f), expected.text(f));
        } else {
            EXPECT_EQ(dat2, dat);
        }
    }
    static_cast<Csettings&>(e) = base;
}

// OK with nothing changed writes both files again, byte for byte as they were.
TEST_F(ConfigDialogTest, OkAloneRewritesBothFilesUnchanged) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    e.m_page_len_setting = 1234.5678901234;  // more digits than a short text shows
    e.m_near_dist = 0.123456789;
    save_both();
    const std::string dat = bytes("xparam.dat"), bak = bytes("xparam.bak");
    std::remove((e.m_exe_dir + "xparam.dat").c_str());
    std::remove((e.m_exe_dir + "xparam.bak").c_str());
    open([](ConfigForm& form) { form.accept(); });
    EXPECT_EQ(bytes("xparam.dat"), dat);
    EXPECT_EQ(bytes("xparam.bak"), bak);
}

// Captions, tabs and list items in both languages; every caption whole and the dialog inside a
// 1366x768 screen; a picture of every tab in each language.
TEST_F(ConfigDialogTest, CaptionsInBothLanguagesFitTheScreen) {
    ASSERT_EQ(start(), 1);
    QDir().mkpath("screenshots");
    struct Case {
        int language;
        const char* tag;
        const char* work_x;
        const char* tab0;
        const char* beams1;
        const char* send_order0;
    };
    const Case cases[] = {
        {0, "zh", "工作区 workrect X", "机器 machine", "双头单横梁", "按样片(外框排在最后)顺序发送"},
        {2, "en", "workrect X", "machine", "two head one beam", "piece order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        theEngine.m_language = c.language;
        open([&c](ConfigForm& form) {
            EXPECT_EQ(static_cast<QLabel*>(form.caption("work_x"))->text().toStdString(), c.work_x);
            EXPECT_EQ(form.tabs->tabText(0).toStdString(), c.tab0);
            EXPECT_EQ(form.tabs->count(), CconfigDlg::kTabs);
            auto* beams = static_cast<QComboBox*>(form.control("beams"));
            EXPECT_EQ(beams->count(), 5);
            EXPECT_EQ(beams->itemText(1).toStdString(), c.beams1);
            EXPECT_EQ(static_cast<QComboBox*>(form.control("send_order"))->itemText(0).toStdString(), c.send_order0);
            EXPECT_EQ(static_cast<QCheckBox*>(form.control("auto_merge_near"))->text().toStdString(),
                      c.language ? "merge near" : "合并临近线 merge near");
            EXPECT_EQ(static_cast<QPushButton*>(form.control("no_optimize"))->text().toStdString(),
                      c.language ? "no optimize" : "不优化 no optimize");
            const QSize size = form.sizeHint();
            EXPECT_LE(size.width(), 1366);
            EXPECT_LE(size.height(), 768 - 40);  // room for the title bar
            form.resize(size);
            for (int t = 0; t < form.tabs->count(); ++t) {
                form.tabs->setCurrentIndex(t);
                QApplication::processEvents();
                for (QWidget* w : form.tabs->widget(t)->findChildren<QWidget*>()) {
                    if (!qobject_cast<QLabel*>(w) && !qobject_cast<QCheckBox*>(w) && !qobject_cast<QPushButton*>(w))
                        continue;
                    EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString();
                }
                EXPECT_TRUE(form.grab().save(QString("screenshots/config_%1_%2.png").arg(t).arg(c.tag)));
            }
            form.reject();
        });
    }
}

// A value outside its range, or no number at all, keeps the dialog open with a message naming
// the field; Cancel then leaves the engine and both files as they were.
TEST_F(ConfigDialogTest, RefusalsNameTheirFieldAndCopyNothing) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    save_both();
    const std::string dat = bytes("xparam.dat"), bak = bytes("xparam.bak");
    struct Case {
        const char* name;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"work_x", "19", "workrect X: Please enter an integer between 20 and 80000."},
        {"work_x", "80001", "workrect X: Please enter an integer between 20 and 80000."},
        {"near_dist", "2.01", "near dist: Please enter a number between 0.01 and 2."},
        {"page_length", "abc", "dist: Please enter a number."},
        {"plt_rate", "nan", "plt rate: Please enter a number between 0.01 and 100."},
        {"port", "", "port: Please enter an integer between 1025 and 9999."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " '" + c.typed + "'");
        const double near = e.m_near_dist;
        const int work_x = e.m_work_x;
        open([&c](ConfigForm& form) {
            auto* edit = static_cast<QLineEdit*>(form.control(c.name));
            auto* other = static_cast<QLineEdit*>(form.control("work_y"));
            other->setText("1000");  // a good change that must not be copied either
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, c.typed);
            std::string message;
            answer_message(&message);
            form.accept();
            EXPECT_EQ(message, c.message);
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(form.tabs->currentIndex(), CconfigDlg::field(c.name)->tab);
            form.reject();
        });
        EXPECT_EQ(e.m_near_dist, near);
        EXPECT_EQ(e.m_work_x, work_x);
        EXPECT_EQ(e.m_work_y, 1500);
        EXPECT_EQ(bytes("xparam.dat"), dat);
        EXPECT_EQ(bytes("xparam.bak"), bak);
    }
}

// The monitor folder's edit takes 998 characters and no more.
TEST_F(ConfigDialogTest, MonitorFolderEditStopsAt998) {
    ASSERT_EQ(start(), 1);
    open([](ConfigForm& form) {
        auto* edit = static_cast<QLineEdit*>(form.control("monitor_dir"));
        EXPECT_EQ(edit->maxLength(), 998);
        edit->setText(QString(1000, 'x'));
        EXPECT_EQ(edit->text().size(), 998);
        form.accept();
    });
    EXPECT_EQ(theEngine.m_monitor_path, std::string(998, 'x'));
}

// Cancel leaves the settings file as it was, except what a button changed at once: here the
// zone gap that choosing a zone sort asks for and saves.
TEST_F(ConfigDialogTest, CancelKeepsTheFileExceptWhatAButtonDid) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    e.m_param_prompt = 1;
    save_both();
    const std::string bak = bytes("xparam.bak");
    Csettings expected = e;
    expected.m_zone_gap = 55;
    open([](ConfigForm& form) {
        static_cast<QLineEdit*>(form.control("work_x"))->setText("3000");
        auto* sort = static_cast<QComboBox*>(form.control("sort_prior"));
        bool prompted = false;
        when_shown<ParamForm>(&prompted, [](ParamForm& p) {
            p.value_edits[0]->setText("-55");
            p.accept();
        });
        sort->setCurrentIndex(7);
        emit sort->activated(7);
        EXPECT_TRUE(prompted);
        form.reject();
    });
    EXPECT_EQ(e.m_zone_gap, 55);
    EXPECT_EQ(e.m_work_x, 2400);
    EXPECT_EQ(e.m_sort_prior, 1);
    const std::string dat = bytes("xparam.dat");
    EXPECT_EQ(dat.substr(dat.size() - vorn::kSettingsRecordBytes), vorn::write_settings_record(expected));
    EXPECT_EQ(bytes("xparam.bak"), bak);
}

// A stored list value with no item shows no choice, and OK keeps it (the engine and the file).
TEST_F(ConfigDialogTest, ListsKeepAStoredValueWithoutAnItem) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    e.m_sort_prior = 12;
    e.m_pen_offset_type = 9;
    e.m_color_pen[3] = 11;
    e.m_beams = 7;
    open([](ConfigForm& form) {
        for (const char* name : {"sort_prior", "offset_kind", "dxf_color_sp3", "beams"})
            EXPECT_EQ(static_cast<QComboBox*>(form.control(name))->currentIndex(), -1) << name;
        EXPECT_EQ(static_cast<QComboBox*>(form.control("dxf_color_sp2"))->currentIndex(), 2);
        form.accept();
    });
    EXPECT_EQ(e.m_sort_prior, 12);
    EXPECT_EQ(e.m_pen_offset_type, 9);
    EXPECT_EQ(e.m_color_pen[3], 11);
    EXPECT_EQ(e.m_beams, 7);
    const Csettings read = read_back(bytes("xparam.dat"));
    EXPECT_EQ(read.m_sort_prior, 12);
    EXPECT_EQ(read.m_pen_offset_type, 9);
}

// Ticking "del line mid points" runs its command at once, and the dialog shows the error the
// command's prompt settled on; unticking runs nothing.
TEST_F(ConfigDialogTest, TickingABoxRunsItsCommand) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    e.m_param_prompt = 1;
    e.m_smooth_del_mid = 0;
    open([](ConfigForm& form) {
        auto* box = static_cast<QCheckBox*>(form.control("auto_del_line_mid"));
        bool prompted = false;
        when_shown<ParamForm>(&prompted, [](ParamForm& p) {
            p.value_edits[0]->setText("0.07");
            p.accept();
        });
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        EXPECT_TRUE(prompted);
        EXPECT_EQ(static_cast<QLineEdit*>(form.control("delete_point_error"))->text(), "0.07");
        prompted = false;
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        QApplication::processEvents();
        EXPECT_FALSE(box->isChecked());
        form.reject();
    });
    EXPECT_EQ(e.m_chord_tol, 0.07);
}

// Every box that runs its command at once is wired to its action: "del Z shape" and "del sharp"
// were declared without theirs and ran nothing.
TEST_F(ConfigDialogTest, EveryActionBoxHasItsAction) {
    struct Case {
        const char* box;
        CconfigDlg::Action action;
    };
    for (const Case& c : {Case{"auto_del_line_mid", CconfigDlg::kDelLineMid}, Case{"auto_forward_cut", CconfigDlg::kForwardCut},
                          Case{"auto_do_overcut", CconfigDlg::kOvercut}, Case{"del_z_shape", CconfigDlg::kDelZShape},
                          Case{"del_sharp", CconfigDlg::kDelSharp}}) {
        SCOPED_TRACE(c.box);
        const Field* f = CconfigDlg::field(c.box);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->action, c.action);
    }
}

// A folder made for the loopback machine has head 1 at 127.0.0.1, whose last part lies outside
// the range typed parts must keep: OK still saves a new work area, the address as it was. A
// part the operator changes is checked by the range.
TEST_F(ConfigDialogTest, StoredAddressOutsideTheRangeNeverBlocksOk) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    const int loopback[4] = {127, 0, 0, 1};
    for (int k = 0; k < 4; ++k) e.m_machine_ip[k] = loopback[k];
    const double work_x = e.m_work_x == 2000 ? 2100 : 2000;
    save_both();
    std::string message;
    open([&](ConfigForm& form) {
        static_cast<QLineEdit*>(form.control("work_x"))->setText(QString::number(work_x));
        answer_message(&message);
        form.accept();
    });
    EXPECT_EQ(message, "");
    EXPECT_EQ(e.m_work_x, work_x);
    const Csettings read = read_back(bytes("xparam.dat"));
    EXPECT_EQ(read.m_work_x, work_x);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(read.m_machine_ip[k], loopback[k]) << k;
    // Typed anew, the same stored value is taken; another one out of range is refused.
    e.m_language = 2;
    open([&](ConfigForm& form) {
        auto* ip3 = static_cast<QLineEdit*>(form.control("machine_ip3"));
        ip3->setText("1");
        message.clear();
        answer_message(&message);
        form.accept();
    });
    EXPECT_EQ(message, "");
    EXPECT_EQ(e.m_machine_ip[3], 1);
    bool refused = false;
    open([&](ConfigForm& form) {
        auto* ip3 = static_cast<QLineEdit*>(form.control("machine_ip3"));
        ip3->setText("254");
        message.clear();
        answer_message(&message);
        form.accept();
        refused = form.isVisible();
        form.reject();
    });
    EXPECT_TRUE(refused);
    EXPECT_NE(message.find("Please enter an integer between 2 and 253."), std::string::npos) << message;
    EXPECT_EQ(e.m_machine_ip[3], 1);
}

// The Optimize menu's entry is enabled, and the view's P key and the side panel's Config
// button open the dialog too, giving the keys back to the view.
TEST_F(ConfigDialogTest, MenuEntryKeyAndPanelButtonOpenIt) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    e.m_industry_no_auto_show = 1;
    e.m_panel_start_tab = 0;
    EXPECT_TRUE(frame().m_items.at(32815)->isEnabled());
    bool driven = false;
    when_shown<ConfigForm>(&driven, [](ConfigForm& form) { form.reject(); });
    QTest::keyClick(frame().m_view, Qt::Key_P);
    EXPECT_TRUE(driven);
    QPushButton* config = frame().m_side_panel->button(1173);
    EXPECT_TRUE(config->isEnabled());
    driven = false;
    when_shown<ConfigForm>(&driven, [](ConfigForm& form) { form.reject(); });
    config->click();
    EXPECT_TRUE(driven);
}

// The right-hand panel's Config button opens the quick dialog for the "simplest" industry and
// the full one otherwise, then gives the keys back to the view.
TEST_F(ConfigDialogTest, RightHandPanelConfigOpensTheDialogOfItsIndustry) {
    Cengine& e = theEngine;
    e.m_layout_vertical = 1;
    e.m_show_machine_window = 0;
    e.m_industry_no_auto_show = 1;
    ASSERT_EQ(start(), 1);
    frame().show();
    frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
    ASSERT_NE(frame().m_operate_panel, nullptr);
    QPushButton* config = frame().m_operate_panel->button(1479);
    ASSERT_TRUE(config->isEnabled());
    for (int tab : {1, 0}) {
        SCOPED_TRACE(tab);
        e.m_panel_start_tab = tab;
        bool quick = false, full = false;
        if (tab == 1) when_shown<QuickConfigForm>(&quick, [](QuickConfigForm& f) { f.reject(); });
        else when_shown<ConfigForm>(&full, [](ConfigForm& f) { f.reject(); });
        QTest::mouseClick(config, Qt::LeftButton);
        EXPECT_EQ(quick, tab == 1);
        EXPECT_EQ(full, tab == 0);
        // The window takes the keys back when it is active again: the view is its focus child.
        EXPECT_EQ(frame().focusWidget(), frame().m_view);
    }
}

}  // namespace

// The Draw menu in the real window: every entry enabled, prompts opened from
// their menu items and driven by keys in both languages, Cancel (Escape) leaving drawing, draw
// memory and settings file as they were, Enter confirming the presets; and the shape dialogs'
// forms: captions, range refusals that keep the form open, Cancel writing nothing back.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>
#include <cstdio>
#include <functional>

#include "commands/shape_dialogs.h"
#include "commands/ui/param_form.h"
#include "commands/ui/shape_forms.h"
#include "commands/vorn_doc.h"
#include "document_json.h"
#include "engine_fixture.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui_fixture.h"
#include "settings_bytes.h"

namespace {

// Plays the user of modal dialogs within one thread. Opening a prompt blocks the test until it
// closes, so a test first queues a zero-delay timer, then triggers the menu item or calls DoModal,
// and the dialog's own event loop runs the queued step. That step reads captions, types and closes
// the form; the checks on the document, the draw memory or the dialog's members follow once the
// blocking call has returned. The tests share theEngine, so they set its language, and those that
// draw also set up a document, before opening anything. kPrompted holds the commands that must
// open a prompt.
const int kPrompted[] = {32901, 32903, 33200, 32957, 32955, 32963, 33513, 33199, 33358, 33409, 32959, 32960,
                         32961, 33158, 33159, 33256, 33418, 33141, 33143, 32970, 32971, 33540, 33541};


// Twenty fields in one string, so that a test compares the whole memory at once and can put it
// back later. %g keeps six significant digits: 1500 and 1500.001 both print as 1500.
std::string draw_memory() {
    const Cengine& e = theEngine;
    return vorn::c_format("%g %g %g %g %g %g %d %d %g %g %g %g %g %d %d %d %g %g %d %d", e.m_draw_x1, e.m_draw_y1,
                          e.m_draw_x2, e.m_draw_y2, e.m_draw_size_x, e.m_draw_size_y, e.m_draw_count_x,
                          e.m_draw_count_y, e.m_rrect_x1, e.m_rrect_x2, e.m_rrect_size_x, e.m_rrect_radius,
                          e.m_rrect_radius2, e.m_rrect_square, e.m_rrect_four_radii, e.m_rrect_mid_start,
                          e.m_grid3_cell_x, e.m_grid3_cell_y, e.m_grid3_count_x, e.m_grid3_count_y);
}

// Puts back the memory draw_memory() described.
void restore_memory(const std::string& m) {
    Cengine& e = theEngine;
    // The order and the types must match draw_memory() field for field, %lg for a double and %d
    // for an int. A field added to one of the two has to be added to the other at the same place,
    // or the values after it land in the wrong members.
    std::sscanf(m.c_str(), "%lg %lg %lg %lg %lg %lg %d %d %lg %lg %lg %lg %lg %d %d %d %lg %lg %d %d", &e.m_draw_x1,
                &e.m_draw_y1, &e.m_draw_x2, &e.m_draw_y2, &e.m_draw_size_x, &e.m_draw_size_y, &e.m_draw_count_x,
                &e.m_draw_count_y, &e.m_rrect_x1, &e.m_rrect_x2, &e.m_rrect_size_x, &e.m_rrect_radius,
                &e.m_rrect_radius2, &e.m_rrect_square, &e.m_rrect_four_radii, &e.m_rrect_mid_start,
                &e.m_grid3_cell_x, &e.m_grid3_cell_y, &e.m_grid3_count_x, &e.m_grid3_count_y);
}

// Runs drive on the next modal dialog, which must be a T.
template <class T>
void drive_next(std::function<void(T&)> drive, bool* driven) {
    // Queue this before the call that opens the dialog; queued afterwards it would come too late,
    // as that call does not return while the dialog is open. The lambda keeps the pointer driven,
    // so the flag must live until the timer has fired.
    QTimer::singleShot(0, [drive, driven] {
        auto* form = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!form) {
            ADD_FAILURE() << "not the expected form";
            // A dialog of another type is closed here, since its event loop would otherwise hold
            // the test for good. driven stays false, which the caller can check.
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
            return;
        }
        *driven = true;
        // drive has to end the form itself, by a key, accept() or reject(); only then does the
        // call that opened it return. driven is set before this, so it tells that the right form
        // came up, not that its checks passed.
        drive(*form);
    });
}

// Closes the warning box that the next refusal shows, counting it.
void close_next_warning(int* count, std::string* text) {
    // Queue this just before the accept() that is to be refused. The box runs its event loop
    // inside accept(), so the box is closed and count and text are filled when accept() returns.
    // Without a box nothing is counted, and a value wrongly accepted shows as a count too low.
    // After several refusals text holds the last message only.
    QTimer::singleShot(0, [count, text] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++*count;
            *text = box->text().toStdString();
            box->close();
        }
    });
}

class DrawMenuTest : public UiTest {
protected:
    // Sets up the same known start for each pass: two closed 50 x 50 squares side by side, the
    // first from x = 0 to 50, the second from 50 to 100, both selected. The undo history is reset
    // last, so that building the squares is not part of it.
    static void drawing() {
        Cengine& e = theEngine;
        e.new_document(nullptr);
        for (int i = 0; i < 2; ++i) {
            Cpiece p(make_pline({{50.0 * i, 0, 0}, {50.0 * i + 50, 0, 0}, {50.0 * i + 50, 50, 0},
                                 {50.0 * i, 50, 0}, {50.0 * i, 0, 0}},
                                1));
            e.add_piece(p);
        }
        for (auto& p : e.m_pieces) p->select(1);
        e.end_edit(1);
        e.reset_undo();
        e.m_param_prompt = 1;
    }
};

TEST_F(DrawMenuTest, EveryEntryEnabledAndEscapeCancelsEachPromptInBothLanguages) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    // These two entries are not in kPrompted: they are asked only to be enabled, and are never
    // triggered here.
    EXPECT_TRUE(frame().m_items.at(33338)->isEnabled());
    EXPECT_TRUE(frame().m_items.at(32969)->isEnabled());
    for (int id : kPrompted) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(frame().m_items.at(id)->isEnabled());
        for (int lang : {1, 2}) {
            SCOPED_TRACE(lang);
            e.m_language = lang;
            drawing();
            // Taken after drawing() and before the prompt opens, so that any difference found
            // later comes from the cancelled command.
            const std::string doc = document_json(e, true), settings = settings_bytes(), memory = draw_memory();
            bool driven = false;
            QTimer::singleShot(0, [&driven, lang] {
                QWidget* w = QApplication::activeModalWidget();
                if (!w) {
                    ADD_FAILURE() << "no prompt";
                    return;
                }
                driven = true;
                // Captions in the language: ASCII only in language 2 wherever one is set.
                if (lang == 2) {
                    for (QLabel* l : w->findChildren<QLabel*>())
                        EXPECT_EQ(l->text().toLatin1(), l->text().toUtf8()) << l->text().toStdString();
                }
                // The first field has the keys.
                EXPECT_NE(qobject_cast<QLineEdit*>(w->focusWidget()), nullptr);
                QTest::keyClick(w, Qt::Key_Escape);
            });
            // Blocks until the Escape above has closed the prompt, so the comparisons below see
            // the state after the cancel.
            frame().m_items.at(id)->trigger();
            EXPECT_TRUE(driven);
            EXPECT_EQ(document_json(e, true), doc);
            EXPECT_EQ(settings_bytes(), settings);
            EXPECT_EQ(draw_memory(), memory);
        }
    }
}

TEST_F(DrawMenuTest, EnterConfirmsThePresetsAndTypedValuesDraw) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    for (int lang : {1, 2}) {
        SCOPED_TRACE(lang);
        e.m_language = lang;
        // Set in each pass, because the rectangle below switches it on and the second language
        // would otherwise start with it on.
        e.m_draw_to_end = 0;
        // Trapezoid: typed by keys, confirmed by Enter.
        drawing();
        bool driven = false;
        drive_next<ParamForm>(
            [](ParamForm& f) {
                EXPECT_EQ(f.value_labels[0]->text(), "Dx1");
                EXPECT_EQ(f.value_edits[2]->text(), "50");
                // Selecting the preset first makes the typed keys replace it; otherwise the 20
                // would be inserted into the 50.
                f.value_edits[2]->selectAll();
                QTest::keyClicks(f.value_edits[2], "20");
                QTest::keyClick(f.value_edits[2], Qt::Key_Return);
            },
            &driven);
        frame().m_items.at(33358)->trigger();
        EXPECT_TRUE(driven);
        // The two squares have indexes 0 and 1, so the new trapezoid is piece 2. Its typed 20
        // turns up as the y of its third point.
        ASSERT_EQ(e.piece_count(), 3);
        EXPECT_EQ(e.m_pieces[2]->at(0).points[2].y, 20);
        // Rectangle through its two-point form, with "draw to end": start behind the drawing.
        e.m_draw_to_end = 1;
        driven = false;
        drive_next<LineForm>(
            [lang](LineForm& f) {
                // The right edge of the second square, 50 + 50 = 100, is offered as the start.
                EXPECT_EQ(f.start_x->text(), "100");
                EXPECT_EQ(f.end_label->text().toStdString(), lang == 2 ? "size" : "尺寸size");
                f.end_x->selectAll();
                QTest::keyClicks(f.end_x, "30");
                QTest::keyClick(f.end_x, Qt::Key_Return);
            },
            &driven);
        frame().m_items.at(32957)->trigger();
        EXPECT_TRUE(driven);
        ASSERT_EQ(e.piece_count(), 4);
        // The typed 30 counts as a width from the start, not as an end coordinate: 100 + 30 = 130.
        EXPECT_EQ(e.m_pieces[3]->at(0).points[2].x, 130);
        EXPECT_EQ(e.m_draw_size_x, 30);
        // The confirmed 30 has gone into the engine's memory, as the line above shows; 500
        // replaces it so that it is not carried into the next language's pass.
        e.m_draw_size_x = 500;
    }
}

TEST_F(DrawMenuTest, Table2RefusesFiveTakesRadiusZeroAndCancelWritesNothing) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    e.m_language = 2;
    e.m_draw_to_end = 0;
    e.new_document(nullptr);
    int refused = 0;
    std::string why;
    bool driven = false;
    drive_next<Table2Form>(
        [&](Table2Form& f) {
            EXPECT_EQ(f.x_label->text(), " X");
            EXPECT_EQ(f.radius_label->text(), "Rad");
            EXPECT_EQ(f.x->text(), "1500");
            f.x->setText("5");
            // Queued anew for each refusal, as one call handles one box.
            close_next_warning(&refused, &why);
            f.accept();
            EXPECT_TRUE(f.isVisible());
            // The refused field gets the focus back, so the user can correct it at once.
            EXPECT_EQ(f.focusWidget(), f.x);
            // Text that is no number is out of range too.
            f.x->setText("abc");
            close_next_warning(&refused, &why);
            f.accept();
            EXPECT_TRUE(f.isVisible());
            f.x->setText("1500");
            // Zero is a valid radius, so this time Enter closes the form and the table is drawn.
            f.radius->setText("0");
            QTest::keyClick(f.radius, Qt::Key_Return);
        },
        &driven);
    frame().m_items.at(32960)->trigger();
    EXPECT_TRUE(driven);
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(why, "Please enter a number between 10 and 10000.");
    ASSERT_EQ(e.piece_count(), 1);
    // A square inner corner: no fillet points.
    EXPECT_EQ(e.m_pieces[0]->at(0).count(), 7);

    // Opened by DoModal instead of the menu, so that the dialog object is the test's own and its
    // members can be read after the cancel.
    Ctable2 d;
    d.x = 1500, d.y = 1000, d.dx = 500, d.dy = 500, d.radius = 100;
    driven = false;
    drive_next<Table2Form>(
        [](Table2Form& f) {
            f.x->setText("2000");
            f.mirror->setChecked(true);
            QTest::keyClick(&f, Qt::Key_Escape);
        },
        &driven);
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    EXPECT_TRUE(driven);
    // The form showed 2000 when it was cancelled, but the members are written on confirmation
    // only.
    EXPECT_EQ(d.x, 1500);
    EXPECT_EQ(d.mirror, 0);
}

TEST_F(DrawMenuTest, TextDialogTakesMinus360RefusesPlus361) {
    ASSERT_EQ(start(), 1);
    theEngine.m_language = 1;
    CtextDlg d;
    d.height = 10, d.text = "AB", d.ascii_font = 2, d.big_font = 1;
    int refused = 0;
    std::string why;
    bool driven = false;
    drive_next<TextForm>(
        [&](TextForm& f) {
            EXPECT_EQ(f.height_label->text(), "文字高度height");
            EXPECT_EQ(f.ascii_font->currentIndex(), 2);
            EXPECT_EQ(f.ascii_font->itemText(0), "内部字体");
            EXPECT_EQ(f.big_font->currentText(), "gbcbig.shx");
            f.angle->setText("361");
            close_next_warning(&refused, &why);
            f.accept();
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(f.focusWidget(), f.angle);
            // The lower limit itself is accepted, while 361, one past the upper limit, was
            // refused. The same form is corrected and confirmed, so a refusal must leave it
            // usable.
            f.angle->setText("-360");
            f.text->setPlainText("CD");
            f.accept();
        },
        &driven);
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_TRUE(driven);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(why, "请输入一个介于 -360 和 360 之间的数字。");  // in the dialog's Chinese
    EXPECT_EQ(d.angle, -360);
    EXPECT_EQ(d.text, "CD");
    EXPECT_EQ(d.ascii_font, 2);
}

TEST_F(DrawMenuTest, ArrayCopyOpensOnItsPresetDirection) {
    ASSERT_EQ(start(), 1);
    theEngine.m_language = 2;
    CarrcopyDlg d;
    // direction is the row in the form's list: of the three rows 0 to 2, the preset 2 must select
    // the last.
    d.mode = 1, d.count_x = 3, d.count_y = 2, d.step_x = 10, d.direction = 2;
    bool driven = false;
    drive_next<ArrcopyForm>(
        [](ArrcopyForm& f) {
            EXPECT_EQ(f.direction->count(), 3);
            EXPECT_EQ(f.direction->currentIndex(), 2);
            EXPECT_EQ(f.direction->currentText(), "up right del overlap");
            EXPECT_TRUE(f.step->isChecked());
            EXPECT_EQ(f.count_x_label->text(), "X count");
            // Both edits differ from the presets, 7 against 3 and row 0 against row 2, so a value
            // written back in spite of the cancel would show.
            f.count_x->setText("7");
            f.direction->setCurrentIndex(0);
            f.reject();
        },
        &driven);
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    EXPECT_TRUE(driven);
    EXPECT_EQ(d.count_x, 3);
    EXPECT_EQ(d.direction, 2);
}

TEST_F(DrawMenuTest, LineDialogKeepsChineseDefaultsInTheTranslatedLanguage) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    e.m_language = 3;
    e.new_document(nullptr);
    bool driven = false;
    drive_next<LineForm>(
        [](LineForm& f) {
            EXPECT_EQ(f.start_label->text(), "起点start");
            EXPECT_EQ(f.end_label->text(), "终点end");
            EXPECT_EQ(f.end_x->text(), "500");
            f.end_x->setText("x");  // no number: refused, the form stays
            int refused = 0;
            std::string why;
            // The counters may be locals of this lambda, because accept() returns only after the
            // box has been closed and the timer has used them.
            close_next_warning(&refused, &why);
            f.accept();
            EXPECT_EQ(refused, 1);
            EXPECT_TRUE(f.isVisible());
            f.reject();
        },
        &driven);
    frame().m_items.at(32901)->trigger();
    EXPECT_TRUE(driven);
    EXPECT_EQ(e.piece_count(), 0);
}

TEST_F(DrawMenuTest, RectDialogShowsSizeWhileDrawToEndIsOn) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    for (int to_end : {1, 0}) {
        SCOPED_TRACE(to_end);
        e.m_language = 2;
        e.m_draw_to_end = to_end;
        e.new_document(nullptr);
        // Taken afresh in each pass, after the document is replaced and before the form opens.
        const std::string memory = draw_memory();
        bool driven = false;
        drive_next<RectForm>(
            [to_end](RectForm& f) {
                EXPECT_EQ(f.end_label->text(), to_end ? "size" : "end");
                EXPECT_EQ(f.radius->text(), "10");
                EXPECT_EQ(f.copy_count->text(), "0");
                f.radius->setText("2000");
                int refused = 0;
                std::string why;
                close_next_warning(&refused, &why);
                f.accept();
                EXPECT_EQ(refused, 1);
                EXPECT_EQ(why, "Please enter a number between 0 and 1000.");
                // A valid edit made after the refusal must be dropped too; the memory compared
                // below includes m_rrect_square.
                f.square->setChecked(true);
                f.reject();
            },
            &driven);
        frame().m_items.at(32955)->trigger();
        EXPECT_TRUE(driven);
        EXPECT_EQ(draw_memory(), memory);
        EXPECT_EQ(e.piece_count(), 0);
    }
}

// Enter on every prompt from the menu draws what the scripted operator's OK draws.
TEST_F(DrawMenuTest, EnterFromTheMenuActsAsTheScriptedOk) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    for (int lang : {1, 2}) {
        for (int id : kPrompted) {
            SCOPED_TRACE(vorn::c_format("%d in %d", id, lang));
            e.m_language = lang;
            e.m_draw_to_end = 1;
            drawing();
            // The presets the menu run starts from; the scripted run must start from the same
            // ones.
            const std::string memory = draw_memory();
            bool driven = false;
            QTimer::singleShot(0, [&driven] {
                QWidget* w = QApplication::activeModalWidget();
                if (!w) {
                    ADD_FAILURE() << "no prompt";
                    return;
                }
                driven = true;
                // Enter goes to the focused field, as from a keyboard; the dialog itself gets it
                // only when nothing in it has the focus.
                QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Return);
            });
            frame().m_items.at(id)->trigger();
            EXPECT_TRUE(driven);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            // The menu run's result is kept as text, because the scripted run below replaces the
            // document and changes the memory.
            const std::string menu = document_json(e, true), kept = draw_memory();
            drawing();
            vorn::ScriptedOperator scripted;
            // The loop does not tell the two kinds of prompt apart, so one OK is laid ready for
            // each kind.
            scripted.prompts.assign(1, [](vorn::ParamDialog&) { return 1; });
            scripted.shapes.assign(1, [](vorn::ShapeDialog&) { return 1; });
            // The operator in place until now is kept and set again after the command. scripted is
            // a local of this pass, so it must not stay installed beyond it.
            vorn::Operator* window = vorn::set_operator(&scripted);
            // The menu run's confirmed values may have become the presets for the next prompt;
            // without this the scripted run could draw with other numbers.
            restore_memory(memory);
            frame().m_doc->OnCommand(id);
            vorn::set_operator(window);
            EXPECT_EQ(document_json(e, true), menu);
            EXPECT_EQ(draw_memory(), kept);
        }
    }
}

// Each form's Cancel leaves its dialog's members as the caller preset them.
TEST_F(DrawMenuTest, CancelWritesNothingBack) {
    ASSERT_EQ(start(), 1);
    theEngine.m_language = 2;
    bool driven = false;
    // Nothing is preset here, so the dialog's own initial values, 0 for first and 100 for
    // centre_x, are what must survive the edits.
    CarcDlg arc;
    drive_next<ArcForm>(
        [](ArcForm& f) {
            f.first->setText("7");
            f.centre_x->setText("9");
            QTest::keyClick(&f, Qt::Key_Escape);
        },
        &driven);
    EXPECT_EQ(arc.DoModal(), IDCANCEL);
    EXPECT_EQ(arc.first, 0);
    EXPECT_EQ(arc.centre_x, 100);
    ClineDlg line;
    drive_next<LineForm>(
        [](LineForm& f) {
            f.end_y->setText("7");
            QTest::keyClick(&f, Qt::Key_Escape);
        },
        &driven);
    EXPECT_EQ(line.DoModal(), IDCANCEL);
    EXPECT_EQ(line.end_y, 500);
    Ctable3 t3;
    t3.x = 1500;
    drive_next<Table3Form>(
        [](Table3Form& f) {
            EXPECT_EQ(f.x1_label->text(), " X1");
            f.x->setText("2000");
            QTest::keyClick(&f, Qt::Key_Escape);
        },
        &driven);
    EXPECT_EQ(t3.DoModal(), IDCANCEL);
    EXPECT_EQ(t3.x, 1500);
    CtextDlg text;
    text.text = "A";
    drive_next<TextForm>(
        [](TextForm& f) {
            f.text->setPlainText("B");
            // The list is moved to row 3 besides the text edit, so that both kinds of field are
            // covered; big_font must still be 0 afterwards.
            f.big_font->setCurrentIndex(3);
            f.reject();
        },
        &driven);
    EXPECT_EQ(text.DoModal(), IDCANCEL);
    EXPECT_EQ(text.text, "A");
    EXPECT_EQ(text.big_font, 0);
    CrectDlg rect;
    drive_next<RectForm>(
        [](RectForm& f) {
            f.copy_count->setText("4");
            // A number field and a check button are changed together; neither may reach the
            // dialog's members.
            f.half->setChecked(true);
            QTest::keyClick(&f, Qt::Key_Escape);
        },
        &driven);
    EXPECT_EQ(rect.DoModal(), IDCANCEL);
    EXPECT_EQ(rect.copy_count, 0);
    EXPECT_EQ(rect.half, 0);
}

}  // namespace

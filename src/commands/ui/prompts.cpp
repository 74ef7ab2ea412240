// The commands' dialogs as prompts: each form over the values it edits, titled with the command
// that asks where it has no title of its own.
#include "commands/ui/prompts.h"

#include <QApplication>

#include "commands/concave_dialog.h"
#include "commands/frame_dialog.h"
#include "commands/resize_dialog.h"
#include "commands/select_dialog.h"
#include "commands/ui/concave_form.h"
#include "commands/ui/frame_form.h"
#include "commands/ui/offset_form.h"
#include "commands/ui/param_form.h"
#include "commands/ui/projector_form.h"
#include "commands/ui/resize_form.h"
#include "commands/ui/select_form.h"
#include "commands/ui/send_name_form.h"
#include "commands/ui/shape_forms.h"
#include "commands/ui/sort_form.h"
#include "commands/ui/sp_order_form.h"
#include "commands/ui/text_table_form.h"
#include "ui/prompt_table.h"
#include "ui/prompt_title.h"

namespace {

// Registers a callback for the type Values that builds the form over the caller's values and runs
// it through exec_prompt with the document. The form lives on the callback's stack and edits d by
// reference, so the results are already in d when the call returns.
template <class Form, class Values>
void add_titled(widgets::PromptTable& table) {
    table.add<Values>([](Values& d, QWidget* parent, const CvornDoc* doc) {
        Form form(d, parent);
        return exec_prompt(form, doc);
    });
}

// The order dialogs open over the sort dialog that asks for them, with their own titles.
template <class Form, class Values>
void add_over_modal(widgets::PromptTable& table) {
    table.add<Values>([](Values& d, QWidget* parent, const CvornDoc*) {
        // When a modal dialog is already open it becomes the parent, so the new form stays above
        // it; otherwise the parent handed in is used.
        QWidget* modal = QApplication::activeModalWidget();
        Form form(d, modal ? modal : parent);
        // The result is 1 for OK and 0 for Cancel or a closed window; on 0 the form has not
        // written to d.
        return form.exec() == QDialog::Accepted ? 1 : 0;
    });
}

}  // namespace

// Ties each values type to the form that edits it. The type is the key, so a new dialog needs its
// own struct and a form constructible from that struct and a parent widget.
void add_command_prompts(widgets::PromptTable& table) {
    // Written out instead of using add_titled because the prompt may bring its own title: the last
    // argument tells exec_prompt whether d.title is empty.
    table.add<vorn::ParamDialog>([](vorn::ParamDialog& d, QWidget* parent, const CvornDoc* doc) {
        ParamForm form(d, parent);
        return exec_prompt(form, doc, d.title.empty());
    });
    add_titled<SendNameForm, vorn::SendNameDialog>(table);
    add_titled<ProjectorForm, vorn::ProjectorDialog>(table);
    add_titled<TextTableForm, vorn::TextTableDialog>(table);
    add_titled<FrameForm, CframeDlg>(table);
    add_titled<ConcaveForm, CconcaveDlg>(table);
    add_titled<ArcForm, vorn::ArcDialog>(table);
    add_titled<LineForm, vorn::LineDialog>(table);
    add_titled<RectForm, vorn::RectDialog>(table);
    add_titled<Table2Form, vorn::Table2Dialog>(table);
    add_titled<Table3Form, vorn::Table3Dialog>(table);
    add_titled<ArrcopyForm, vorn::ArrcopyDialog>(table);
    add_titled<TextForm, vorn::TextDialog>(table);
    add_titled<ResizeForm, CresizeDlg>(table);
    add_titled<SelectForm, CselectDlg>(table);
    // These forms skip exec_prompt and so get neither the document nor a command title.
    add_over_modal<SortForm, vorn::SortDialog>(table);
    add_over_modal<SpOrderForm, vorn::SpOrderDialog>(table);
    add_over_modal<OffsetForm, vorn::OffsetDialog>(table);
}

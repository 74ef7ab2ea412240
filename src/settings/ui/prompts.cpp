// The settings dialogs as prompts, and the machine parameter window and register editor.
#include "settings/ui/prompts.h"

#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "commands/config_dlg.h"
#include "settings/industry_sel.h"
#include "settings/pen_dialogs.h"
#include "settings/quick_options.h"
#include "settings/ui/config_form.h"
#include "settings/ui/industry_form.h"
#include "settings/ui/param_dlg.h"
#include "settings/ui/pen_forms.h"
#include "settings/ui/quick_config_form.h"
#include "settings/ui/reg_dlg.h"
#include "ui/prompt_table.h"

namespace {

template <class Form, class Values>
void add_form(widgets::PromptTable& table) {
    table.add<Values>([](Values& d, QWidget* parent, const CvornDoc*) {
        Form form(d, parent);
        return form.exec() == QDialog::Accepted ? 1 : 0;
    });
}

int run_machine_params(widgets::MachineParamsRequest& r, QWidget* parent, const CvornDoc*) {
    CparamDlg dlg(r.board_id, r.board_date, parent);
    // The tests that drive the real program on a display click the window's buttons where it
    // lays them out: "vorn param button NAME X Y W H", in the window's own pixels.
    if (std::getenv("VORN_TEST_PANELS")) {
        QTimer::singleShot(0, &dlg, [&dlg] {
            const std::pair<const char*, QPushButton*> buttons[] = {{"read", dlg.m_read}, {"save", dlg.m_save},
                                                                   {"set", dlg.m_set_button}, {"get", dlg.m_get},
                                                                   {"reflash", dlg.m_reflash}, {"exit", dlg.m_exit}};
            for (const auto& [name, b] : buttons) {
                const QPoint at = b->mapTo(&dlg, QPoint(0, 0));
                std::fprintf(stderr, "vorn param button %s %d %d %d %d\n", name, at.x(), at.y(), b->width(), b->height());
            }
            std::fflush(stderr);
        });
    }
    return dlg.exec() == QDialog::Accepted ? 1 : 0;
}

}  // namespace

void add_settings_prompts(widgets::PromptTable& table) {
    add_form<ConfigForm, CconfigDlg>(table);
    add_form<IndustryForm, Cindustrysel>(table);
    add_form<QuickConfigForm, Cconfig1Dlg>(table);
    add_form<PenRuleForm, CpartspDlg>(table);
    add_form<PenOffsetForm, CoffsetspDlg>(table);
    table.add<widgets::MachineParamsRequest>(run_machine_params);
    table.add<widgets::RegisterEditorRequest>([](widgets::RegisterEditorRequest&, QWidget* parent, const CvornDoc*) {
        CregDlg dlg(parent);
        return dlg.exec() == QDialog::Accepted ? 1 : 0;
    });
}

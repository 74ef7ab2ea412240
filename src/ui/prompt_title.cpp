/*
 * Fills in a prompt's missing title just before its modal loop starts; an empty menu name leaves
 * the old title standing.
 */
#include "ui/prompt_title.h"

#include <QDialog>

#include "app/menu_table.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"

int exec_prompt(QDialog& form, const CvornDoc* doc, bool untitled) {
    if (doc && (untitled || form.windowTitle() == "Dialog")) {
        const std::string name = menu_command_name(theEngine, doc->running_command());
        if (!name.empty()) form.setWindowTitle(QString::fromStdString(name));
    }
    return form.exec() == QDialog::Accepted ? 1 : 0;
}

// The one place that knows every window folder: the frame, the panels and the view meet each
// other only through the seams of the window kit that this file fills.
#include "program/ui/windows.h"

#include "commands/ui/prompts.h"
#include "flows/ui/custom_page.h"
#include "flows/ui/flow_page.h"
#include "settings/ui/machine_window.h"
#include "settings/ui/prompts.h"
#include "ui/prompt_table.h"
#include "ui/window_makers.h"
#include "view/vorn_view.h"

void put_windows_together() {
    add_command_prompts(widgets::prompt_table());
    add_settings_prompts(widgets::prompt_table());
    widgets::WindowMakers& m = widgets::window_makers();
    m.view = [](CvornDoc* doc) { return new CvornView(doc); };
    m.machine_window = [](widgets::WindowFrame* frame) { return new Cmachine(frame); };
    m.flow_page = [](widgets::WindowFrame* frame) { return new Coperate2(frame); };
    m.custom_page = [](widgets::WindowFrame* frame) { return new Cedit5(frame); };
}

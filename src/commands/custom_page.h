// The custom page's commands as the side panel's strip runs them, over the document and the
// engine, so that they run and are tested without the strip; and the ".opl" read that the
// custom page shares with the flow list page.
#pragma once

class CvornDoc;
class Cengine;

namespace vorn {

// Asks for one existing ".opl" file, reads it into the flows and saves the flows whatever the
// read returned (a bad file has said why and left them as they were). 1 when the operator
// cancelled, else 0: the calling page then refills.
int read_opl_file(Cengine& e);

// The "to USB" box: jobs go over USB while it is ticked. Ticked while the machine window is
// shown, the window is switched off for the next start and the program ends.
void custom_to_usb(CvornDoc& doc, int ticked);
// Writes the USB job to a ".plt" file the operator names; refused unless "to USB" is ticked.
void custom_save_usb(CvornDoc& doc);
// Runs row `row` of the main flow through the document's executor; -1: none selected.
void custom_exe_one(CvornDoc& doc, int row);
// The counters of head 1 in a box; on a failed query only the query's own message.
void custom_query_counters(Cengine& e);
// Clears the counter of the station the operator names (0 without prompting).
void custom_clear_counter(Cengine& e);

}  // namespace vorn

// What a job that went out left behind: the polylines (and their points) the transfers did not
// carry, by why, and the one line that tells the operator or an unattended run's output.
#pragma once

#include <string>

class Cengine;
struct JobRecord;

namespace vorn {

// Outside the work area, or on a page that was not sent. Pen 0 and the pens the operator holds
// back are never cut, so they are not missing.
struct LeftOut {
    int outside = 0, outside_points = 0, unsent = 0, unsent_points = 0;
    int lines() const { return outside + unsent; }
};

// Only network transfers keep the record: a send they did not carry (an empty record) is not
// judged and leaves nothing out.
LeftOut left_out(Cengine& e, const JobRecord& record);

// "sent in part, left out: ..." in the interface's language; empty when nothing was left out.
std::string left_out_line(const LeftOut& l);

}  // namespace vorn

// Cutting every line one way: the steps the "one direction" command and its catalogue code
// share.
#pragma once

class Cengine;

// Optionally the overlap clean-up, then the drawing broken at its pen-up corners and every
// path that starts lower, then every one that starts further left, turned round; the
// selection is left empty.
void cut_one_direction(Cengine& e, bool del_overlap);

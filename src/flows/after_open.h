// The switches of the after-open chain's steps, for whoever sets or clears them all at once.
#pragma once

#include <vector>

class Cengine;

// Every on/off switch a step of the chain runs under: the configuration's check boxes and the
// steps that commands remember. The list choices (rotation, industry, overlap, sort, pen
// offset, text centre) and the registration-mark mode are not among them.
std::vector<int*> after_open_switches(Cengine& e);

// The number of operations the chain would call with the settings as they are.
int after_open_steps(Cengine& e);

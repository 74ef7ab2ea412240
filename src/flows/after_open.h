// The switches of the after-open chain's steps, for whoever sets or clears them all at once.
#pragma once

#include <string>
#include <vector>

class Cengine;

// Every on/off switch a step of the chain runs under: the configuration's check boxes and the
// steps that commands remember. The list choices (rotation, industry, overlap, sort, pen
// offset, text centre) and the registration-mark mode are not among them.
std::vector<int*> after_open_switches(Cengine& e);

// The number of operations the chain would call with the settings as they are.
int after_open_steps(Cengine& e);

// One step of a chain as it ran: its name, its wall time and the part of that time spent in
// loops on several threads (the rest stayed on one), for the benchmarks' step tables.
struct AfterOpenStepTime {
    std::string name;
    double seconds = 0, pool_seconds = 0;
};

// While set, each chain that runs appends its steps' times here; null stops it.
void time_after_open_steps(std::vector<AfterOpenStepTime>* out);

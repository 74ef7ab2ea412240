// The timer-1 tick of continuous page-by-page cutting, which sends each page through the
// document; what it keeps in the view and its waits are machine/conti_cut.h.
#pragma once

#include "machine/conti_cut.h"

class Cengine;
class CvornDoc;

// One timer-1 tick while continuous cutting runs (e.m_conti_cutting).
void conti_cut_tick(Cengine& e, CvornDoc& doc, ContiView& v);

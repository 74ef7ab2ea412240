// The projector spool files rewritten after every finished edit when the projector option is
// on. The files themselves are written by the output writers, which build the path list.
#include "engine/engine.h"

// The path list and the spool format belong to the output writers; until they are in place
// nothing is written here.
int Cengine::write_spool_arr() { return 0; }

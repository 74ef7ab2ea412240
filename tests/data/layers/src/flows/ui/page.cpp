// A window of flows/ is of the top floor: it may include the document.
#include "commands/vorn_doc.h"

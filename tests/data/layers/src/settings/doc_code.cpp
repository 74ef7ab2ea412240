// Document code among the settings records: it belongs in commands/.
#include "flows/flow_table.h"
#include "commands/vorn_doc.h"

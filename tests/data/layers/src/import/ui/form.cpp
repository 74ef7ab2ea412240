// A lower folder's own ui/ may include its own ui/ headers, not those of another.
#include "import/ui/form.h"
#include <flows/ui/flow_page.h>

// The runner's search for printint's and println's forms over a capture at the default
// limit of a print that never ends (intops' first int, then its blanks without end):
// judged within a second or two of the run's end.  A timing, never judged.
#pragma once

#include "table.h"

namespace qel {

void measure_form_search(Table &table);

}  // namespace qel

// Dereference: hands back an address of live storage, to store through or load from.
#include "checks.h"
#include "export.h"

extern "C" QEL_EXPORT void *qel_deref(void *address) { return qelrt_check_address("qel_deref", address); }

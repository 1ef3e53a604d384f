// qelgen-run: runs the program that qelgen generated, read from the file named by its
// one argument, as the program compiled would run: linked with the harness and the
// three runtime libraries as the suite's programs are, with the program's literals in
// its read-only data, and every address the runtime hands out checked.
//
//   qelgen-run PROGRAM-FILE
//
// A program file that cannot be read ends the run with status 2; an address that
// breaks what the program relies on (qel_alloc's block aligned for its fields, an
// element's address for its size), with status 99; both with a line on standard error.
#include <cstdint>

#include "failure.h"
#include "interpreter.h"
#include "output_log.h"
#include "qelcmain.h"
#include "tree_reader.h"

extern "C" int32_t _qel_main(void) {
    if (qel_argc != 2) qelgen_run::fail(qelgen_run::usage_status, "usage: qelgen-run PROGRAM-FILE");
    qelgen_run::Program program = qelgen_run::read_program(qel_argv[1]);
    qelgen_run::open_output_log();
    int32_t result = qelgen_run::run_program(program);
    qelgen_run::release_program();
    return result;
}

/* The entry harness shared by every program: what it defines and what it calls. */
#ifndef QELCMAIN_H
#define QELCMAIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The command line, stored before anything else runs; no program reads them. */
extern int qel_argc;
extern char **qel_argv;

/* Supplied by each program; called once per run. */
int32_t _qel_main(void);

#ifdef __cplusplus
}
#endif

#endif

/* Makes argv[1] records of 16 bytes in the runtime's storage and prints the resident
   memory they added, in bytes per record ("%.2f"), read from /proc/self/statm before
   and after. */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "qelrt.h"

static long resident_pages(void) {
    long size = 0, resident = -1;
    FILE *statm = fopen("/proc/self/statm", "r");
    if (statm == NULL || fscanf(statm, "%ld %ld", &size, &resident) != 2) exit(1);
    fclose(statm);
    return resident;
}

int main(int argc, char **argv) {
    long records = argc > 1 ? atol(argv[1]) : 0;
    if (records <= 0) return 1;
    qel_runtime_init();
    long before = resident_pages();
    for (long made = 0; made < records; ++made) qel_alloc(16);
    long added = resident_pages() - before;
    printf("%.2f\n", (double)added * (double)sysconf(_SC_PAGESIZE) / (double)records);
    qel_runtime_cleanup();
    return 0;
}

/* The floor of start-up for a dynamically linked program here: print one int.  Built
   with FLOOR_LIBRARIES at 1, 2 or 3, it also calls the one function of as many shared
   libraries, needed after the C library as the suite's programs need theirs: the
   loader's own limit for a program that links that many libraries. */
#include <stdio.h>

#ifndef FLOOR_LIBRARIES
#define FLOOR_LIBRARIES 0
#endif

int floor_part_1(void);
int floor_part_2(void);
int floor_part_3(void);

int main(void) {
    int value = 0;
#if FLOOR_LIBRARIES >= 1
    value += floor_part_1();
#endif
#if FLOOR_LIBRARIES >= 2
    value += floor_part_2();
#endif
#if FLOOR_LIBRARIES >= 3
    value += floor_part_3();
#endif
    printf("%d\n", value);
    return 0;
}

/* The floor of start-up for a dynamically linked program here: print one int. */
#include <stdio.h>

int main(void) {
    printf("%d\n", 0);
    return 0;
}

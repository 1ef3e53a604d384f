/* The one function of one of the floor's libraries (FLOOR_PART names it). */
int FLOOR_PART(void) { return 0; }

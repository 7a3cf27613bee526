/* A library without any of the cipher entries. */
int NotACipherEntry(void) { return 1; }

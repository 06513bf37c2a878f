/* A stand-in library for the loader tests: two entries bound by name. */
int standin_add(int a, int b) { return a + b; }
const char* standin_name(void) { return "standin"; }

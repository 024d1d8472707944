// tamsel-starter: shows or hides the running launcher, or starts it.
//
//   tamsel-starter [options | -options | /options | settings | -settings | /settings]
//
// With an options argument the running launcher opens its options instead. Only the first
// argument counts; the exit code is always 0.

#include "starter/starter.h"

int main(int argc, char **argv) { return StarterMain(argc, argv); }

/*
 * Defines api_open for the header's api_ready: "x" is not null, so main returns 1.
 */
#include "api.h"

int api_open(const char *name) {
  return name != 0;
}

int main(void) {
  return api_ready();
}

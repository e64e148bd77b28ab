#include "nope.h"
#include "real.h"
#include <nope.h>
#include "nope.h"

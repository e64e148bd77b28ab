#include "defs.h"
#include "other.h"
#include "late.h"

#include "d.h"
#include "e.h"
#include "g.h"

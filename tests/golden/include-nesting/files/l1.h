#include "l2.h"

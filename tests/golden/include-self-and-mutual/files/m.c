#include "self.h"
#include "a.h"
#include "b.h"
#include "self.h"

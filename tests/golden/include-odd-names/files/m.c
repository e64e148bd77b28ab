#define HEADER "q.h"
#include HEADER
#include ""
#include "r.h
#include <q.h"
#include "a.h>
#include <a.h

#include "q.h" tail_q(1)

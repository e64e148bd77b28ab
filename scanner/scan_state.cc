#include "scanner/scan_state.h"

namespace vorn {

ScanState::ScanState()
    // ORDER: the indices of these names are the kType* values of symbols/builtin_types.h.
    : type_table{"unknown", "int",    "char",    "long", "enum",     "float",  "double", "FILE",  "define",  "struct",
                 "typedef", "void",   "unsigned", "extern", "short", "union",  "class",  "include", "pragma", "error"} {}

}  // namespace vorn

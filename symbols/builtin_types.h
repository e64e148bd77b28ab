// The type table's first entries: the indices the scanner's rules and the
// symbol store name. The table itself is the scanner's (ScanState).
#pragma once

namespace vorn {

enum BuiltinType {
  kTypeUnknown = 0,
  kTypeInt = 1,
  kTypeChar = 2,
  kTypeDefine = 8,
  kTypeStruct = 9,
  kTypeTypedef = 10,
  kTypeClass = 16,
  kTypeInclude = 17,
  kTypePragma = 18,
  kTypeError = 19,
  kBuiltinTypes = 20,
};

}  // namespace vorn

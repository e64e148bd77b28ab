// How the scanner reads C: set once by the driver, before the first file.
#pragma once

namespace vorn {

struct ScanSettings {
  // Comments, literals, definitions, conditionals and headers as today's C
  // has them (--modern); off, the scanner keeps its classic rules.
  bool modern = false;
};

}  // namespace vorn

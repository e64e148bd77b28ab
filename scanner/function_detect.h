// Function and declaration detection.
#pragma once

namespace vorn {

struct Scanner;
struct FileScan;

// Decides what the name in ident_buf is, from the text after it, and records
// it. The cursor stands on the character that ends the name.
void detect_function(Scanner& ctx, FileScan& fs);

}  // namespace vorn

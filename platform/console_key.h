// One key from the console without waiting for Enter.
#pragma once

namespace vorn {

// Reads one key from standard input: in raw mode (no line editing, no echo)
// when it is a terminal, the terminal being restored before this returns and
// on a signal that ends the program; otherwise one byte. Returns the byte,
// or -1 at the end of the input.
int read_console_key();

}  // namespace vorn

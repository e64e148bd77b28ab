/* Nothing to cross-reference in this module. */


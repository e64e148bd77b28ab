#!/usr/bin/env bash
# The manual page formats without a warning. Skipped (77) without man.
set -u
page=$1
command -v man >/dev/null || { echo "man is not installed"; exit 77; }
command -v nroff >/dev/null || command -v groff >/dev/null || { echo "groff is not installed"; exit 77; }
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
status=$?
if [ $status -ne 0 ] || [ -n "$warnings" ]; then
  echo "man --warnings -l $page: status $status"
  printf '%s\n' "$warnings"
  exit 1
fi
# Every section the page promises is there.
text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
fail=0
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "FILE SPECIFICATIONS" "WORD FILES" REPORT \
               LEARNING "EXIT STATUS" EXAMPLES FILES; do
  grep -qx "$section" <<<"$text" || { echo "missing section: $section"; fail=1; }
done
# And every option the program reads.
for letter in x t s w l i n f p m o; do
  grep -Eq "^ +-$letter( |$)" <<<"$text" || { echo "option -$letter is not described"; fail=1; }
done
exit $fail

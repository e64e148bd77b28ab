#!/usr/bin/env bash
# Every long option that --help lists is described in the manual page and
# in README. Skipped (77) without man.
set -u
vorn=$1 page=$2 readme=$3
command -v man >/dev/null || { echo "man is not installed"; exit 77; }
options=$("$vorn" --help | grep -Eo '^ +--[a-z-]+' | tr -d ' ')
[ -n "$options" ] || { echo "--help lists no long option"; exit 1; }
text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
fail=0
for o in $options; do
  grep -Eq "^ +$o( |$)" <<<"$text" || { echo "$o is not described in the manual page"; fail=1; }
  grep -Fq -- "\`$o" "$readme" || { echo "$o is not in README"; fail=1; }
done
exit $fail

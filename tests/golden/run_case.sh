#!/usr/bin/env bash
# Runs one golden case through the real program.
#
# A case folder holds:
#   args             the arguments, one per line (an empty file: none)
#   fixture          optional: the name of a folder under fixtures/ whose
#                    files are copied in first, for inputs that several cases
#                    share (files/ is copied over them)
#   files/           the input files; the program runs in a fresh copy of it
#   stdin            optional standard input (default: empty)
#   setup            optional shell lines run in the copy before the program
#   filter           optional shell lines the masked standard output goes
#                    through before it is kept or compared: a summary of an
#                    output too long to keep whole (e.g. uniq -c)
#   expected.stdout  the standard output, the date of "Printed on:" masked
#   expected.stderr  optional (default: empty)
#   expected.status  optional (default: 0)
# Without files/res_word.txt (and without a file files/.no_res_word) the
# shared common/res_word.txt is copied in.
# UPDATE_GOLDEN=1 writes what the program printed into the case instead.
set -u
vorn=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
case_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/run"
if [ -f "$case_dir/fixture" ]; then
  fixture="$(dirname "$case_dir")/fixtures/$(cat "$case_dir/fixture")"
  [ -d "$fixture" ] || { echo "no fixture $fixture"; exit 2; }
  cp -a "$fixture/." "$work/run/"
fi
if [ -d "$case_dir/files" ]; then cp -a "$case_dir/files/." "$work/run/"; fi
if [ ! -e "$work/run/res_word.txt" ] && [ ! -e "$work/run/.no_res_word" ]; then
  cp "$(dirname "$case_dir")/common/res_word.txt" "$work/run/"
fi
rm -f "$work/run/.no_res_word"
cd "$work/run" || exit 2
if [ -f "$case_dir/setup" ]; then bash "$case_dir/setup" || { echo "setup failed"; exit 2; }; fi
args=()
if [ -s "$case_dir/args" ]; then mapfile -t args < "$case_dir/args"; fi
input=/dev/null
[ -f "$case_dir/stdin" ] && input="$case_dir/stdin"
"$vorn" "${args[@]}" < "$input" > "$work/stdout" 2> "$work/stderr"
echo $? > "$work/status"
sed -E 's/^( *Printed on: ).*$/\1<date>/' "$work/stdout" > "$work/stdout.masked"
if [ -f "$case_dir/filter" ]; then
  bash "$case_dir/filter" < "$work/stdout.masked" > "$work/stdout.filtered" || { echo "filter failed"; exit 2; }
  mv "$work/stdout.filtered" "$work/stdout.masked"
fi

if [ "${UPDATE_GOLDEN:-}" = 1 ]; then
  cp "$work/stdout.masked" "$case_dir/expected.stdout"
  if [ -s "$work/stderr" ]; then cp "$work/stderr" "$case_dir/expected.stderr"; else rm -f "$case_dir/expected.stderr"; fi
  if [ "$(cat "$work/status")" != 0 ]; then cp "$work/status" "$case_dir/expected.status"; else rm -f "$case_dir/expected.status"; fi
  exit 0
fi

fail=0
check() {  # expected-file actual-file what
  if ! cmp -s "$1" "$2"; then
    echo "--- $3 differs (expected vs actual):"
    diff -a "$1" "$2" | head -n 40 | cat -A
    fail=1
  fi
}
check "$case_dir/expected.stdout" "$work/stdout.masked" stdout
if [ -f "$case_dir/expected.stderr" ]; then check "$case_dir/expected.stderr" "$work/stderr" stderr;
else check /dev/null "$work/stderr" stderr; fi
if [ -f "$case_dir/expected.status" ]; then echo "$(cat "$case_dir/expected.status")" > "$work/want_status";
else echo 0 > "$work/want_status"; fi
check "$work/want_status" "$work/status" "exit status"
exit $fail

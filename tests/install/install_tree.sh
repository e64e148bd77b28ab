#!/usr/bin/env bash
# cmake --install into a fresh prefix, then run the installed program the way
# its manual page tells a user to: from a folder holding a copy of the
# installed res_word.txt.
set -u
cmake=$1 build=$2 source=$3 bindir=$4 datadir=$5 mandir=$6
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail=0
problem() { echo "$*"; fail=1; }

"$cmake" --install "$build" --prefix "$prefix/usr" > "$prefix/install.log" 2>&1 ||
  { cat "$prefix/install.log"; exit 1; }
root=$prefix/usr

[ -x "$root/$bindir/vorn" ] || problem "no $bindir/vorn"
cmp -s "$root/$mandir/man1/vorn.1" "$source/docs/vorn.1" || problem "$mandir/man1/vorn.1 missing or not docs/vorn.1"
for words in res_word.txt win_res.txt; do
  cmp -s "$root/$datadir/vorn/$words" "$source/examples/$words" ||
    problem "$datadir/vorn/$words missing or not examples/$words"
done
[ $fail -eq 0 ] || exit 1

mkdir "$prefix/project"
cd "$prefix/project" || exit 1
cp "$root/$datadir/vorn/res_word.txt" .
cat > count.c <<'SRC'
#include <stdio.h>

int lines_seen;

int count_lines(FILE *in)
{
    int c;
    while ((c = getc(in)) != EOF)
        if (c == '\n')
            lines_seen++;
    return lines_seen;
}

int main(void)
{
    printf("%d\n", count_lines(stdin));
    return 0;
}
SRC
"$root/$bindir/vorn" count.c > report.txt 2> errors.txt < /dev/null
status=$?
[ $status -eq 0 ] || problem "exit status $status"
[ -s errors.txt ] && problem "standard error: $(cat errors.txt)"
for title in "S O U R C E  F I L E  S U M M A R Y" "G L O B A L  V A R I A B L E S / C O N S T A N T S" \
             "F U N C T I O N  S U M M A R Y" "F U N C T I O N S" " Module     :  Function tree"; do
  grep -qxE " *$title" report.txt || problem "report lacks the section: $title"
done
grep -qx "Module 1: count.c" report.txt || problem "count.c was not read"
grep -qF "lines_seen [int]" report.txt || problem "global lines_seen not listed"
grep -qE "count_lines\(\)  \[int\]" report.txt || problem "count_lines not in the function summary"
grep -qx "count.c     :main" report.txt || problem "call tree not rooted at main"
# The installed words are in force: library names and keywords stay out.
grep -qE "printf|getc|return" report.txt && problem "reserved words in the report"
[ $(grep -c $'^\f$' report.txt) -eq 5 ] || problem "expected 5 form-feed lines"
[ $fail -eq 0 ] || { echo "--- report:"; cat report.txt; }
exit $fail

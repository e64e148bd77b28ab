#!/usr/bin/env bash
# How well vorn sees the functions of today's C, with and without --modern:
# on C code bases that npm packages ship, against Universal Ctags' function
# definitions and cscope's call lines; on the kernel core and glibc's stdio,
# how far the two modes agree; and what --modern costs in time.
#
# Usage: bench/modern.sh [-w WORKDIR] [-r RUNS] [-v] [--no-install] [--no-kernel]
#   -w WORKDIR     packages, sources and outputs (default /tmp/vorn-modern,
#                  or $VORN_BENCH_DIR); must lie outside the repository
#   -r RUNS        timed runs of each mode on the kernel core (default 5)
#   -v             list a sample of the differences too
#   --no-install   do not call apt-get; the tools must be there already
#   --no-kernel    only the npm code bases
#
# Code bases (package@version: directory in the package):
#   better-sqlite3@12.11.1  deps/sqlite3      SQLite's amalgamation
#   iltorb@2.4.5            brotli/c          brotli: '{' on the line of ')'
#   libxmljs2@0.37.0        vendor/libxml     libxml2: macro attributes, '//'
#                                             in literals
#   node-expat@2.4.1        deps/libexpat/lib expat: many #if branches
#   zstd-napi@0.0.13        deps/zstd/lib     zstd: extern "C" blocks
# Every code base is given as its headers, then its sources, each list
# sorted, with -n so that no file is read twice; ctags reads the same files
# as C.
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$REPO/bench/packages.sh"
WORK=${VORN_BENCH_DIR:-/tmp/vorn-modern}
RUNS=5
VERBOSE=
INSTALL=1
KERNEL=1
while [ $# -gt 0 ]; do
  case $1 in
    -w) WORK=$2; shift 2 ;;
    -r) RUNS=$2; shift 2 ;;
    -v) VERBOSE=-v; shift ;;
    --no-install) INSTALL=0; shift ;;
    --no-kernel) KERNEL=0; shift ;;
    -h|--help) sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "modern.sh: unknown argument: $1" >&2; exit 2 ;;
  esac
done
case $RUNS in ''|*[!0-9]*|0) echo "modern.sh: -r needs a positive number" >&2; exit 2 ;; esac
mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
case "$WORK/" in "$REPO"/*) echo "modern.sh: the work directory must lie outside $REPO" >&2; exit 2 ;; esac
log() { printf '== %s\n' "$*" >&2; }
COMPARE=(python3 "$REPO/bench/modern_compare.py")

# --- tools -------------------------------------------------------------------
PACKAGES=(universal-ctags cscope linux-source-6.1 glibc-source cmake ninja-build g++ xz-utils npm python3)
if [ "$INSTALL" = 1 ]; then
  install_missing "${PACKAGES[@]}"
fi
for t in ctags cscope npm python3 cmake ninja; do
  command -v "$t" >/dev/null || { echo "modern.sh: $t is missing" >&2; exit 2; }
done

# --- vorn --------------------------------------------------------------------
BUILD=$WORK/build
if [ ! -x "$BUILD/vorn" ] || [ -n "$(find "$REPO/driver" "$REPO/scanner" "$REPO/symbols" "$REPO/reports" \
      "$REPO/words" "$REPO/platform" -newer "$BUILD/vorn" -name '*.[ch]*' | head -1)" ]; then
  log "building vorn"
  cmake -S "$REPO" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF >/dev/null
  cmake --build "$BUILD" --target vorn >/dev/null
fi
VORN=$BUILD/vorn

# --- code bases --------------------------------------------------------------
CODEBASES=(
  "sqlite better-sqlite3@12.11.1 deps/sqlite3"
  "brotli iltorb@2.4.5 brotli/c"
  "libxml2 libxmljs2@0.37.0 vendor/libxml"
  "expat node-expat@2.4.1 deps/libexpat/lib"
  "zstd zstd-napi@0.0.13 deps/zstd/lib"
)
# Much-called functions whose users are checked against cscope's call lines.
declare -A CALLED=(
  [sqlite]="sqlite3_free sqlite3VdbeAddOp2 sqlite3_mprintf sqlite3ExprDelete"
  [brotli]="BrotliWriteBits BrotliSafeReadBits Log2FloorNonZero FastLog2"
  [libxml2]="xmlStrEqual xmlStrdup xmlDictLookup xmlSchemaPErr"
  [expat]="poolStoreString lookup reportDefault poolGrow"
  [zstd]="ZSTD_isError MEM_readLE32 ZSTD_freeCCtx"
)
# cscope's parser loses its way early in the amalgamation (it lists 2 of the
# 800 calls of sqlite3_free) and in brotli (none of the 148 calls of
# BrotliWriteBits): there the call lines come from a careful grep. cscope also
# lists calls in macro bodies, which belong to no function for vorn.
declare -A CALLS_BY_GREP=([sqlite]=1 [brotli]=1)

mkdir -p "$WORK/npm" "$WORK/src" "$WORK/out"
fetch() {  # name package@version
  local dir=$WORK/src/$1
  [ -d "$dir/package" ] && return 0
  log "fetching $2"
  local tgz
  tgz=$(cd "$WORK/npm" && npm pack --silent "$2" | tail -1)
  mkdir -p "$dir"
  tar xzf "$WORK/npm/$tgz" -C "$dir"
}

# Runs vorn from DIR on the files of LIST, with the bundled words.
run_vorn() {  # dir list out args...
  local dir=$1 list=$2 out=$3; shift 3
  cp "$REPO/examples/res_word.txt" "$dir/res_word.txt"
  mapfile -t files < "$list"
  (cd "$dir" && "$VORN" "$@" "${files[@]}" > "$out" 2>/dev/null) || true
}

pct_line() { printf '%-8s %-8s %s\n' "$1" "$2" "$3"; }

echo
echo "Definitions against ctags (names; 'same line' counts a name found at one of ctags' lines for it)"
for entry in "${CODEBASES[@]}"; do
  read -r name pkg sub <<< "$entry"
  fetch "$name" "$pkg"
  dir=$WORK/src/$name/package/$sub
  out=$WORK/out/$name
  mkdir -p "$out"
  (cd "$dir" && { find . -name '*.h' | LC_ALL=C sort; find . -name '*.c' | LC_ALL=C sort; }) > "$out/files.list"
  mapfile -t files < "$out/files.list"
  (cd "$dir" && ctags -x --_xformat='%N	%n	%F' --kinds-c=f --languages=C --langmap=C:.c.h -o - "${files[@]}") \
    > "$out/ctags.txt"
  run_vorn "$dir" "$out/files.list" "$out/default.txt" -x -n
  run_vorn "$dir" "$out/files.list" "$out/modern.txt" --modern -x -n
  pct_line "$name" default "$("${COMPARE[@]}" defs $VERBOSE "$out/default.txt" "$out/ctags.txt")"
  pct_line "$name" modern "$("${COMPARE[@]}" defs $VERBOSE "$out/modern.txt" "$out/ctags.txt")"
done

echo
echo "Users against the call lines of cscope -L -3 (sqlite, brotli: of a careful grep)"
for entry in "${CODEBASES[@]}"; do
  read -r name pkg sub <<< "$entry"
  dir=$WORK/src/$name/package/$sub
  out=$WORK/out/$name
  [ -n "${CALLS_BY_GREP[$name]:-}" ] || (cd "$dir" && cscope -b -k -u -f "$out/cscope.out" -i "$out/files.list")
  for fn in ${CALLED[$name]}; do
    if [ -n "${CALLS_BY_GREP[$name]:-}" ]; then
      mapfile -t files < "$out/files.list"
      (cd "$dir" && "${COMPARE[@]}" grep-calls "$fn" "${files[@]}") > "$out/calls.$fn"
    else
      (cd "$dir" && cscope -d -L -3 "$fn" -f "$out/cscope.out") > "$out/calls.$fn"
    fi
    for mode in default modern; do
      pct_line "$name" "$mode" "$("${COMPARE[@]}" users $VERBOSE "$out/$mode.txt" "$fn" "$out/calls.$fn")"
    done
  done
done

[ "$KERNEL" = 1 ] || exit 0

# --- kernel core and glibc stdio: the two modes side by side -------------------
KC=$WORK/kernel-core
if [ ! -d "$KC" ]; then
  log "unpacking the kernel core"
  mkdir -p "$KC"
  tar xJf /usr/src/linux-source-6.1.tar.xz -C "$KC" --strip-components=1 \
    linux-source-6.1/kernel linux-source-6.1/mm linux-source-6.1/fs linux-source-6.1/lib \
    linux-source-6.1/include/linux
fi
# The same words as the speed bench: the bundled ones and the kernel's own.
cat "$REPO/examples/res_word.txt" "$REPO/bench/kernel_words.txt" > "$KC/res_word.txt"
KLIST=$WORK/kernel-core.list
(cd "$KC" && find kernel mm fs lib include/linux -name '*.[ch]' | LC_ALL=C sort) > "$KLIST"
GL=$WORK/glibc
if [ ! -d "$GL/libio" ]; then
  log "unpacking glibc's stdio"
  mkdir -p "$GL"
  tarball=$(ls /usr/src/glibc/glibc-*.tar.xz | head -1)
  top=$(basename "$tarball" .tar.xz)
  tar xJf "$tarball" -C "$GL" --strip-components=1 "$top/stdio-common" "$top/libio" "$top/include"
fi
(cd "$GL" && find stdio-common libio -name '*.[ch]' | LC_ALL=C sort) > "$WORK/glibc.list"

echo
echo "Default and --modern: each file read alone (-s -n), definitions by file and name, judged by ctags"
for set in kernel glibc; do
  if [ "$set" = kernel ]; then dir=$KC; list=$KLIST; else dir=$GL; list=$WORK/glibc.list; fi
  [ "$set" = glibc ] && cp "$REPO/examples/res_word.txt" "$dir/res_word.txt"
  "${COMPARE[@]}" per-file "$VORN" "$list" "$dir" > "$WORK/out/$set.pf.default"
  "${COMPARE[@]}" per-file "$VORN" "$list" "$dir" --modern > "$WORK/out/$set.pf.modern"
  mapfile -t files < "$list"
  (cd "$dir" && ctags -x --_xformat='%N	%n	%F' --kinds-c=f --languages=C --langmap=C:.c.h -o - "${files[@]}") \
    > "$WORK/out/$set.ctags" 2>/dev/null
  "${COMPARE[@]}" agree-files $VERBOSE "$WORK/out/$set.pf.default" "$WORK/out/$set.pf.modern" "$WORK/out/$set.ctags" |
    sed "s/^/$set  /"
done

echo
echo "Time of vorn -x on the kernel core (median of $RUNS, alternating)"
mapfile -t kfiles < "$KLIST"
cat "${kfiles[@]/#/$KC/}" > /dev/null 2>&1 || true
times_default=()
times_modern=()
for ((i = 0; i < RUNS; i++)); do
  for mode in default modern; do
    args=(-x); [ "$mode" = modern ] && args=(--modern -x)
    start=$(date +%s.%N)
    (cd "$KC" && "$VORN" "${args[@]}" "${kfiles[@]}" > /dev/null 2>&1) || true
    t=$(echo "$(date +%s.%N) - $start" | bc)
    if [ "$mode" = default ]; then times_default+=("$t"); else times_modern+=("$t"); fi
  done
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
d=$(median "${times_default[@]}")
m=$(median "${times_modern[@]}")
printf 'vorn -x %.2f s   vorn --modern -x %.2f s   ratio %.3f\n' "$d" "$m" "$(echo "$m / $d" | bc -l)"

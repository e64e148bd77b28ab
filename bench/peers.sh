#!/usr/bin/env bash
# Times vorn side by side with the indexers people would otherwise use, on
# real C trees: the core of the Linux kernel (kernel/, mm/, fs/, lib/,
# include/linux/), glibc's stdio (stdio-common/, libio/), kernel/sched/ and
# the whole of linux-source-6.1. Every tool reads the same file list: vorn
# with --files-from, ctags -L, cscope -i, gtags -f. On the kernel core vorn
# also runs on one thread and on two (VORN_THREADS=1, =2: a laptop or a
# small CI machine), beside the default.
#
# Usage: bench/peers.sh [-w WORKDIR] [-r RUNS] [--no-install] [--no-scale]
#                       [--no-whole] [--whole-runs N] [--cflow-tree] [--no-htags]
#                       [--profile]
#   -w WORKDIR     sources, lists, build and outputs (default /tmp/vorn-bench,
#                  or $VORN_BENCH_DIR); must lie outside the repository
#   -r RUNS        runs of every command, alternating (default 5, at least 5
#                  for numbers worth quoting)
#   --no-whole     skip the whole kernel tree (55 414 files, 1.2 GB unpacked,
#                  about a minute a round for the four tools)
#   --whole-runs N runs of every command on the whole tree (default 3)
#   --no-install   do not call apt-get; the tools must be there already
#   --no-scale     skip the 1x/2x/4x/8x growth runs
#   --cflow-tree   also time cflow's call tree on the kernel core (over two
#                  minutes a run)
#   --no-htags     skip gtags + htags --suggest, the hypertext that vorn --html
#                  is set against, on the kernel core (about 45 s a run)
#   --profile      afterwards, profile `vorn -x` on the kernel core with perf
#                  (software clock), or callgrind on kernel/sched when perf
#                  cannot sample here
#
# Debian only: installs linux-source-6.1, glibc-source, cscope,
# universal-ctags, global, cflow and the build tools with apt-get.
# Every command runs with a warm page cache (the files are read twice first);
# the table shows the median of the runs. Results: WORKDIR/results.txt.
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$REPO/bench/packages.sh"
WORK=${VORN_BENCH_DIR:-/tmp/vorn-bench}
RUNS=5
INSTALL=1
SCALE=1
WHOLE=1
WHOLE_RUNS=3
CFLOW_TREE=0
HTAGS=1
PROFILE=0

while [ $# -gt 0 ]; do
  case $1 in
    -w) WORK=$2; shift 2 ;;
    -r) RUNS=$2; shift 2 ;;
    --no-install) INSTALL=0; shift ;;
    --no-scale) SCALE=0; shift ;;
    --no-whole) WHOLE=0; shift ;;
    --whole-runs) WHOLE_RUNS=$2; shift 2 ;;
    --cflow-tree) CFLOW_TREE=1; shift ;;
    --no-htags) HTAGS=0; shift ;;
    --profile) PROFILE=1; shift ;;
    -h|--help) sed -n '2,30p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "peers.sh: unknown argument: $1" >&2; exit 2 ;;
  esac
done
case $RUNS in ''|*[!0-9]*|0) echo "peers.sh: -r needs a positive number" >&2; exit 2 ;; esac
case $WHOLE_RUNS in ''|*[!0-9]*|0) echo "peers.sh: --whole-runs needs a positive number" >&2; exit 2 ;; esac

mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
case "$WORK/" in "$REPO"/*) echo "peers.sh: the work directory must lie outside $REPO" >&2; exit 2 ;; esac

log() { printf '== %s\n' "$*" >&2; }

# --- tools -------------------------------------------------------------------
PACKAGES=(linux-source-6.1 glibc-source cscope universal-ctags global cflow
          cmake ninja-build g++ xz-utils)
[ "$PROFILE" = 1 ] && PACKAGES+=(linux-perf valgrind)
if [ "$INSTALL" = 1 ]; then
  if [ ! -f /etc/debian_version ]; then
    echo "peers.sh: installing needs Debian's apt-get; use --no-install with the tools in place" >&2
    exit 2
  fi
  install_missing "${PACKAGES[@]}"
fi
for t in cscope ctags gtags cflow cmake ninja c++; do
  command -v "$t" >/dev/null || { echo "peers.sh: $t is missing" >&2; exit 2; }
done

# --- sources -----------------------------------------------------------------
SRC=$WORK/src
mkdir -p "$SRC" "$WORK/lists" "$WORK/out"
LINUX=$SRC/linux-source-6.1
if [ ! -e "$LINUX/.unpacked" ]; then
  log "unpacking the kernel sources"
  rm -rf "$LINUX"
  tar -C "$SRC" -xf /usr/src/linux-source-6.1.tar.xz \
    linux-source-6.1/kernel linux-source-6.1/mm linux-source-6.1/fs \
    linux-source-6.1/lib linux-source-6.1/include/linux
  touch "$LINUX/.unpacked"
fi
GLIBC_TAR=$(ls /usr/src/glibc/glibc-*.tar.xz | head -n 1)
GLIBC_NAME=$(basename "$GLIBC_TAR" .tar.xz)
GLIBC=$SRC/$GLIBC_NAME
if [ ! -e "$GLIBC/.unpacked" ]; then
  log "unpacking $GLIBC_NAME"
  rm -rf "$GLIBC"
  tar -C "$SRC" -xf "$GLIBC_TAR" "$GLIBC_NAME/stdio-common" "$GLIBC_NAME/libio" "$GLIBC_NAME/include"
  touch "$GLIBC/.unpacked"
fi

# The whole tree goes apart from the parts above, so that a run without it
# unpacks only those.
LINUX_ALL=$SRC/whole/linux-source-6.1
if [ "$WHOLE" = 1 ] && [ ! -e "$LINUX_ALL/.unpacked" ]; then
  log "unpacking the whole kernel tree"
  rm -rf "$LINUX_ALL"
  mkdir -p "$SRC/whole"
  tar -C "$SRC/whole" -xf /usr/src/linux-source-6.1.tar.xz linux-source-6.1
  touch "$LINUX_ALL/.unpacked"
fi

# File lists, relative to the tree root, in byte order.
c_files() { find "$@" -type f \( -name '*.c' -o -name '*.h' \) | LC_ALL=C sort; }
(cd "$LINUX" && c_files kernel mm fs lib include/linux) > "$WORK/lists/kernel-core.list"
(cd "$LINUX" && c_files kernel/sched) > "$WORK/lists/sched.list"
(cd "$GLIBC" && c_files stdio-common libio) > "$WORK/lists/glibc-stdio.list"
if [ "$WHOLE" = 1 ]; then (cd "$LINUX_ALL" && c_files .) | sed 's|^\./||' > "$WORK/lists/whole.list"; fi

# The bundled words plus the kernel's own attributes, types and macros.
cat "$REPO/examples/res_word.txt" "$REPO/bench/kernel_words.txt" > "$WORK/res_word.txt"
cp "$WORK/res_word.txt" "$LINUX/res_word.txt"
cp "$WORK/res_word.txt" "$GLIBC/res_word.txt"

# Copies for the growth runs: numbered links to the tree, so every file has
# a distinct name.
SCALE_DIR=$WORK/scale
mkdir -p "$SCALE_DIR"
cp "$WORK/res_word.txt" "$SCALE_DIR/res_word.txt"
for k in 1 2 3 4 5 6 7 8; do ln -sfn "$LINUX" "$SCALE_DIR/$k"; done
for n in 1 2 4 8; do
  for k in $(seq 1 "$n"); do sed "s|^|$k/|" "$WORK/lists/kernel-core.list"; done > "$WORK/lists/kernel-core-x$n.list"
done

# --- vorn ----------------------------------------------------------------------
log "building vorn (Release)"
cmake -S "$REPO" -B "$WORK/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF >/dev/null
cmake --build "$WORK/build" --target vorn >/dev/null
VORN=$WORK/build/vorn

# --- measuring -----------------------------------------------------------------
RAW=$WORK/raw.txt
MEASURE=$WORK/build/measure
c++ -O2 -std=c++17 -o "$MEASURE" "$REPO/bench/measure.cc"
: > "$RAW"
declare -A SET_DIR SET_LIST SET_BYTES SET_LINES SET_FILES

SET_DIR[kernel-core]=$LINUX;  SET_LIST[kernel-core]=$WORK/lists/kernel-core.list
SET_DIR[glibc-stdio]=$GLIBC;  SET_LIST[glibc-stdio]=$WORK/lists/glibc-stdio.list
SET_DIR[sched]=$LINUX;        SET_LIST[sched]=$WORK/lists/sched.list
for n in 1 2 4 8; do SET_DIR[x$n]=$SCALE_DIR; SET_LIST[x$n]=$WORK/lists/kernel-core-x$n.list; done
if [ "$WHOLE" = 1 ]; then SET_DIR[whole]=$LINUX_ALL; SET_LIST[whole]=$WORK/lists/whole.list; fi
for set in "${!SET_DIR[@]}"; do
  SET_FILES[$set]=$(wc -l < "${SET_LIST[$set]}")
  read -r SET_LINES[$set] SET_BYTES[$set] < <(cd "${SET_DIR[$set]}" && xargs -a "${SET_LIST[$set]}" cat | wc -lc)
done

# run_one GROUP NAME SET OUTPUT COMMAND...: one timed run in the set's tree
# root; OUTPUT is the file or directory the command writes, removed before.
run_one() {
  local group=$1 name=$2 set=$3 output=$4
  shift 4
  rm -rf "$output"
  case $name in gtags|htags) mkdir -p "$output" ;; esac
  local tf=$WORK/out/time.txt size
  (cd "${SET_DIR[$set]}" && "$MEASURE" "$tf" "$WORK/out/$group.$name.stdout" "$WORK/out/$group.$name.stderr" "$@")
  size=$({ du -sb "$output" "$WORK/out/$group.$name.stdout" 2>/dev/null || true; } | awk '{ s += $1 } END { print s + 0 }')
  # wall user sys peak-KiB status output-bytes input-bytes
  echo "$group $name $(cat "$tf") $size ${SET_BYTES[$set]}" >> "$RAW"
}

warm() { local i; for i in 1 2; do (cd "${SET_DIR[$1]}" && xargs -a "${SET_LIST[$1]}" cat > /dev/null); done; }

# time_set SET TOOL...: RUNS rounds (WHOLE_RUNS on the whole tree), each
# tool once per round, in turn.
time_set() {
  local set=$1 r tool rounds=$RUNS
  shift
  [ "$set" = whole ] && rounds=$WHOLE_RUNS
  local -a files
  mapfile -t files < "${SET_LIST[$set]}"
  warm "$set"
  for r in $(seq 1 "$rounds"); do
    log "$set: round $r of $rounds"
    for tool in "$@"; do
      local out=$WORK/out/$set.$tool.out list=${SET_LIST[$set]}
      case $tool in
        cat)        run_one "$set" "$tool" "$set" "$out" cat "${files[@]}" ;;
        vorn-x)     run_one "$set" "$tool" "$set" "$out" "$VORN" -x --words "$WORK/res_word.txt" --files-from "$list" ;;
        vorn-x-t[0-9]*)
                    run_one "$set" "$tool" "$set" "$out" env VORN_THREADS="${tool#vorn-x-t}" "$VORN" -x \
                      --words "$WORK/res_word.txt" --files-from "$list" ;;
        vorn)       run_one "$set" "$tool" "$set" "$out" "$VORN" --words "$WORK/res_word.txt" --files-from "$list" ;;
        vorn-html)  run_one "$set" "$tool" "$set" "$out" "$VORN" --html "$out" --words "$WORK/res_word.txt" --files-from "$list" ;;
        # The database, then the hypertext made from it (into OUT/HTML).
        htags)      run_one "$set" "$tool" "$set" "$out" bash -c 'gtags -f "$1" "$2" && htags --suggest -d "$2" "$2"' htags "$list" "$out" ;;
        gtags)      run_one "$set" "$tool" "$set" "$out" gtags -f "$list" "$out" ;;
        cscope)     run_one "$set" "$tool" "$set" "$out" cscope -b -k -u -f "$out" -i "$list" ;;
        ctags)      run_one "$set" "$tool" "$set" "$out" ctags -x -L "$list" ;;
        cflow-x)    run_one "$set" "$tool" "$set" "$out" cflow --no-preprocess -x "${files[@]}" ;;
        cflow-tree) run_one "$set" "$tool" "$set" "$out" cflow --no-preprocess "${files[@]}" ;;
        *) echo "peers.sh: no such tool $tool" >&2; exit 2 ;;
      esac
    done
  done
}

kernel_tools=(cat vorn-x vorn-x-t1 vorn-x-t2 vorn-html gtags cscope ctags cflow-x)
[ "$CFLOW_TREE" = 1 ] && kernel_tools+=(cflow-tree)
[ "$HTAGS" = 1 ] && kernel_tools+=(htags)
time_set kernel-core "${kernel_tools[@]}"
time_set glibc-stdio cat vorn cflow-x cflow-tree cscope ctags gtags
time_set sched cat vorn cflow-x cflow-tree cscope ctags gtags
# The whole tree's names do not fit on a command line: no cat, no cflow.
[ "$WHOLE" = 1 ] && time_set whole vorn-x ctags cscope gtags
if [ "$SCALE" = 1 ]; then
  # The three sizes alternate too: one round runs 1x, 2x, 4x.
  for n in 1 2 4 8; do warm "x$n"; done
  for r in $(seq 1 "$RUNS"); do
    log "growth: round $r of $RUNS"
    for n in 1 2 4 8; do
      run_one growth "vorn-x-${n}x" "x$n" "$WORK/out/growth.x$n.out" "$VORN" -x --words "$WORK/res_word.txt" \
        --files-from "${SET_LIST[x$n]}"
    done
  done
fi

# --- table ---------------------------------------------------------------------
table() {  # GROUP REFERENCE
  awk -v group="$1" -v ref="$2" '
    function median(list,   a, n, i, j, t) {
      n = split(list, a, " ")
      for (i = 2; i <= n; i++) { t = a[i] + 0; for (j = i - 1; j >= 1 && a[j] + 0 > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    $1 == group {
      k = $2
      if (!(k in wall)) order[++n] = k
      wall[k] = wall[k] " " $3; user[k] = user[k] " " $4; sys[k] = sys[k] " " $5; rss[k] = rss[k] " " $6
      out[k] = $8; bytes[k] = $9; if ($7 != 0) bad[k] = bad[k] " " $7
    }
    END {
      if (n == 0) exit
      printf "  %-12s %8s %8s %8s %9s %7s %8s %10s\n", "command", "wall s", "user s", "sys s", "peak MB", "MB/s", "ratio", "output MB"
      for (i = 1; i <= n; i++) { k = order[i]; w[k] = median(wall[k]) }
      for (i = 1; i <= n; i++) {
        k = order[i]
        printf "  %-12s %8.3f %8.3f %8.3f %9.1f %7.1f %8s %10.1f%s\n", k, w[k], median(user[k]), median(sys[k]), median(rss[k]) / 1024,
          (w[k] > 0 ? bytes[k] / 1e6 / w[k] : 0), ((ref in w) && w[ref] > 0 ? sprintf("%.2fx", w[k] / w[ref]) : "-"),
          out[k] / 1e6, (k in bad ? "  (exit status" bad[k] ")" : "")
      }
    }' "$RAW"
}

describe() { printf '%s: %d files, %d lines, %.1f MB\n' "$1" "${SET_FILES[$2]}" "${SET_LINES[$2]}" \
  "$(awk -v b="${SET_BYTES[$2]}" 'BEGIN { print b / 1e6 }')"; }

{
  echo "vorn against peer indexers: median of $RUNS runs each, alternating, warm cache"
  echo "machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), Linux $(uname -r)"
  echo "vorn $(git -C "$REPO" describe --always --dirty 2>/dev/null || echo '?') (Release); $(ctags --version | head -n 1 | cut -d, -f1);" \
    "$(gtags --version | head -n 1); $(cscope -V 2>&1 | head -n 1); $(cflow --version | head -n 1)"
  echo "word file: examples/res_word.txt + bench/kernel_words.txt ($(grep -vc '^\*' "$WORK/res_word.txt") words)"
  echo
  describe kernel-core kernel-core; table kernel-core vorn-x
  for site in vorn-html htags; do
    [ -d "$WORK/out/kernel-core.$site.out" ] &&
      printf '  %s wrote %d files\n' "$site" "$(find "$WORK/out/kernel-core.$site.out" -type f | wc -l)"
  done
  echo
  describe "glibc stdio-common + libio" glibc-stdio; table glibc-stdio vorn; echo
  describe kernel/sched sched; table sched vorn; echo
  if [ "$WHOLE" = 1 ]; then
    describe "linux-source-6.1, the whole tree (median of $WHOLE_RUNS runs)" whole; table whole vorn-x; echo
  fi
  if [ "$SCALE" = 1 ]; then
    echo "growth: kernel-core 1x, 2x, 4x, 8x (${SET_FILES[x1]}, ${SET_FILES[x2]}, ${SET_FILES[x4]}, ${SET_FILES[x8]} files)"
    table growth vorn-x-1x; echo
  fi
  echo "ratio: median wall time over that of vorn on the same files (growth: over 1x)."
  echo "vorn-x-t1, vorn-x-t2: vorn -x with VORN_THREADS=1 and =2; vorn-x: the default thread count."
  echo "output: what the command wrote (vorn: its report; vorn-html: its site; cscope, gtags: their databases;"
  echo "        htags: the database and the hypertext)."
} | tee "$WORK/results.txt"

# --- profile -------------------------------------------------------------------
if [ "$PROFILE" = 1 ]; then
  mapfile -t files < "${SET_LIST[kernel-core]}"
  # A Release build with symbols and frame pointers, for the call graph.
  cmake -S "$REPO" -B "$WORK/build-prof" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_TESTS=OFF \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O3 -g -DNDEBUG -fno-omit-frame-pointer" >/dev/null
  cmake --build "$WORK/build-prof" --target vorn >/dev/null
  if perf record -e cpu-clock -o "$WORK/out/perf-check.data" true >/dev/null 2>&1; then
    log "profiling vorn -x on the kernel core with perf"
    (cd "$LINUX" && perf record -e cpu-clock -F 4000 -g -o "$WORK/out/perf.data" \
      "$WORK/build-prof/vorn" -x "${files[@]}" > /dev/null 2>&1) || true
    {
      echo "self time:"
      perf report -i "$WORK/out/perf.data" --no-children --stdio -g none -F overhead,sym 2>/dev/null \
        | grep -v '^#' | grep -v '^$' | head -n 25 | cut -c 1-140
      echo "with callees:"
      perf report -i "$WORK/out/perf.data" --children --stdio -g none -F children,self,sym 2>/dev/null \
        | grep -v '^#' | grep -v '^$' | head -n 30 | cut -c 1-140
    } | tee "$WORK/profile.txt"
  else
    log "perf cannot sample here: callgrind on kernel/sched"
    mapfile -t files < "${SET_LIST[sched]}"
    (cd "$LINUX" && valgrind --tool=callgrind --callgrind-out-file="$WORK/out/callgrind.out" \
      "$WORK/build-prof/vorn" -x "${files[@]}" > /dev/null 2>&1) || true
    callgrind_annotate "$WORK/out/callgrind.out" 2>/dev/null | head -n 40 | tee "$WORK/profile.txt"
  fi
fi

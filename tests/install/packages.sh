#!/usr/bin/env bash
# cpack builds the .tar.gz and the .deb of the installed tree.
set -u
cpack=$1 build=$2
[ -f "$build/CPackConfig.cmake" ] || { echo "no CPackConfig.cmake in $build"; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
generators=TGZ
command -v dpkg-deb >/dev/null && generators="TGZ;DEB"
"$cpack" --config "$build/CPackConfig.cmake" -G "$generators" -B "$out" > "$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; exit 1; }
fail=0
want=(bin/vorn share/man/man1/vorn.1 share/vorn/res_word.txt share/vorn/win_res.txt)

tarball=$(ls "$out"/vorn-*.tar.gz 2>/dev/null | head -n 1)
if [ -z "$tarball" ]; then
  echo "no vorn-*.tar.gz"; ls "$out"; fail=1
else
  listing=$(tar -tzf "$tarball" | sed -E 's#^[^/]+/##')
  for f in "${want[@]}"; do grep -qx "$f" <<<"$listing" || { echo "$tarball lacks $f"; fail=1; }; done
fi

if command -v dpkg-deb >/dev/null; then
  deb=$(ls "$out"/vorn_*.deb 2>/dev/null | head -n 1)
  if [ -z "$deb" ]; then
    echo "no vorn_*.deb"; ls "$out"; fail=1
  else
    listing=$(dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's#^\./##')
    for f in "${want[@]}"; do grep -qx "usr/$f" <<<"$listing" || { echo "$deb lacks /usr/$f"; fail=1; }; done
    [ "$(dpkg-deb -f "$deb" Package)" = vorn ] || { echo "package name"; fail=1; }
    [ "$(dpkg-deb -f "$deb" Maintainer)" = "Vorn developers" ] || { echo "maintainer: $(dpkg-deb -f "$deb" Maintainer)"; fail=1; }
    [ -n "$(dpkg-deb -f "$deb" Description)" ] || { echo "no description"; fail=1; }
    # The packaged program runs.
    mkdir "$out/x" && dpkg-deb -x "$deb" "$out/x" && "$out/x/usr/bin/vorn" > "$out/usage.txt" ||
      { echo "the packaged vorn does not run"; fail=1; }
  fi
else
  echo "dpkg-deb missing: the .deb was not built"
fi
exit $fail

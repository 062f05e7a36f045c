#!/usr/bin/env bash
# Builds and tests QARO in every configuration it is checked on, then runs
# each build on one large generated dialogue and requires the same bytes from
# all of them (Windows writes CR LF line ends; they are compared as such).
#   tests/platforms.sh [PRESET...]     default: all of them
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
if ((${#presets[@]} == 0)); then
  presets=(gcc-O0 gcc-O3 clang-O0 clang-O3 i386 aarch64 windows)
fi

export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$PWD/build/wineprefix}
for p in "${presets[@]}"; do
  if [[ $p == windows && ! -d $WINEPREFIX ]]; then
    wineboot -i >/dev/null 2>&1
  fi
done

for p in "${presets[@]}"; do
  echo "== $p"
  cmake --workflow --preset "$p"
done

# 32767 experiments: doses from 1e-300 to 1e300, totals up to 32767, every
# dead count from none to all.
large=build/platform/large.in
awk 'BEGIN {
  x = 12345; n = 32767; print n
  for (i = 0; i < n; i++) {
    x = (x * 69069 + 1) % 4294967296; e = x % 601 - 300
    x = (x * 69069 + 1) % 4294967296; m = 1 + (x % 9000) / 1000
    x = (x * 69069 + 1) % 4294967296; t = 1 + x % 32767
    x = (x * 69069 + 1) % 4294967296; d = x % (t + 1)
    if (i % 7 == 0) d = 0
    if (i % 11 == 0) d = t
    printf "%.4fe%d %d %d\n", m, e, t, d
  }
}' > "$large"

reference=""
for p in "${presets[@]}"; do
  dir=build/platform/$p
  case $p in
    aarch64) run=(qemu-aarch64 -L /usr/aarch64-linux-gnu "$dir/qaro") ;;
    windows) run=(wine "$dir/qaro.exe") ;;
    *) run=("$dir/qaro") ;;
  esac
  LC_ALL=C "${run[@]}" < "$large" > "$dir/large.out"
  if [[ $p == windows ]]; then
    # Every line end is CR LF; without the CRs it is the same text.
    if grep -q $'[^\r]$' "$dir/large.out"; then
      echo "platforms: $p wrote a line end without CR" >&2
      exit 1
    fi
    sed 's/\r$//' "$dir/large.out" > "$dir/large.lf"
  else
    cp "$dir/large.out" "$dir/large.lf"
  fi
  if [[ -z $reference ]]; then
    reference=$dir/large.lf
    echo "large run: $(tail -n 1 "$reference")"
  elif ! cmp "$reference" "$dir/large.lf"; then
    echo "platforms: $p differs from ${presets[0]} on the large run" >&2
    diff "$reference" "$dir/large.lf" | head -n 20 >&2
    exit 1
  fi
done
echo "platforms: the same bytes from ${presets[*]}"

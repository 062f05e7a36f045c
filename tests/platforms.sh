#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and tests QARO in every configuration it is checked on, then runs
# each build on one large generated dialogue and requires the same bytes from
# all of them (Windows writes CR LF line ends; they are compared as such),
# and runs qaro-probit on the data of its reports (tests/probit/*.in) and
# qaro-updown on its studies (tests/updown/*.study).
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
  # One wine server for the whole run, in place of one started and ended
  # with every program.  Wine has now and then failed a program with no
  # cause in it (a test in 0.01 s, less than a wine start; a run that left
  # no output), so the Windows tests are run a second time where they fail
  # (CMakePresets.json), and a run here that differs is run again.  A
  # server left by an earlier run is ended first: it may not be persistent.
  if [[ $p == windows ]]; then
    wineserver -k 2>/dev/null || true
    wineserver -p
    # Its helper processes (services, devices) live as long as it does: they
    # are started here, away from the output of any program under test, so
    # that none of them holds a pipe a test reads to its end.
    wineboot </dev/null >/dev/null 2>&1
    trap 'wineserver -k || true' EXIT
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

# Output as Linux writes it: on Windows every line end must be CR LF (a
# blank line too), and without the CRs it is the same text.
tolf() {
  if [[ $p == windows ]]; then
    if grep -Eq $'(^|[^\r])$' "$1"; then
      echo "platforms: $p wrote a line end without CR in $1" >&2
      exit 1
    fi
    sed 's/\r$//' "$1" > "$2"
  else
    cp "$1" "$2"
  fi
}

# The command that runs PROGRAM's build for preset $p.
runner() {
  local dir=build/platform/$p
  case $p in
    aarch64) run=(qemu-aarch64 -L /usr/aarch64-linux-gnu "$dir/$1") ;;
    windows) run=(wine "$dir/$1.exe") ;;
    *) run=("$dir/$1") ;;
  esac
}

reference=""
for p in "${presets[@]}"; do
  dir=build/platform/$p
  runner qaro
  LC_ALL=C "${run[@]}" < "$large" > "$dir/large.out"
  tolf "$dir/large.out" "$dir/large.lf"
  if [[ -z $reference ]]; then
    reference=$dir/large.lf
    echo "large run: $(tail -n 1 "$reference")"
  elif ! cmp "$reference" "$dir/large.lf"; then
    echo "platforms: $p differs from ${presets[0]} on the large run" >&2
    diff "$reference" "$dir/large.lf" | head -n 20 >&2 || true
    exit 1
  fi
done
echo "platforms: the same bytes from ${presets[*]}"

# sameeverywhere PROGRAM FEED ARGS... -- INPUT...: PROGRAM on each INPUT (on
# standard input where FEED is "stdin", named as its argument where it is
# "file"), once as a report and once with --json after ARGS.  The report and
# the exit status must be the same bytes on every preset, the JSON the same
# to 1e-9 relative, since the C libraries' exp, log and erfc differ in their
# last bits, and the fit with them (json_agree.py compares it value by
# value; a run that is refused writes none, and two empty files agree).
sameeverywhere() {
  local program=$1 feed=$2
  shift 2
  local base=()
  while [[ $1 != -- ]]; do
    base+=("$1")
    shift
  done
  shift
  local inputs=("$@") reference="" p input
  for p in "${presets[@]}"; do
    local dir=build/platform/$p/$program.out
    runner "$program"
    mkdir -p "$dir"
    for input in "${inputs[@]}"; do
      runboth "$input"
    done
    if [[ -z $reference ]]; then
      reference=$dir
      continue
    fi
    for input in "${inputs[@]}"; do
      if agrees "$input" 2>/dev/null; then
        continue
      fi
      # Wine, now and then, ends a program before it runs: its status and
      # an empty output then stand for the program's.  A difference the
      # program makes is there on the second run too.
      if [[ $p == windows ]]; then
        local name
        name=$(basename "${input%.*}")
        echo "platforms: $program on $name differed under wine; run again." \
             "The first run's standard error:" >&2
        head -n 20 "$dir/$name.report.err" "$dir/$name.json.err" >&2
        runboth "$input"
        if agrees "$input"; then
          continue
        fi
      else
        agrees "$input" || true
      fi
      exit 1
    done
  done
  echo "platforms: $program's reports the same bytes, its JSON the same to 1e-9, on ${presets[*]}"
}

# runboth INPUT: sameeverywhere's two runs of INPUT on preset $p, each
# output with its exit status as its last line.
runboth() {
  local input=$1 name form
  name=$(basename "${input%.*}")
  for form in report json; do
    local args=("${base[@]}") out=$dir/$name.$form status=0
    if [[ $form == json ]]; then
      args+=(--json)
    fi
    if [[ $feed == stdin ]]; then
      LC_ALL=C "${run[@]}" "${args[@]}" < "$input" > "$out.out" 2>"$out.err" ||
        status=$?
    else
      LC_ALL=C "${run[@]}" "${args[@]}" "$input" > "$out.out" 2>"$out.err" ||
        status=$?
    fi
    tolf "$out.out" "$out.lf"
    echo "status $status" >> "$out.lf"
  done
}

# agrees INPUT: whether preset $p's runs of INPUT agree with the
# reference's; where not, says how on standard error.
agrees() {
  local name
  name=$(basename "${1%.*}")
  if ! cmp "$reference/$name.report.lf" "$dir/$name.report.lf"; then
    echo "platforms: $program's report of $name differs on $p" >&2
    diff "$reference/$name.report.lf" "$dir/$name.report.lf" | head -n 20 >&2 || true
    echo "its standard error there:" >&2
    head -n 20 "$dir/$name.report.err" >&2
    return 1
  fi
  if ! cmp <(tail -n 1 "$reference/$name.json.lf") <(tail -n 1 "$dir/$name.json.lf") ||
     ! tests/json_agree.py <(sed '$d' "$reference/$name.json.lf") \
         <(sed '$d' "$dir/$name.json.lf") 1e-9; then
    echo "platforms: $program's JSON of $name differs on $p" >&2
    echo "its standard error there:" >&2
    head -n 20 "$dir/$name.json.err" >&2
    return 1
  fi
}

# qaro-probit on the data of each of its reports; qaro-updown on each study
# of tests/updown, with --estimate, so that a study under way gives its
# provisional estimate too.
sameeverywhere qaro-probit stdin -- tests/probit/*.in
# Each method and model on data it suits: their JSON, which no report
# compares to the last digits.
sameeverywhere qaro-probit stdin --method=lw -- tests/probit/lw_vignette.in \
  tests/probit/rotenone.in
sameeverywhere qaro-probit stdin --method=tsk -- tests/probit/tsk_hamilton1a.in \
  tests/probit/rotenone.in
sameeverywhere qaro-probit stdin --method=karber -- tests/probit/karber_textbook.in
sameeverywhere qaro-probit stdin --model=all -- tests/probit/beetles.in
sameeverywhere qaro-updown file --lang en --estimate -- tests/updown/*.study

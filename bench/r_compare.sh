#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The batch summary beside the usual alternative, on the same series: R's
# glm(cbind(dead, total - dead) ~ log10(dose), binomial(link = "probit"))
# with MASS::dose.p for the LD50, in a loop over the series of one CSV.
# Installs R (r-base-core, r-cran-mass) for this benchmark only; the
# project's own build and tests never need it.
#   bench/r_compare.sh [BUILD_DIR] [SERIES]     default build/release, 2000
# R's glm has no natural mortality, so every series here is without a
# control; each is fitted by both, and the LD50s are compared too.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
series=${2:-2000}
tools/setup r-base-core r-cran-mass
[[ -x $build/bench/bench_series ]] ||
  { cmake --preset release && cmake --build "$build" -j2 --target bench_series; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# qaro-probit's run over the 2,000 series lasts some 15 ms, where a moment's
# load on the machine shows; R's lasts seconds.  The median of nine runs.
for run in 1 2 3 4 5 6 7 8 9; do
  "$build/bench/bench_series" --series "$series" --controls 0 --file "$work/data.csv" \
    --out "$work/qaro.csv" --keep | tee -a "$work/qaro.runs"
done
awk '{ for (i = 2; i < NF; i++) if ($(i - 1) == "per" && $i == "series") print $(i + 1), $0 }' \
  "$work/qaro.runs" | sort -g | sed -n '5s/^[^ ]* //p' > "$work/qaro.txt"
echo "qaro-probit, median of nine: $(cat "$work/qaro.txt")"

cat >"$work/glm.R" <<'EOF'
suppressPackageStartupMessages(library(MASS))
args <- commandArgs(trailingOnly = TRUE)
d <- read.csv(args[1])
groups <- split(d, factor(d$series, levels = unique(d$series)))
t0 <- proc.time()[["elapsed"]]
ld50 <- vapply(groups, function(g) {
  fit <- glm(cbind(dead, total - dead) ~ log10(dose),
             family = binomial(link = "probit"), data = g)
  10^as.numeric(dose.p(fit, p = 0.5))
}, numeric(1))
elapsed <- proc.time()[["elapsed"]] - t0
cat(sprintf("R glm + dose.p: series %d  time %.3f s  per series %.1f us\n",
            length(groups), elapsed, elapsed / length(groups) * 1e6))
write.csv(data.frame(series = names(ld50), ld50 = ld50), args[2],
          row.names = FALSE)
EOF
Rscript "$work/glm.R" "$work/data.csv" "$work/r.csv" | tee "$work/r.txt"

# Same LD50 to 6 digits on every series both estimate.
python3 - "$work/qaro.csv" "$work/r.csv" <<'EOF'
import csv, sys
q = {r["series"]: r for r in csv.DictReader(open(sys.argv[1]))}
worst = 0.0
n = 0
for r in csv.DictReader(open(sys.argv[2])):
    row = q.get(r["series"])
    if row and row["status"] == "ok":
        a, b = float(row["ld50"]), float(r["ld50"])
        worst = max(worst, abs(a - b) / b)
        n += 1
print(f"LD50 of {n} series: largest relative difference qaro-probit vs R {worst:.2e}")
EOF
python3 - "$work/qaro.txt" "$work/r.txt" <<'EOF'
import re, sys
q = float(re.search(r"per series ([0-9.]+) us", open(sys.argv[1]).read()).group(1))
r = float(re.search(r"per series ([0-9.]+) us", open(sys.argv[2]).read()).group(1))
print(f"per series: qaro-probit {q:.2f} us, R {r:.1f} us: {r / q:.0f} times faster")
EOF

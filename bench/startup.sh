#!/usr/bin/env bash
# Startup benchmark: time from process start to the first paint of the main window
# (intro running) and peak memory, against a bare 800 x 600 Qt Widgets window
# timed by the same probe, in interleaved rounds under one private Xvfb. Which of
# the two goes first alternates from round to round.
#   bench/startup.sh [build-dir] [rounds]
# Needs the `korvane` and `bench_bare_window` targets built.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${KORVANE_BUILD_DIR:-$here/build}}
runs=${2:-7}
[ -x "$build/program/korvane" ] || { echo "no $build/program/korvane: build the korvane target first" >&2; exit 1; }
bare_bin=$build/bench/bench_bare_window
[ -x "$bare_bin" ] || { echo "no $bare_bin: build the bench_bare_window target first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/program" "$work/program"
cp "$bare_bin" "$work/bare"
printf '1\r\n' > "$work/program/Config.ini"   # not a first run: no advice box
mkdir -m 700 "$work/runtime"

cat > "$work/one.sh" <<'ONE'
#!/usr/bin/env bash
set -euo pipefail
work=$1 runs=$2
export XDG_RUNTIME_DIR=$work/runtime
# One start of $2 (program or bare); prints: name first-paint-ms KiB-at-paint KiB-at-end
time_one() {
  local name=$1 bin=$2 probe=$work/probe.$1.$3
  local start
  start=$(date +%s%N)
  KORVANE_STARTUP_PROBE=$probe KORVANE_STARTUP_PROBE_QUIT_MS=${KORVANE_BENCH_HOLD_MS:-6000} \
    "$bin" >/dev/null 2>&1
  local paint atpaint atend
  paint=$(awk '/^first_paint_ns/ {print $2}' "$probe")
  atpaint=$(awk '/^peak_kib_at_paint/ {print $2}' "$probe")
  atend=$(awk '/^peak_kib_at_end/ {print $2}' "$probe")
  echo "$name $(( (paint - start) / 1000000 )) $atpaint $atend"
}
for i in $(seq 1 "$runs"); do
  if [ $((i % 2)) = 1 ]; then
    time_one program "$work/program/korvane" "$i"; time_one bare "$work/bare" "$i"
  else
    time_one bare "$work/bare" "$i"; time_one program "$work/program/korvane" "$i"
  fi
done
ONE
chmod +x "$work/one.sh"

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
xvfb-run -a -s "-screen 0 1024x768x24" "$work/one.sh" "$work" "$runs" > "$work/results"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

echo "round  what     first-paint-ms  peak-MB-at-paint  peak-MB-after-intro"
awk '{r[$1]++; printf "%5d  %-7s  %14d  %16.1f  %19.1f\n", r[$1], $1, $2, $3/1024, $4/1024}' "$work/results"
median() {  # median of column $2 for rows named $1
  awk -v n="$1" -v c="$2" '$1 == n {print $c}' "$work/results" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}
awk -v pp="$(median program 2)" -v bp="$(median bare 2)" -v pa="$(median program 3)" -v ba="$(median bare 3)" \
    -v pm="$(median program 4)" -v bm="$(median bare 4)" 'BEGIN {
  printf "\n%-8s  %16s  %20s  %26s\n", "median", "first paint ms", "peak MB at paint", "peak MB after intro"
  printf "%-8s  %16d  %20.1f  %26.1f\n", "program", pp, pa / 1024, pm / 1024
  printf "%-8s  %16d  %20.1f  %26.1f\n", "bare", bp, ba / 1024, bm / 1024
  printf "%-8s  %16.2f  %20.2f  %26.2f\n", "ratio", pp / bp, pa / ba, pm / bm
}'
echo "load average before: $load_before, after: $load_after ($(nproc) cores)"

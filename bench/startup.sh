#!/usr/bin/env bash
# Startup benchmark: time from process start to the first paint of the main window
# (intro running) and peak memory, against a bare 800 x 600 Qt Widgets window
# timed by the same probe, in interleaved rounds under one private Xvfb. The same
# bare window showing one line of text ("text") is timed too, for what fonts alone
# cost; the ratios are taken against both. Which goes first turns from round to round.
# Peak memory is the resident high-water mark (VmHWM, getrusage ru_maxrss).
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
# One start of $2 (program or bare, with $4 as its argument if any); prints:
# name first-paint-ms KiB-at-paint KiB-at-end
time_one() {
  local name=$1 bin=$2 probe=$work/probe.$1.$3
  local start
  start=$(date +%s%N)
  KORVANE_STARTUP_PROBE=$probe KORVANE_STARTUP_PROBE_QUIT_MS=${KORVANE_BENCH_HOLD_MS:-6000} \
    "$bin" ${4:+"$4"} >/dev/null 2>&1
  local paint atpaint atend
  paint=$(awk '/^first_paint_ns/ {print $2}' "$probe")
  atpaint=$(awk '/^peak_kib_at_paint/ {print $2}' "$probe")
  atend=$(awk '/^peak_kib_at_end/ {print $2}' "$probe")
  echo "$name $(( (paint - start) / 1000000 )) $atpaint $atend"
}
one_of() {  # which round: 0 program, 1 bare, 2 text
  case $1 in
    0) time_one program "$work/program/korvane" "$2" ;;
    1) time_one bare "$work/bare" "$2" ;;
    2) time_one text "$work/bare" "$2" --text ;;
  esac
}
for i in $(seq 1 "$runs"); do
  for k in 0 1 2; do one_of $(( (i + k) % 3 )) "$i"; done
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
awk -v pp="$(median program 2)" -v bp="$(median bare 2)" -v tp="$(median text 2)" \
    -v pa="$(median program 3)" -v ba="$(median bare 3)" -v ta="$(median text 3)" \
    -v pm="$(median program 4)" -v bm="$(median bare 4)" -v tm="$(median text 4)" 'BEGIN {
  printf "\n%-13s  %16s  %20s  %26s\n", "median", "first paint ms", "peak MB at paint", "peak MB after intro"
  printf "%-13s  %16d  %20.1f  %26.1f\n", "program", pp, pa / 1024, pm / 1024
  printf "%-13s  %16d  %20.1f  %26.1f\n", "bare", bp, ba / 1024, bm / 1024
  printf "%-13s  %16d  %20.1f  %26.1f\n", "text", tp, ta / 1024, tm / 1024
  printf "%-13s  %16.2f  %20.2f  %26.2f\n", "ratio", pp / bp, pa / ba, pm / bm
  printf "%-13s  %16.2f  %20.2f  %26.2f\n", "ratio to text", pp / tp, pa / ta, pm / tm
}'
echo "load average before: $load_before, after: $load_after ($(nproc) cores)"

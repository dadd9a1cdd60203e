#!/usr/bin/env bash
# Times a whole conversion beside copying the same listing with cat, beside
# the floor (bench/read_write_floor.cc: the same reads and writes without the
# conversion) and beside converting it with the awk implementation in
# bench/reference.awk, all in one run and interleaved round by round
# (vorlant, cat, floor, awk, then cat, floor, awk, vorlant...), on a listing
# generated on /dev/shm so that disk write-back stays out of it. vorlant is timed on both
# of its paths: as it runs here, its bulletin written behind it through
# io_uring, and with io_uring refused (bench/without_io_uring.cc), written
# by write(2) in its own time; and, when VORLANT_BENCH_BASELINE names an
# earlier build of vorlant, beside that one too.
#
# Prints the median wall, user and system time of each, MB/s of listing (1 MB
# = 10^6 bytes), peak resident memory, the user time per listing line of
# vorlant beside the floor's, the ratios vorlant/cat, vorlant/floor and
# awk/vorlant for each path, each path's user time per line and wall time
# beside the earlier build's, vorlant's peak memory for a 10 MB and a 1 GB
# listing on each path, the
# time of a 1,000,000-line conversion on a terminal (under tmux) beside the
# same one in plain mode, the time and peak memory of a run on a 2 KB
# listing, and, where valgrind is installed, the instructions per listing
# line that callgrind counts on a 20 MB listing and on a listing of empty
# lines, for information: speed is judged by time. Each timed figure is
# printed against its target.
# Before timing, it checks that vorlant and the awk implementation write the
# same bulletin, and afterwards that the terminal run ends on the same screen
# as a run on the small sample listing. A failed check exits non-zero; the
# figures are only reported.
#
# Settings (environment); smaller sizes make a quick check of the same steps:
#   VORLANT_BENCH_BUILD_DIR       build directory (default: build/bench)
#   VORLANT_BENCH_DIR             where the listings go (default: /dev/shm)
#   VORLANT_BENCH_MB              size of the timed listing in MB (default: 256)
#   VORLANT_BENCH_ROUNDS          timed rounds (default: 9)
#   VORLANT_BENCH_SEED            seed of the generated listings (default: 1)
#   VORLANT_BENCH_SMALL_MB        the small listing for peak memory (default: 10)
#   VORLANT_BENCH_LARGE_MB        the large listing for peak memory (default: 1000)
#   VORLANT_BENCH_TERMINAL_LINES  lines of the terminal listing (default: 1000000)
#   VORLANT_BENCH_COUNT_MB        the listing callgrind counts on (default: 20)
#   VORLANT_BENCH_EMPTY_LINES     the listing of empty lines it counts on (default: 1000000)
#   VORLANT_BENCH_BASELINE        an earlier build of vorlant to time beside (default: none)
#   VORLANT_BENCH_MICRO=1         also run the micro-benchmarks at the end
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORLANT_BENCH_BUILD_DIR:-$root/build/bench}"
work_parent="${VORLANT_BENCH_DIR:-/dev/shm}"
listing_mb="${VORLANT_BENCH_MB:-256}"
rounds="${VORLANT_BENCH_ROUNDS:-9}"
seed="${VORLANT_BENCH_SEED:-1}"
small_mb="${VORLANT_BENCH_SMALL_MB:-10}"
large_mb="${VORLANT_BENCH_LARGE_MB:-1000}"
terminal_lines="${VORLANT_BENCH_TERMINAL_LINES:-1000000}"
count_mb="${VORLANT_BENCH_COUNT_MB:-20}"
empty_lines="${VORLANT_BENCH_EMPTY_LINES:-1000000}"

source "$root/.ci/lib.sh"

stage "Installing the benchmark's tools"
ensure_packages cmake ninja-build g++ libbenchmark-dev liburing-dev mawk hyperfine time tmux

stage "Building with the bench preset in $build"
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build"
vorlant="$build/app/vorlant"
without_io_uring="$build/bench/without_io_uring"
baseline="${VORLANT_BENCH_BASELINE:-}"
generator="$build/bench/generate_listing"
floor="$build/bench/read_write_floor"
awk_script="$root/bench/reference.awk"

work="$(mktemp -d "$work_parent/vorlant-bench.XXXXXX")"
tmux_socket="vorlant-bench-$$"
cleanup() {
  tmux -L "$tmux_socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Medians and ratios are worked out by awk, which reads numbers as C does.
export LC_ALL=C

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mb_per_s() { awk -v bytes="$1" -v s="$2" 'BEGIN { printf "%.0f", bytes / 1e6 / s }'; }
verdict() { awk -v v="$1" -v op="$2" -v t="$3" 'BEGIN {
  ok = (op == "<=") ? v <= t : (op == ">=") ? v >= t : v < t
  printf "%s (target %s %s)", ok ? "met" : "MISSED", op, t }'; }

# Peak resident memory of a command in MiB, as GNU time reports it.
peak_rss_mib() {
  /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null
  awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$work/time.txt"
}

# Wall time of a command in seconds, its output thrown away.
wall_seconds() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f", b - a }'
}

listing="$work/listing.txt"
bulletin="$work/bulletin"
copy="$work/copy"
floor_bulletin="$work/floor-bulletin"
awk_bulletin="$work/awk-bulletin"

stage "Generating a $listing_mb MB listing (seed $seed)"
"$generator" --bytes "$((listing_mb * 1000000))" --seed "$seed" "$listing"
listing_bytes=$(stat -c %s "$listing")
listing_lines=$(wc -l <"$listing")
echo "listing: $listing_bytes bytes, $listing_lines lines"

stage "Checking that vorlant and the awk implementation agree"
"$vorlant" "$listing" "$bulletin" >"$work/stdout.txt"
if [ "$(tail -n 1 "$work/stdout.txt" | tr -d '\r ')" != "Done!" ]; then
  echo "vorlant did not finish the listing with its completion line" >&2
  exit 1
fi
mawk -f "$awk_script" "$listing" >"$awk_bulletin"
cmp "$bulletin" "$awk_bulletin"
"$without_io_uring" "$vorlant" "$listing" "$work/sync-bulletin" >"$work/sync-stdout.txt"
cmp "$bulletin" "$work/sync-bulletin"
cmp "$work/stdout.txt" "$work/sync-stdout.txt"
echo "the same bulletin and screen with io_uring refused"
if [ -n "$baseline" ]; then
  "$baseline" "$listing" "$work/sync-bulletin" >"$work/sync-stdout.txt"
  cmp "$bulletin" "$work/sync-bulletin"
  cmp "$work/stdout.txt" "$work/sync-stdout.txt"
  echo "the same bulletin and screen as $baseline"
fi
rm -f "$work/sync-bulletin" "$work/sync-stdout.txt"
bulletin_bytes=$(stat -c %s "$bulletin")
stdout_bytes=$(stat -c %s "$work/stdout.txt")
echo "same bulletin: $bulletin_bytes bytes ($(ratio "$bulletin_bytes" "$listing_bytes")x the listing)," \
  "plus $stdout_bytes bytes of progress lines"
rm -f "$work/stdout.txt"

stage "Timing $rounds rounds of vorlant (both paths${baseline:+, the baseline}), cat, the floor and awk, interleaved"
q() { printf '%q' "$1"; }
# Every round then finds COPY there to be emptied, as BULLETIN already is.
cat "$listing" >"$copy"
sync_bulletin="$work/sync-bulletin"
baseline_bulletin="$work/baseline-bulletin"
cat "$bulletin" >"$sync_bulletin"
baseline_command=()
if [ -n "$baseline" ]; then
  cat "$bulletin" >"$baseline_bulletin"
  baseline_command=(-n baseline "$(q "$baseline") $(q "$listing") $(q "$baseline_bulletin") > /dev/null")
fi
"$floor" "$listing" "$floor_bulletin" "$bulletin_bytes" "$stdout_bytes" >/dev/null
if [ "$(stat -c %s "$floor_bulletin")" != "$bulletin_bytes" ]; then
  echo "the floor program did not write a file of the bulletin's size" >&2
  exit 1
fi
# One hyperfine run of each command per round, so that a busy moment of the
# machine falls on all of them alike rather than on one.
# Each round starts one command further down the list, so that none of them
# always runs right after awk, whose bulletin a disk file system may still
# be writing back.
timed=(
  -n vorlant "$(q "$vorlant") $(q "$listing") $(q "$bulletin") > /dev/null"
  -n sync "$(q "$without_io_uring") $(q "$vorlant") $(q "$listing") $(q "$sync_bulletin") > /dev/null"
  "${baseline_command[@]}"
  -n cat "cat $(q "$listing") > $(q "$copy")"
  -n floor "$(q "$floor") $(q "$listing") $(q "$floor_bulletin") $bulletin_bytes $stdout_bytes > /dev/null"
  -n awk "mawk -f $(q "$awk_script") $(q "$listing") > $(q "$awk_bulletin")"
)
for round in $(seq "$rounds"); do
  # Three words a command: -n, its name and its command line.
  shift_words=$((3 * ((round - 1) % (${#timed[@]} / 3))))
  if ! hyperfine --runs 1 --style none --export-csv "$work/round-$round.csv" \
    "${timed[@]:shift_words}" "${timed[@]:0:shift_words}" \
    >"$work/hyperfine.log" 2>&1; then
    cat "$work/hyperfine.log" >&2
    exit 1
  fi
  awk -F, -v round="$round" -v rounds="$rounds" 'FNR > 1 { t[$1] = $2 }
    END { printf "round %d of %d: vorlant %.3f s, with io_uring refused %.3f s,", round, rounds,
            t["vorlant"], t["sync"]
          if ("baseline" in t) printf " baseline %.3f s,", t["baseline"]
          printf " cat %.3f s, floor %.3f s, awk %.3f s\n", t["cat"], t["floor"], t["awk"] }' \
    "$work/round-$round.csv"
done
# Column 2 of hyperfine's CSV is the wall time, 5 the user and 6 the system time.
times_of() { awk -F, -v name="$1" -v column="${2:-2}" 'FNR > 1 && $1 == name { print $column }' "$work"/round-*.csv; }
vorlant_s=$(times_of vorlant | median)
sync_s=$(times_of sync | median)
cat_s=$(times_of cat | median)
floor_s=$(times_of floor | median)
awk_s=$(times_of awk | median)
cpu_of() { printf '%.3f %.3f' "$(times_of "$1" 5 | median)" "$(times_of "$1" 6 | median)"; }
read -r vorlant_user vorlant_sys <<<"$(cpu_of vorlant)"
read -r sync_user sync_sys <<<"$(cpu_of sync)"
if [ -n "$baseline" ]; then
  baseline_s=$(times_of baseline | median)
  read -r baseline_user baseline_sys <<<"$(cpu_of baseline)"
fi
read -r cat_user cat_sys <<<"$(cpu_of cat)"
read -r floor_user floor_sys <<<"$(cpu_of floor)"
read -r awk_user awk_sys <<<"$(cpu_of awk)"

vorlant_rss=$(peak_rss_mib "$vorlant" "$listing" "$bulletin")
sync_rss=$(peak_rss_mib "$without_io_uring" "$vorlant" "$listing" "$sync_bulletin")
[ -z "$baseline" ] || baseline_rss=$(peak_rss_mib "$baseline" "$listing" "$baseline_bulletin")
cat_rss=$(peak_rss_mib sh -c "cat $(q "$listing") > $(q "$copy")")
floor_rss=$(peak_rss_mib "$floor" "$listing" "$floor_bulletin" "$bulletin_bytes" "$stdout_bytes")
awk_rss=$(peak_rss_mib sh -c "mawk -f $(q "$awk_script") $(q "$listing") > $(q "$awk_bulletin")")
rm -f "$copy" "$floor_bulletin" "$awk_bulletin" "$sync_bulletin" "$baseline_bulletin"

stage "Peak memory for a $small_mb MB and a $large_mb MB listing"
"$generator" --bytes "$((small_mb * 1000000))" --seed "$seed" "$work/small.txt"
small_rss=$(peak_rss_mib "$vorlant" "$work/small.txt" "$work/small-bulletin")
sync_small_rss=$(peak_rss_mib "$without_io_uring" "$vorlant" "$work/small.txt" "$work/small-bulletin")
rm -f "$work/small.txt" "$work/small-bulletin"
"$generator" --bytes "$((large_mb * 1000000))" --seed "$seed" "$work/large.txt"
large_rss=$(peak_rss_mib "$vorlant" "$work/large.txt" "$work/large-bulletin")
sync_large_rss=$(peak_rss_mib "$without_io_uring" "$vorlant" "$work/large.txt" "$work/large-bulletin")
rm -f "$work/large.txt" "$work/large-bulletin"
spread() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; printf "%.1f", d < 0 ? -d : d }'; }
rss_spread=$(spread "$small_rss" "$large_rss")
sync_rss_spread=$(spread "$sync_small_rss" "$sync_large_rss")

stage "A $terminal_lines-line listing on a terminal (tmux) and in plain mode"
"$generator" --lines "$terminal_lines" --seed "$seed" "$work/lines.txt"
screen_of() { # listing: runs vorlant in an 80x25 tmux pane, leaves its screen in $work/screen.txt
  local channel="vorlant-bench-done"
  cat >"$work/in-terminal.sh" <<EOF
start=\$EPOCHREALTIME
$(q "$vorlant") $(q "$1") $(q "$work/terminal-bulletin")
end=\$EPOCHREALTIME
awk -v a="\$start" -v b="\$end" 'BEGIN { printf "%.6f", b - a }' > $(q "$work/terminal-seconds")
tmux wait-for -S $channel
read -r
EOF
  tmux -L "$tmux_socket" -f /dev/null new-session -d -s bench -x 80 -y 25 "bash $(q "$work/in-terminal.sh")"
  tmux -L "$tmux_socket" wait-for "$channel"
  {
    tmux -L "$tmux_socket" capture-pane -p -e -t bench
    tmux -L "$tmux_socket" display-message -p -t bench 'cursor at #{cursor_x},#{cursor_y}'
  } >"$work/screen.txt"
  tmux -L "$tmux_socket" kill-session -t bench
}
screen_of "$root/examples/quernal.txt"
mv "$work/screen.txt" "$work/sample-screen.txt"
plain_times=()
terminal_times=()
for round in $(seq "$rounds"); do
  plain_times+=("$(wall_seconds "$vorlant" "$work/lines.txt" "$work/plain-bulletin")")
  screen_of "$work/lines.txt"
  terminal_times+=("$(cat "$work/terminal-seconds")")
  cmp "$work/plain-bulletin" "$work/terminal-bulletin"
  if ! cmp -s "$work/screen.txt" "$work/sample-screen.txt"; then
    echo "the terminal run ended on another screen than the sample's:" >&2
    diff "$work/sample-screen.txt" "$work/screen.txt" >&2 || true
    exit 1
  fi
done
plain_s=$(printf '%s\n' "${plain_times[@]}" | median)
terminal_s=$(printf '%s\n' "${terminal_times[@]}" | median)

stage "A run on a 2 KB listing"
"$generator" --bytes 2000 --seed "$seed" "$work/tiny.txt"
tiny_times=()
for _ in $(seq 51); do
  tiny_times+=("$(wall_seconds "$vorlant" "$work/tiny.txt" "$work/tiny-bulletin")")
done
tiny_ms=$(printf '%s\n' "${tiny_times[@]}" | median | awk '{ printf "%.2f", $1 * 1000 }')
tiny_rss=$(peak_rss_mib "$vorlant" "$work/tiny.txt" "$work/tiny-bulletin")
tiny_floor_rss=$(peak_rss_mib "$floor" "$work/tiny.txt" "$work/tiny-floor" 2000 2000)

instructions_line="instructions per line: valgrind is not installed"
if command -v valgrind >/dev/null; then
  stage "Instructions per listing line (callgrind)"
  # Instructions of a whole run in plain mode, standard output to /dev/null.
  instructions_of() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$vorlant" "$1" "$work/counted" \
      2>&1 >/dev/null | awk '/Collected :/ { print $NF }'
  }
  "$generator" --bytes "$((count_mb * 1000000))" --seed "$seed" "$work/counted.txt"
  counted_lines=$(wc -l <"$work/counted.txt")
  per_line=$(awk -v i="$(instructions_of "$work/counted.txt")" -v n="$counted_lines" \
    'BEGIN { printf "%.0f", i / n }')
  awk -v n="$empty_lines" 'BEGIN { for (i = 0; i < n; i++) printf "\r\n" }' >"$work/empty.txt"
  per_empty_line=$(awk -v i="$(instructions_of "$work/empty.txt")" -v n="$empty_lines" \
    'BEGIN { printf "%.0f", i / n }')
  rm -f "$work/counted.txt" "$work/empty.txt" "$work/counted"
  instructions_line="instructions per line (information, not a target): $per_line on a $count_mb MB listing,"
  instructions_line+=" $per_empty_line per empty line"
fi

stage "Results"
cores=$(nproc)
model=$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)
vorlant_cat=$(ratio "$vorlant_s" "$cat_s")
vorlant_floor=$(ratio "$vorlant_s" "$floor_s")
sync_cat=$(ratio "$sync_s" "$cat_s")
sync_floor=$(ratio "$sync_s" "$floor_s")
floor_cat=$(ratio "$floor_s" "$cat_s")
# tmpfs keeps page allocation in the figures; on a disk file system the
# floor itself is higher. Written behind, the conversion and the bulletin's
# writes overlap: the floor does them one after the other. In its own time,
# vorlant does too.
if [ "$(stat -f -c %T "$work_parent")" = tmpfs ]; then
  cat_target=1.15 sync_cat_target=1.4
else
  cat_target=1.2 sync_cat_target=1.5
fi
awk_vorlant=$(ratio "$awk_s" "$vorlant_s")
terminal_plain=$(ratio "$terminal_s" "$plain_s")
echo "machine: $cores cores ($model); medians of $rounds interleaved rounds"
echo "listing: $(awk -v b="$listing_bytes" 'BEGIN { printf "%.1f", b / 1e6 }') MB, $listing_lines lines, on $work_parent"
row() { printf '%-34s %10s %8s %8s %8s %14s\n' "$@"; }
row "command" "median s" "user s" "sys s" "MB/s" "peak RSS MiB"
row "vorlant LISTING BULLETIN >/dev/null" "$(printf '%.3f' "$vorlant_s")" "$vorlant_user" "$vorlant_sys" \
  "$(mb_per_s "$listing_bytes" "$vorlant_s")" "$vorlant_rss"
row "  the same, io_uring refused" "$(printf '%.3f' "$sync_s")" "$sync_user" "$sync_sys" \
  "$(mb_per_s "$listing_bytes" "$sync_s")" "$sync_rss"
if [ -n "$baseline" ]; then
  row "  the baseline build" "$(printf '%.3f' "$baseline_s")" "$baseline_user" "$baseline_sys" \
    "$(mb_per_s "$listing_bytes" "$baseline_s")" "$baseline_rss"
fi
row "cat LISTING > COPY" "$(printf '%.3f' "$cat_s")" "$cat_user" "$cat_sys" \
  "$(mb_per_s "$listing_bytes" "$cat_s")" "$cat_rss"
row "read_write_floor (the floor)" "$(printf '%.3f' "$floor_s")" "$floor_user" "$floor_sys" \
  "$(mb_per_s "$listing_bytes" "$floor_s")" "$floor_rss"
row "mawk -f bench/reference.awk" "$(printf '%.3f' "$awk_s")" "$awk_user" "$awk_sys" \
  "$(mb_per_s "$listing_bytes" "$awk_s")" "$awk_rss"
# User time per listing line, in nanoseconds: the conversion's own work.
per_line_ns() { awk -v s="$1" -v n="$listing_lines" 'BEGIN { printf "%.1f", s * 1e9 / n }'; }
echo "user time per line: vorlant $(per_line_ns "$vorlant_user") ns, with io_uring refused" \
  "$(per_line_ns "$sync_user") ns, floor $(per_line_ns "$floor_user") ns (medians of $rounds interleaved rounds)"
echo "floor/cat: $floor_cat"
echo "written behind (io_uring):"
echo "  vorlant/cat: $vorlant_cat, $(verdict "$vorlant_cat" "<=" "$cat_target")"
echo "  vorlant/floor: $vorlant_floor, $(verdict "$vorlant_floor" "<=" 0.95)"
echo "  peak RSS MiB: $small_mb MB listing $small_rss, $listing_mb MB listing $vorlant_rss," \
  "$large_mb MB listing $large_rss; $(verdict "$large_rss" "<=" 12);" \
  "$small_mb MB vs $large_mb MB differ by $rss_spread, $(verdict "$rss_spread" "<=" 1)"
echo "in its own time (io_uring refused):"
echo "  vorlant/cat: $sync_cat, $(verdict "$sync_cat" "<=" "$sync_cat_target")"
echo "  vorlant/floor: $sync_floor, $(verdict "$sync_floor" "<=" 1.15)"
echo "  peak RSS MiB: $small_mb MB listing $sync_small_rss, $listing_mb MB listing $sync_rss," \
  "$large_mb MB listing $sync_large_rss; $(verdict "$sync_large_rss" "<=" 12);" \
  "$small_mb MB vs $large_mb MB differ by $sync_rss_spread, $(verdict "$sync_rss_spread" "<=" 1)"
if [ -n "$baseline" ]; then
  # The same listing: user time per line compares as user time does.
  echo "beside the baseline build ($(per_line_ns "$baseline_user") ns of user time per line):"
  echo "  written behind: $(per_line_ns "$vorlant_user") ns of user time per line," \
    "$(ratio "$vorlant_user" "$baseline_user")x the baseline's, $(verdict "$(ratio "$vorlant_user" "$baseline_user")" "<=" 0.75);" \
    "wall $(ratio "$vorlant_s" "$baseline_s")x"
  echo "  io_uring refused: $(per_line_ns "$sync_user") ns of user time per line," \
    "$(ratio "$sync_user" "$baseline_user")x the baseline's, $(verdict "$(ratio "$sync_user" "$baseline_user")" "<=" 0.75);" \
    "wall $(ratio "$sync_s" "$baseline_s")x, $(verdict "$(ratio "$sync_s" "$baseline_s")" "<=" 1.02) (no slower, within the 2% the pairing leaves)"
fi
echo "awk/vorlant: $awk_vorlant, $(verdict "$awk_vorlant" ">=" 8)"
echo "$terminal_lines lines: plain $(printf '%.3f' "$plain_s") s, terminal $(printf '%.3f' "$terminal_s") s;" \
  "terminal/plain: $terminal_plain, $(verdict "$terminal_plain" "<=" 1.05); final screen the same as the sample's"
echo "2 KB listing: median $tiny_ms ms of 51 runs; peak RSS $tiny_rss MiB, $(verdict "$tiny_rss" "<=" 2)" \
  "(the floor program, which loads the same libraries: $tiny_floor_rss MiB)"
echo "$instructions_line"

if [ "${VORLANT_BENCH_MICRO:-0}" = 1 ]; then
  stage "Micro-benchmarks"
  "$build/bench/text_file_benchmark"
  "$build/bench/bulletin_formatter_benchmark"
fi

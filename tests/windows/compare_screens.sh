#!/usr/bin/env bash
# Compares the screen the Windows program draws, run under Wine in a tmux
# pane, with the Linux program's, cell by cell with each cell's colour: for
# the sample listing, and for a bulletin on a full device, whose failure
# waits for a key. The key is typed into both; the screens after it and the
# exit statuses must agree too.
#
#   tests/windows/compare_screens.sh LINUX_PROGRAM WINDOWS_PROGRAM.exe
set -euo pipefail

linux_program=$(realpath "$1")
windows_program=$(realpath "$2")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
wine=${VORLANT_WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
work=$(mktemp -d)
sessions=()
cleanup() {
  for session in "${sessions[@]}"; do tmux kill-session -t "$session" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# The pane as rows of cells, each its colour and its character, so that two
# terminals that send the same screen in other ways compare equal.
cells() {
  tmux capture-pane -p -e -t "$1" | LC_ALL=C awk '
    {
      row = ""; colour = "39"; line = $0
      while (length(line) > 0) {
        if (match(line, /^\033\[[0-9;]*m/)) {
          code = substr(line, 3, RLENGTH - 3)
          colour = (code == "" || code == "0" || code == "39") ? "39" : code
          line = substr(line, RLENGTH + 1)
          continue
        }
        c = substr(line, 1, 1)
        row = row (c == " " ? " " : colour ":" c) 
        line = substr(line, 2)
      }
      sub(/ +$/, "", row)
      print row
    }'
}

# Starts `program` with `arguments` in a pane of its own, in a folder of its
# own holding the sample and a link to the full device.
start() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  cp "$source_dir/examples/quernal.txt" "$work/$name/quernal.txt"
  ln -s /dev/full "$work/$name/full"
  local command
  printf -v command '%q ' "$@"
  tmux new-session -d -s "$name" -x 80 -y 25 \
    "cd '$work/$name' && WINEDEBUG=-all $command; echo \"EXIT=\$?\" >'$work/$name.status'; sleep 600"
  sessions+=("$name")
}

# Waits until the pane shows `text`.
wait_for() {
  local deadline=$((SECONDS + 60))
  until tmux capture-pane -p -t "$1" | grep -qF "$2"; do
    [ $SECONDS -lt $deadline ] || fail "$1 never showed '$2'"
    sleep 0.2
  done
}

wait_for_exit() {
  local deadline=$((SECONDS + 60))
  until [ -s "$work/$1.status" ]; do
    [ $SECONDS -lt $deadline ] || fail "$1 did not end"
    sleep 0.2
  done
  cat "$work/$1.status"
}

compare() {
  local what=$1
  cells "linux-$2" >"$work/linux.cells"
  cells "windows-$2" >"$work/windows.cells"
  [ -n "${VORLANT_SHOW_CELLS:-}" ] && cat "$work/windows.cells" >&2
  diff -u "$work/linux.cells" "$work/windows.cells" >&2 || fail "$what: the screens differ"
  echo "$what: the same cells and colours"
}

id=$$
for case in sample full; do
  case $case in
    sample) bulletin=bulletin ready=" Done!" ;;
    full) bulletin=full ready="Hit any key" ;;
  esac
  start "linux-$case-$id" "$linux_program" quernal.txt "$bulletin"
  start "windows-$case-$id" "$wine" "$windows_program" quernal.txt "$bulletin"
  wait_for "linux-$case-$id" "$ready"
  wait_for "windows-$case-$id" "$ready"
  if [ "$case" = full ]; then
    compare "$case, waiting for a key" "$case-$id"
    tmux send-keys -t "linux-$case-$id" x
    tmux send-keys -t "windows-$case-$id" x
  fi
  linux_status=$(wait_for_exit "linux-$case-$id")
  windows_status=$(wait_for_exit "windows-$case-$id")
  [ "$linux_status" = "$windows_status" ] ||
    fail "$case: $linux_status on Linux, $windows_status on Windows"
  compare "$case, at the end ($linux_status)" "$case-$id"
  if [ "$case" = sample ]; then
    cmp "$work/linux-$case-$id/bulletin" "$work/windows-$case-$id/bulletin" ||
      fail "sample: the bulletins differ"
  fi
done
echo "The Windows program draws the Linux program's screens"

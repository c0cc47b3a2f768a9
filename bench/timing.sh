# Timing helpers shared by the load scripts (sourced, not run).

# Seconds that the command given takes, by the shell's own clock; its output
# goes nowhere.
seconds() {
  local t0=$EPOCHREALTIME
  "$@" >/dev/null
  echo "$EPOCHREALTIME - $t0" | bc -l
}
ratio() { echo "scale=4; $1 / $2" | bc -l; }
# Fastest to slowest of the numbers on stdin, with the median.
spread() {
  sort -g | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.2f-%.2f (median %.2f, %d rounds)", v[1], v[NR], m, NR }'
}
# Writes a text file of about `mb` MB of ~50-byte LF lines of ASCII, as most
# log and text files are.
make_text_file() {
  python3 - "$1" "$2" <<'PY'
import sys
path, mb = sys.argv[1], int(sys.argv[2])
line = b"the quick brown fox jumps over the lazy dog 0123\n"
with open(path, "wb") as f:
    f.write(line * (mb * 1024 * 1024 // len(line)))
PY
}
# One load of the running program ($app_pid) through its open dialog, as a
# user makes it: the command's key in the "Plik" menu (Return whole, z
# reversed, c picture), the name typed, `pause` seconds let pass, Return
# pressed, the program followed until it is still. Prints "seconds
# peak-growth-kB cpu-seconds". Needs tests/e2e/common.sh and $here (bench/).
load() {
  open_dialog "$1"
  xdotool type --delay 5 "$2"
  sleep "$3"
  "$here/tools/press_and_wait.py" "$app_pid"
  [ -z "$(other_windows)" ] || fail "an error box came for $2"
}

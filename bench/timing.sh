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

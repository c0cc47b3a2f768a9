#!/usr/bin/env bash
# The built thumbnailer run as GNOME's thumbnail factory runs it (as_gnome.sh:
# bubblewrap, the factory's system-call filter, only the input readable and
# the output's folder writable), from its thumbnailer file's Exec line, with a
# desktop session's environment: every kind makes a PNG of the right size and
# says nothing; a file it cannot read gives one line, exit code 1 and no PNG;
# nothing is left in the sandbox's folder. As root, and again as an ordinary
# user when one can be made (scripts/test-user.sh), as on a desktop.
#
#   sandbox_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: sandbox_test.sh BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
here=$source_dir/tests/thumbnailer
corpus=$source_dir/fuzz/corpus
thumbnailer_file=$build/packaging/org.velmora.velmora.thumbnailer
program=$build/velmora-thumbnailer
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Width and height of a PNG file, from its header.
png_size() {
  /usr/bin/python3 - "$1" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read(24)
assert data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR", "not a PNG"
print(*struct.unpack(">II", data[16:24]))
EOF
}

# Runs as_gnome.sh as `user` (or as this user for "") with a desktop session's
# environment: a display and a runtime folder that the sandbox does not have.
run_as() {
  local user=$1; shift
  local env=(env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 DISPLAY=:0 WAYLAND_DISPLAY=wayland-0
             XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR=/run/user/$(id -u "${user:-$(id -un)}") HOME=/nonexistent)
  if [ -n "$user" ]; then setpriv --reuid "$user" --regid "$user" --init-groups "${env[@]}" "$@"
  else "${env[@]}" "$@"; fi
}

# name: expected width and height at 128 and at 256 pixels
declare -A good=(
  [emf/rich.emf]="104x128 207x256"
  [wmf/rich.wmf]="128x128 256x256"
  [emf/placeable_named.emf]="128x128 256x256"
  [icon/size_256.ico]="128x128 256x256"
  [icon/three_sizes.ico]="128x128 256x256"
  [icon/png.ico]="128x128 256x256"
  [icon/type_0.ico]="128x128 256x256"
  [bitmap/os2_16.bmp]="128x85 256x171"
  [bitmap/rle8.bmp]="128x96 256x192"
  [bitmap/header_24.bmp]="128x128 256x256"
  [jpeg/baseline.jpg]="128x96 256x192"
)
bad=(bitmap/not_bm.bmp icon/type_2.ico emf/size_field_past_end.emf wmf/no_placeable_header.wmf)

round() {
  local user=$1 who=${1:-root}
  local out=$work/out-$who
  mkdir -p "$out"
  [ -z "$user" ] || chown "$user" "$out"
  for name in "${!good[@]}"; do
    local sizes=(${good[$name]}) i=0
    for side in 128 256; do
      local png=$out/$(basename "$name").$side.png errors=$out/errors
      rm -f "$png"
      if ! run_as "$user" "$here/as_gnome.sh" "$thumbnailer_file" "$side" "$corpus/$name" "$png" "$program" 2>"$errors"; then
        fail "$who: $name at $side: $(cat "$errors")"; continue
      fi
      [ ! -s "$errors" ] || fail "$who: $name at $side said: $(cat "$errors")"
      [ -f "$png" ] || { fail "$who: $name at $side: no PNG"; continue; }
      read -r width height < <(png_size "$png")
      [ "${width}x${height}" = "${sizes[$i]}" ] || fail "$who: $name at $side is ${width}x${height}, not ${sizes[$i]}"
      i=$((i + 1))
    done
  done
  for name in "${bad[@]}"; do
    local png=$out/bad.png errors=$out/errors code=0
    rm -f "$png"
    run_as "$user" "$here/as_gnome.sh" "$thumbnailer_file" 128 "$corpus/$name" "$png" "$program" 2>"$errors" || code=$?
    [ "$code" -eq 1 ] || fail "$who: $name ended with $code: $(cat "$errors")"
    [ "$(wc -l <"$errors")" -eq 1 ] && grep -q '^velmora-thumbnailer: ' "$errors" \
      || fail "$who: $name said: $(cat "$errors")"
    [ ! -e "$png" ] || fail "$who: $name left a PNG"
  done
  echo "sandbox as $who: done"
}

round ""
if [ "$(id -u)" -eq 0 ]; then
  user=$("$source_dir/scripts/test-user.sh")
  # The ordinary user reaches the inputs and the program through the folders above them.
  if setpriv --reuid "$user" --regid "$user" --init-groups test -r "$corpus/emf/rich.emf" -a -x "$program"; then
    round "$user"
  else
    echo "sandbox as $user: skipped, the source or build folder is not readable by that user"
  fi
fi

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "thumbnailer sandbox: passed"

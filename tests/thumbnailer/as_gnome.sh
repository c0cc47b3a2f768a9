#!/usr/bin/env bash
# Runs a thumbnailer as GNOME's thumbnail factory (gnome-desktop 43, Debian 12)
# runs one, and ends as the thumbnailer did.
#
#   as_gnome.sh THUMBNAILER_FILE SIZE INPUT OUTPUT [PROGRAM]
#
# The factory takes the command from the file's Exec line, split at spaces,
# with %s the size, %i the input's path and %u its URI inside the sandbox, %o
# the output's path inside it, and runs it under bubblewrap with its own
# system-call filter: /usr read-only (bin, lib, lib64 and sbin as links into
# it), the loader's cache, the font library's cache, /proc, /dev, every
# namespace unshared; a new private folder /tmp/gnome-desktop-thumbnailer-XXXXXX
# as the sandbox's /tmp, the only writable place; the input bound read-only as
# /tmp/gnome-desktop-file-to-thumbnail.EXT with the input's own extension; the
# caller's environment as it is. Afterwards it reads
# /tmp/gnome-desktop-thumbnailer.png if the command ended with 0, removes what
# it put in the folder and then the folder, warning when the thumbnailer left
# anything else there (this script fails then).
#
# PROGRAM, for a thumbnailer that is not installed: put into the sandbox as
# /usr/local/bin/NAME, where the desktop's PATH finds it by its name.
set -euo pipefail
file=${1:?usage: as_gnome.sh THUMBNAILER_FILE SIZE INPUT OUTPUT [PROGRAM]}
size=${2:?size}
input=$(realpath "${3:?input}")
output=${4:?output}
program=${5:-}
here=$(cd "$(dirname "$0")" && pwd)

exec_line=$(sed -n 's/^Exec=//p' "$file" | head -n 1)
[ -n "$exec_line" ] || { echo "as_gnome.sh: no Exec line in $file" >&2; exit 2; }

outdir=$(mktemp -d /tmp/gnome-desktop-thumbnailer-XXXXXX)
filter=$(mktemp)
trap 'rm -f "$filter"' EXIT
base=$(basename "$input")
if [[ $base == *.* ]]; then sandbox_input=/tmp/gnome-desktop-file-to-thumbnail.${base##*.}
else sandbox_input=/tmp/gnome-desktop-file-to-thumbnail; fi
sandbox_output=/tmp/gnome-desktop-thumbnailer.png

command=()
for word in $exec_line; do
  word=${word//%%/$'\x01'}
  word=${word//%s/$size}
  word=${word//%i/$sandbox_input}
  word=${word//%u/file://$sandbox_input}
  word=${word//%o/$sandbox_output}
  command+=("${word//$'\x01'/%}")
done

sandbox=(--ro-bind /usr /usr --ro-bind /etc/ld.so.cache /etc/ld.so.cache)
for dir in bin lib64 lib sbin; do
  [ -e "/$dir" ] || continue
  if [ "$(stat -L -c %d:%i "/$dir")" = "$(stat -L -c %d:%i "/usr/$dir" 2>/dev/null)" ]; then
    sandbox+=(--symlink "/usr//$dir" "/$dir")
  else
    sandbox+=(--ro-bind "/$dir" "/$dir")
  fi
done
sandbox+=(--ro-bind-try /var/cache/fontconfig /var/cache/fontconfig)
sandbox+=(--proc /proc --dev /dev --chdir / --setenv GIO_USE_VFS local --unshare-all --die-with-parent)
if [ -n "$program" ]; then
  sandbox+=(--tmpfs /usr/local/bin --ro-bind "$(realpath "$program")" "/usr/local/bin/$(basename "$program")")
fi
sandbox+=(--bind "$outdir" /tmp --ro-bind "$input" "$sandbox_input")

"$here/gnome_seccomp.py" "$filter"
code=0
bwrap "${sandbox[@]}" --seccomp 9 "${command[@]}" 9<"$filter" || code=$?

if [ "$code" -eq 0 ] && [ -f "$outdir/gnome-desktop-thumbnailer.png" ]; then
  cp "$outdir/gnome-desktop-thumbnailer.png" "$output"
fi
rm -f "$outdir/gnome-desktop-thumbnailer.png" "$outdir/$(basename "$sandbox_input")"
if ! rmdir "$outdir" 2>/dev/null; then
  echo "as_gnome.sh: the thumbnailer left files in its folder: $(cd "$outdir" && find . -mindepth 1 | tr '\n' ' ')" >&2
  rm -rf "$outdir"
  exit 3
fi
exit "$code"

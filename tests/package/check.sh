#!/usr/bin/env bash
# Checks the installed program and its Debian package as the distribution and a
# user would meet them: `cmake --install` and the package hold exactly the same
# files; the desktop entry and the AppStream metadata pass their validators with
# no error or warning, and say what the program does (no arguments, no file
# types); lintian finds no error in the package, and every warning it gives is
# explained in the Lintian section of docs/packaging.md; the package depends on the Qt 6 and libjpeg-turbo
# packages (Qt's X11 and Wayland plugins among them) and carries nothing of the
# build folder; unpacked into a temporary root, the program starts from its
# installed path under Xvfb, shows its window with its window class and the
# installed icon, writes nothing in its home and ends with 0 on SIGTERM; the
# thumbnailer's file names the installed thumbnailer, which makes PNG
# thumbnails when run as that file says inside GNOME's thumbnail sandbox.
set -euo pipefail
build=$(cd "${1:?usage: check.sh BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
here=$source_dir/tests/package
work=$(mktemp -d)
trap 'kill "${app_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
only() { [ "$#" -eq 1 ] && [ -e "$1" ] || fail "expected one file, found: $*"; echo "$1"; }

echo "== install and package"
DESTDIR="$work/installed" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 \
  || { cat "$work/install.log" >&2; fail "cmake --install"; }
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack -G DEB"; }
deb=$(only "$work"/package/*.deb)
dpkg-deb -x "$deb" "$work/root"
root=$work/root

echo "== the package lists exactly the installed files"
(cd "$work/installed" && find . -mindepth 1 \( -type d -printf '%P/\n' -o -printf '%P\n' \)) | sort >"$work/installed.txt"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' | sed '/^$/d' | sort >"$work/packaged.txt"
diff -u "$work/installed.txt" "$work/packaged.txt" || fail "the package's files differ from the installed ones"
grep -qx 'usr/bin/velmora' "$work/packaged.txt" || fail "no usr/bin/velmora"
# The program finds its picture decoder in the package's folder for helpers.
grep -qx 'usr/libexec/velmora/velmora-decoder' "$work/packaged.txt" || fail "no usr/libexec/velmora/velmora-decoder"

echo "== control fields"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for p in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins qt6-wayland libjpeg62-turbo libseccomp2 fonts-dejavu-core; do
  [[ ", $depends," == *", $p "* || ", $depends," == *", $p,"* ]] || fail "Depends does not name $p"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Recommends: $recommends"
[[ ", $recommends," == *", qt6-translations-l10n,"* ]] || fail "Recommends does not name qt6-translations-l10n"
for field in Maintainer Section Description; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field"
done

echo "== nothing of the build folder"
if grep -rlaF -e "$build" -e "$source_dir" "$root"; then fail "the files above name the build or source folder"; fi
for program in usr/bin/velmora usr/libexec/velmora/velmora-decoder; do
  if readelf -d "$root/$program" | grep -E 'RPATH|RUNPATH'; then fail "$program carries a library search path"; fi
done

echo "== desktop entry"
desktop=$(only "$root"/usr/share/applications/*.desktop)
report=$(desktop-file-validate "$desktop" 2>&1) || true
[ -z "$report" ] || echo "$report"
if grep -E ': (error|warning): ' <<<"$report"; then fail "desktop-file-validate"; fi
grep -qx 'Exec=velmora' "$desktop" || fail "Exec is not the bare program name"
if grep -E '^MimeType=' "$desktop"; then fail "the program opens no file types from outside"; fi
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 16x16 32x32 48x48 256x256; do
  [ -f "$root/usr/share/icons/hicolor/$size/apps/$icon.png" ] || fail "no $size icon named $icon"
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon named $icon"

echo "== AppStream metadata"
metainfo=$(only "$root"/usr/share/metainfo/*.metainfo.xml)
[ "$(basename "$metainfo" .metainfo.xml)" = "$(basename "$desktop" .desktop)" ] || fail "metainfo and desktop entry differ in name"
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || { echo "$report"; fail "appstreamcli validate"; }
echo "$report"
if grep -E '^[EW]: ' <<<"$report"; then fail "appstreamcli validate"; fi
report=$(appstreamcli validate-tree --no-net "$root" 2>&1) || { echo "$report"; fail "appstreamcli validate-tree"; }
if grep -E '^ *[EW]: ' <<<"$report"; then fail "appstreamcli validate-tree"; fi
grep -qF "<release version=\"$(dpkg-deb -f "$deb" Version)\"" "$metainfo" || fail "no release of the package's version"

echo "== lintian"
report=$(lintian --display-info "$deb" 2>&1 | grep -v 'running with root privileges' || true)
[ -z "$report" ] || echo "$report"
if grep -E '^E: ' <<<"$report"; then fail "lintian reports errors"; fi
explained=$(awk '/^## /{here = /^## Lintian$/} here' "$source_dir/docs/packaging.md")
[ -n "$explained" ] || fail "docs/packaging.md has no Lintian section"
while read -r tag; do
  grep -qF "$tag" <<<"$explained" || fail "lintian warning $tag is neither fixed nor explained in the Lintian section of docs/packaging.md"
done < <(sed -n 's/^W: [^:]*: \([^ ]*\).*/\1/p' <<<"$report" | sort -u)

echo "== manual page"
report=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$root/usr/share/man/man1/velmora.1.gz" 2>&1 >/dev/null)
[ -z "$report" ] || { echo "$report"; fail "the manual page has formatting warnings"; }

echo "== thumbnailer"
thumbnailer=$root/usr/share/thumbnailers/org.velmora.velmora.thumbnailer
[ -f "$thumbnailer" ] || fail "no usr/share/thumbnailers/org.velmora.velmora.thumbnailer"
[ "$(head -n 1 "$thumbnailer")" = "[Thumbnailer Entry]" ] || fail "the thumbnailer file has no [Thumbnailer Entry] group"
try_exec=$(sed -n 's/^TryExec=//p' "$thumbnailer")
exec_line=$(sed -n 's/^Exec=//p' "$thumbnailer")
[ -x "$root/usr/bin/$try_exec" ] || fail "TryExec $try_exec is not an installed program"
[ "${exec_line%% *}" = "$try_exec" ] || fail "Exec does not run $try_exec"
for code in %s %i %o; do [[ " $exec_line " == *" $code "* ]] || fail "Exec has no $code"; done
mime_types=$(sed -n 's/^MimeType=//p' "$thumbnailer")
for type in image/emf image/x-emf image/wmf image/x-wmf image/bmp image/vnd.microsoft.icon image/x-icon; do
  [[ ";$mime_types" == *";$type;"* ]] || fail "MimeType does not name $type"
done
if readelf -d "$root/usr/bin/$try_exec" | grep -E 'RPATH|RUNPATH'; then fail "the thumbnailer carries a library search path"; fi
report=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$root/usr/share/man/man1/$try_exec.1.gz" 2>&1 >/dev/null)
[ -z "$report" ] || { echo "$report"; fail "the thumbnailer's manual page has formatting warnings"; }
# Run as its file says, in GNOME's sandbox, the installed program found on PATH.
for input in emf/rich.emf wmf/rich.wmf icon/three_sizes.ico bitmap/os2_16.bmp; do
  rm -f "$work/thumbnail.png"
  env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 HOME="$work/home" \
    "$source_dir/tests/thumbnailer/as_gnome.sh" "$thumbnailer" 128 "$source_dir/fuzz/corpus/$input" \
    "$work/thumbnail.png" "$root/usr/bin/$try_exec" || fail "the installed thumbnailer failed on $input"
  [ "$(head -c 8 "$work/thumbnail.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] \
    || fail "the installed thumbnailer made no PNG of $input"
done

echo "== the installed program under Xvfb"
: >"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
export DISPLAY=:$(head -n 1 "$work/display")
mkdir -p "$work/home/run"
chmod 700 "$work/home/run"
env -u QT_QPA_PLATFORM -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME \
  HOME="$work/home" XDG_RUNTIME_DIR="$work/home/run" "$root/usr/bin/velmora" >"$work/app.log" 2>&1 &
app_pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Velmora$' 2>/dev/null | head -n 1) || window=
[ -n "$window" ] || { tail -n 30 "$work/app.log" >&2; fail "no window titled Velmora"; }
[ "$(xdotool getwindowpid "$window" 2>/dev/null || echo "$app_pid")" = "$app_pid" ] || fail "the window is not the unpacked program's"
# Instance and class: the program's file name and the title derived from it.
[ "$(xprop -id "$window" WM_CLASS)" = 'WM_CLASS(STRING) = "velmora", "velmora"' ] ||
  fail "the window class is not the program's name and title: $(xprop -id "$window" WM_CLASS)"
xprop -id "$window" -notype 32c _NET_WM_ICON | "$here/window_icon_matches.py" "$root/usr/share/icons/hicolor/32x32/apps/$icon.png" \
  || fail "the window's icon is not the installed 32x32 icon"
kill -TERM "$app_pid"
code=0
wait "$app_pid" || code=$?
app_pid=
[ "$code" -eq 0 ] || { tail -n 30 "$work/app.log" >&2; fail "exit code $code after SIGTERM"; }
written=$(cd "$work/home" && find . -mindepth 1 ! -path ./run)
[ -z "$written" ] || fail "the program wrote into its home: $written"

echo "package: passed"

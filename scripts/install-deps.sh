#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Velmora need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  python3 dpkg-dev desktop-file-utils appstream lintian
  qt6-base-dev libgl-dev libxcb1-dev
  libjpeg62-turbo-dev libjpeg-turbo-progs
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils x11-apps x11-xserver-utils openbox xclip
  qt6-wayland sway wtype grim wl-clipboard weston
  clang libclang-rt-14-dev
  fonts-dejavu-core
  fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji fonts-liberation2 fonts-cantarell
  qt6-translations-l10n locales
  dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  bubblewrap python3-seccomp
  # The picture decoders confine themselves (libseccomp) and read the font
  # folders that fontconfig names.
  libseccomp-dev libfontconfig-dev
  # The desktops of the end-to-end runs: KDE's KWin with its Breeze frame and
  # its fake-input protocol's description, GNOME Shell; gdbus asks them.
  kwin-wayland kwin-style-breeze plasma-wayland-protocols gnome-shell libglib2.0-bin python3-gi
  # A screen reader as users run one, for trying the text pane with it: Orca
  # speaking through speech-dispatcher and eSpeak NG (its debug log shows what
  # it says).
  orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  [ "$(id -u)" -eq 0 ] || { echo "run as root to install: ${missing[*]}" >&2; exit 1; }
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The languages the end-to-end tests run the program in.
wanted_locales=(pl_PL.UTF-8 de_DE.UTF-8)
missing_locales=()
for l in "${wanted_locales[@]}"; do
  locale -a 2>/dev/null | grep -qix "${l/UTF-8/utf8}" || missing_locales+=("$l")
done
if ((${#missing_locales[@]})); then
  [ "$(id -u)" -eq 0 ] || { echo "run as root to make the locales: ${missing_locales[*]}" >&2; exit 1; }
  for l in "${missing_locales[@]}"; do
    grep -qx "$l UTF-8" /etc/locale.gen || echo "$l UTF-8" >>/etc/locale.gen
  done
  locale-gen >/dev/null
fi

#!/bin/sh
# Installs what Tamiro needs to build, run and test on Debian 12; skips what is there.
set -e
# libpng-dev for the icon tool (ninja icons).
# libasan8 and libubsan1 are the runtimes of the sanitizer test pass (make test builds it with gcc).
# libcap2-bin (setcap, getcap) and util-linux (setpriv) for the wake helper's tests.
# fcitx5 with pinyin and its Qt 6 module for the input-method test; devscripts for hardening-check.
packages="build-essential cmake ninja-build pkg-config libasan8 libubsan1
  qt6-base-dev qt6-translations-l10n libjpeg62-turbo-dev libsndfile1-dev libpulse-dev libcurl4-openssl-dev
  ca-certificates libsodium-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev
  libxcb1-dev xvfb xauth x11-utils xdotool trayer openbox dbus dbus-bin dbus-daemon at-spi2-core python3-pyatspi
  fonts-wqy-microhei fonts-urw-base35
  dpkg-dev file desktop-file-utils appstream pulseaudio pulseaudio-utils
  libcap2-bin util-linux
  fcitx5 fcitx5-chinese-addons fcitx5-frontend-qt6
  devscripts"
# --themes: also the dark desktops scripts/theme_screenshots.sh shows the window on (GTK's
# Adwaita through Qt's GTK platform theme, qt6ct) and ImageMagick's import; no test needs them.
if [ "${1:-}" = "--themes" ]; then packages="$packages qt6-gtk-platformtheme qt6ct imagemagick"; fi
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing

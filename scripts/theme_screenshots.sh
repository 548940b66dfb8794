#!/usr/bin/env bash
# Pictures of the real window on two dark desktops, for docs/: Adwaita's dark GTK theme through
# Qt's GTK platform theme, and qt6ct with its "darker" colour scheme. Each desktop gets an X
# server, openbox and a session bus of its own; for each: the folded window, the unfolded one
# and a box (the one a second copy shows), as docs/theme-<desktop>-{folded,unfolded,box}.png.
# Needs what `scripts/setup.sh --themes` installs.
# Usage: scripts/theme_screenshots.sh [build-dir]   (default: build)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
for tool in Xvfb openbox xdotool xwininfo import dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup.sh --themes"; exit 1; }
done
for plugin in libqgtk3.so libqt6ct.so; do
  compgen -G "/usr/lib/*/qt6/plugins/platformthemes/$plugin" >/dev/null \
    || { echo "the Qt theme $plugin is missing: run scripts/setup.sh --themes"; exit 1; }
done
[[ -x $build/tamiro ]] || { echo "no $build/tamiro: build it first (ninja -C $build Tamiro)"; exit 1; }

# Everything below runs on a session bus of its own, which ends with this script.
if [[ -z ${TAMIRO_PRIVATE_BUS:-} ]]; then
  TAMIRO_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@" 2> >(grep -v 'Failed to set fd limit' >&2)
fi

source "$root/tests/qt/x_session.sh"
start_x_session tamiro-theme-shot
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for 100 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"

client_size() { xwininfo -id "$1" | awk '/^  Width/ {w=$2} /^  Height/ {h=$2} END {print w "x" h}'; }
export -f client_size
# import reads the window's pixels from the server: give the window a moment to paint first.
shoot() { sleep 1; import -window "$1" "$2" || fail "could not take $2"; echo "$2"; }

shoot_desktop() {  # shoot_desktop NAME, with the theme's variables exported by the caller
  local name=$1 home=$work/$1
  mkdir -p "$home/config" "$home/run" "$home/cwd"
  chmod 700 "$home/run"
  [[ -n ${qt6ct_conf:-} ]] && { mkdir -p "$home/config/qt6ct"; printf '%s\n' "$qt6ct_conf" >"$home/config/qt6ct/qt6ct.conf"; }
  (
    export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
    cd "$home/cwd" || exit 1
    "$build/tamiro" >"$home/first.log" 2>&1 &
    first=$!
    id=
    for (( i=0; i<150; i++ )); do
      id=$(xdotool search --onlyvisible --name '^Velora' 2>/dev/null | head -1)
      [[ -n $id ]] && break
      sleep 0.1
    done
    [[ -n $id ]] || { cat "$home/first.log"; kill "$first"; fail "no window on $name"; }
    wait_for 50 bash -c "client_size $id | grep -qx 534x256" || { kill "$first"; fail "the window is not folded"; }
    shoot "$id" "$root/docs/theme-$name-folded.png"
    # "设置" unfolds the window.
    read -r x y < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
    xdotool mousemove $(( x + 72 )) $(( y + 212 )) click 1
    wait_for 50 bash -c "client_size $id | grep -qx 534x407" || { kill "$first"; fail "the window did not unfold"; }
    xdotool mousemove 0 0
    shoot "$id" "$root/docs/theme-$name-unfolded.png"
    # A second copy shows its box and ends when it is answered.
    timeout 20 "$build/tamiro" >"$home/second.log" 2>&1 &
    second=$!
    box=
    for (( i=0; i<100; i++ )); do
      box=$(xdotool search --onlyvisible --name '^已经运行$' 2>/dev/null | head -1)
      [[ -n $box ]] && break
      sleep 0.1
    done
    [[ -n $box ]] || { cat "$home/second.log"; kill "$first" "$second"; fail "the second copy showed no box"; }
    shoot "$box" "$root/docs/theme-$name-box.png"
    xdotool windowactivate --sync "$box" 2>/dev/null
    xdotool key Return
    wait "$second"
    kill -TERM "$first"
    wait "$first"
  )
}

mkdir -p "$root/docs"
(
  export QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
  shoot_desktop gtk-dark
) || exit 1
(
  export QT_QPA_PLATFORMTHEME=qt6ct
  qt6ct_conf=$(printf '%s\n' '[Appearance]' 'color_scheme_path=/usr/share/qt6ct/colors/darker.conf' \
    'custom_palette=true' 'style=Fusion' 'standard_dialogs=default')
  shoot_desktop qt6ct-dark
) || exit 1

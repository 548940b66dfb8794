#!/usr/bin/env bash
# Pinyin through a real input method: the built program on a desktop of its own (an X server,
# openbox, a private session bus with the accessibility bus) with fcitx5 started here, in a
# home of its own, with the pinyin engine. The reminder field takes the focus, the input
# method is switched on as a user would with its trigger key, "qichuang" is typed and the
# first candidate chosen with Space: the field then reads "起床".
# Usage: input_method_test.sh PATH/TO/Tamiro. Exit 77 (skipped) where the tools are missing.
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
launcher=/usr/libexec/at-spi-bus-launcher

for tool in Xvfb openbox xwininfo xdotool dbus-run-session dbus-send fcitx5 fcitx5-remote; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[[ -f /usr/share/fcitx5/inputmethod/pinyin.conf ]] || { echo "skipped: fcitx5-chinese-addons is not installed"; exit 77; }
compgen -G '/usr/lib/*/qt6/plugins/platforminputcontexts/libfcitx5platforminputcontextplugin.so' >/dev/null \
  || { echo "skipped: fcitx5-frontend-qt6 is not installed"; exit 77; }
[[ -x $launcher ]] || { echo "skipped: at-spi2-core is not installed"; exit 77; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "skipped: python3-pyatspi is not installed"; exit 77; }

# Everything below runs on a session bus of its own, which ends with this script.
if [[ -z ${TAMIRO_PRIVATE_BUS:-} ]]; then
  TAMIRO_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@" 2> >(grep -v 'Failed to set fd limit' >&2)
fi

source "$(dirname "$0")/x_session.sh"
start_x_session tamiro-input-method-test
start_desktop

mkdir -p "$work/home" "$work/config/fcitx5" "$work/run" "$work/cwd"
chmod 700 "$work/run"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8 \
  QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_IM_MODULE=fcitx
unset LC_ALL LANGUAGE GTK_IM_MODULE XMODIFIERS

# One group, as a Chinese desktop sets it up: the US keyboard while the method is off, pinyin on.
cat >"$work/config/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
PROFILE
# Only what pinyin on an X desktop needs: no panel, no cloud look-ups, nothing of the network.
fcitx5 --disable=all --enable=dbus,dbusfrontend,xcb,keyboard,pinyin,pinyinhelper,punctuation >"$work/fcitx5.log" 2>&1 &
pids+=($!)
# Asked without starting anything: the bus would otherwise start an fcitx5 of its own.
has_owner() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.fcitx.Fcitx5 | grep -q 'boolean true'
}
wait_for 300 has_owner || { cat "$work/fcitx5.log"; fail "fcitx5 did not come on the bus"; }
# The pinyin dictionaries are read as the engine loads; only then is "起床" the first candidate.
wait_for 300 grep -q 'Loaded addon pinyin' "$work/fcitx5.log" || { cat "$work/fcitx5.log"; fail "fcitx5 did not load pinyin"; }

cd "$work/cwd" || fail "no scratch folder"
"$program" >"$work/program.log" 2>&1 &
main=$!
pids+=("$main")

timeout 60 /usr/bin/python3 "$here/input_method_client.py" focus >"$work/client.log" 2>&1 \
  || { cat "$work/client.log" "$work/program.log"; fail "the reminder field could not take the focus"; }
id=$(xdotool search --onlyvisible --name '^Velora' 2>/dev/null | head -1)
[[ -n $id ]] || fail "no main window"
xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"

# The trigger key a user presses (Ctrl+Space), pressed again only if the method stayed off
# for a good while, so a slow answer is never switched back off.
on=
for _ in 1 2 3; do
  xdotool key ctrl+space
  wait_for 50 bash -c '[[ $(fcitx5-remote) == 2 ]]' && { on=1; break; }
done
[[ -n $on ]] || { cat "$work/fcitx5.log"; fail "the input method did not switch on in the reminder field"; }
[[ $(fcitx5-remote -n) == pinyin ]] || fail "the input method is $(fcitx5-remote -n), not pinyin"

xdotool type --delay 80 qichuang
xdotool key space
timeout 30 /usr/bin/python3 "$here/input_method_client.py" read 起床 >"$work/client.log" 2>&1 \
  || { cat "$work/client.log" "$work/fcitx5.log"; fail "the reminder field does not read 起床"; }

kill -TERM "$main"
wait "$main" || fail "the program ended with $?"
echo "1 passed, 0 failed"

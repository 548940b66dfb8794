#!/usr/bin/env bash
# The built program started as the desktop's autostart entry starts it, on an X server of its
# own with a tray: no window is mapped, the icon sits in the tray, the kept list is restored
# and started, and its daily record rings in its second. A second copy started the same way
# shows its box and ends.
# Usage: autostart_window_test.sh PATH/TO/Tamiro. Exit 77 (skipped) where the X tools are missing.
set -u
program=$1

for tool in Xvfb xwininfo trayer xdotool iconv; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

source "$(dirname "$0")/x_session.sh"
start_x_session tamiro-autostart-test

start_tray

mkdir -p "$work/config/tamiro" "$work/data/tamiro" "$work/run" "$work/cwd"
chmod 700 "$work/run"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb
cd "$work/cwd"

# What an earlier run left: the switch on, one ticked daily record due soon, the schedule started.
gbk() { iconv -f UTF-8 -t GBK | sed 's/$/\r/'; }
printf 'REGEDIT4\n\n[HKEY_USERS\\.DEFAULT\\Software\\Korvelund\\Tamiro]\n"Kjyx"="true"\n\n' | gbk \
  >"$work/config/tamiro/HKEY_USERS.reg"
due=$(date -d '+20 seconds' +%H:%M:%S)
printf '[0]\nFDatetime=%s\nFNxfs=每天都响\nFShijian=\nFNzls=%s\nFChecked=true\n[VeloraSession]\nAlarmStarted=true\n' \
  "$due" "$(dirname "$program")/nl.mp3" | gbk >"$work/data/tamiro/session.List"

"$program" --autostart >"$work/first.log" 2>&1 &
first=$!
pids+=($first)

log() { iconv -f GBK -t UTF-8 "$work/cwd/Tamiro.Log" 2>/dev/null; }
wait_for 150 bash -c "iconv -f GBK -t UTF-8 '$work/cwd/Tamiro.Log' | grep -q '闹钟已经启动．'" \
  || { log; cat "$work/first.log"; fail "the kept schedule was not started"; }
log | grep -q '已恢复上次的闹钟列表，共读入 1 条记录．' || { log; fail "no restore line"; }
wait_for 100 bash -c "xwininfo -root -tree | grep -qE '^ {6,}0x.*\\(\"TFrm_Tamiro\" \"TFrm_Tamiro\"\\)'" \
  || { xwininfo -root -tree; fail "the tray icon did not appear in the tray"; }
# No top-level window of ours is viewable (the tray icon is not top-level).
for id in $(xwininfo -root -tree | grep -E '^     0x[0-9a-f]+ .*\("TFrm_Tamiro" "TFrm_Tamiro"\)' | awk '{print $1}'); do
  xwininfo -id "$id" | grep -q 'Map State: IsViewable' && fail "a window was mapped: $(xwininfo -id "$id")"
done

# A second copy from the same entry shows the box and ends with 0.
timeout 10 "$program" --autostart >"$work/second.log" 2>&1 &
second=$!
pids+=($second)
wait_for 100 xdotool search --name '^已经运行$' || { cat "$work/second.log"; fail "the second copy showed no box"; }
box=$(xdotool search --name '^已经运行$' | head -1)
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key --window "$box" Return 2>/dev/null
wait "$second"
rc=$?
[[ $rc -eq 0 ]] || fail "the second copy ended with $rc"

wait_for 400 bash -c "iconv -f GBK -t UTF-8 '$work/cwd/Tamiro.Log' | grep -q '闹钟响了'" \
  || { log; fail "the restored record did not ring at $due"; }
log | grep '闹钟响了' | grep -q "$due" || { log; fail "it rang, but not at $due"; }
for id in $(xwininfo -root -tree | grep -E '^     0x[0-9a-f]+ .*\("TFrm_Tamiro" "TFrm_Tamiro"\) +534x256' | awk '{print $1}'); do
  xwininfo -id "$id" | grep -q 'Map State: IsViewable' && fail "the ring mapped the window"
done

kill -TERM "$first"
wait "$first"
grep -q 'AlarmStarted=true' "$work/data/tamiro/session.List" || fail "the exit did not keep the started schedule"
echo "1 passed, 0 failed"

#!/usr/bin/env bash
# One session of scripts/screenshots.sh on a virtual X screen of 1366 x 768 (run by xvfb-run):
# starts openbox and vorn on the program folder HOME with DRAWING, grabs the window, its panel
# pages, a menu and the options dialog's tabs into PREFIX-*.png, and ends vorn.
# Usage: screenshots_session.sh VORN HOME DRAWING LAYOUT PREFIX   (LAYOUT: machine or vertical)
# The same program and folder give the same pictures: the clock the program reads stands still
# at one time (the log lines' times), the window stands where the program places it, and each
# picture is taken once the screen has stopped changing, never after a fixed wait.
set -u
vorn=$1 home=$2 drawing=$3 layout=$4 prefix=$5
unset QT_QPA_PLATFORM
openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 1200); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
# The wall clock stands at one time; the timers' own clock runs.
faketime_lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -1)
[ -n "$faketime_lib" ] || { echo "no libfaketime: scripts/setup.sh installs it"; exit 1; }
LD_PRELOAD=$faketime_lib FAKETIME='2026-01-05 09:00:00' FAKETIME_DONT_FAKE_MONOTONIC=1 \
  VORN_HOME=$home VORN_TEST_PANELS=1 "$vorn" "$drawing" >"$prefix.vorn.log" 2>&1 &
vp=$!
finish() {
  kill "$vp" 2>/dev/null; wait "$vp" 2>/dev/null
  kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null
}
trap finish EXIT
wid=$(timeout 150 xdotool search --sync --onlyvisible --pid "$vp" --name 'vorn' | head -1)
[ -n "$wid" ] || { echo "no window"; cat "$prefix.vorn.log"; exit 1; }
# The program reports its panels once the window has settled where it stays.
for _ in $(seq 1800); do grep -q '^vorn panel CvornView' "$prefix.vorn.log" && break; sleep 0.1; done
grep -q '^vorn panel CvornView' "$prefix.vorn.log" || { echo "the window did not settle"; exit 1; }

shot=$prefix.shot
# still [WxH+X+Y]: waits until two grabs in a row (of the screen, or of that part) are the
# same, and leaves the last in $shot.png; fails after two minutes of change.
still() {
  local crop=${1:+-crop $1 +repage}
  import -window root $crop "$shot.png"
  for _ in $(seq 600); do
    sleep 0.2
    import -window root $crop "$shot.new.png"
    if [ "$(compare -metric AE "$shot.png" "$shot.new.png" null: 2>&1)" = 0 ]; then
      rm -f "$shot.new.png"
      return 0
    fi
    mv "$shot.new.png" "$shot.png"
  done
  echo "the screen did not settle for $prefix ${1:-}"
  return 1
}
# grab NAME [WxH+X+Y]: the screen, or the part of it that shows what the picture is about,
# once it is still.
grab() { still "${2:-}" && mv "$shot.png" "$prefix-$1.png"; }
# changed [WxH+X+Y]: waits until the screen (or that part) differs from the last grab, for a
# step whose result shows there; two minutes at most.
last=
mark() { import -window root ${1:+-crop $1 +repage} "$shot.mark.png"; }
changed() {
  for _ in $(seq 600); do
    import -window root ${1:+-crop $1 +repage} "$shot.now.png"
    [ "$(compare -metric AE "$shot.mark.png" "$shot.now.png" null: 2>&1)" = 0 ] || return 0
    sleep 0.1
  done
  echo "no change on the screen for $prefix ${1:-}"
  return 1
}

# The places of the panels' first tabs, of the first menu and of the view on this screen, as
# the window lays them out at 1366 x 768 (see the main pictures), and the parts of the screen
# the panels' pages take.
# The drawing (200 x 60 mm) stands at the work area's origin: the wheel zooms in on its middle,
# and the middle button drags that to the middle of the view.
side_tab1="260 130" side_part=1366x112+0+113 side_drawing="176 562" side_zoom=11 side_to="700 390"
right_tab1="1028 222" right_part=392x646+974+110 right_drawing="86 687" right_zoom=8 right_to="515 420"
# The middles of the eleven menu titles, in language 0 (both languages) and in English.
zh_titles="40 111 184 280 380 473 567 657 757 854 978"
en_titles="34 89 145 207 271 336 402 462 518 574 642"
view_middle="500 400"

if [ "$layout" = machine ]; then
  tab1=$side_tab1 part=$side_part pages=10 drawing_at=$side_drawing zoom=$side_zoom to=$side_to
else
  tab1=$right_tab1 part=$right_part pages=2 drawing_at=$right_drawing zoom=$right_zoom to=$right_to
fi
xdotool mousemove $drawing_at
for _ in $(seq "$zoom"); do mark; xdotool click 4; changed || exit 1; done
still || exit 1
mark
xdotool mousedown 2 mousemove $to mouseup 2
changed || exit 1
xdotool mousemove $view_middle
grab main || exit 1
if [ "$layout" = machine ]; then grab status 1366x30+0+738 || exit 1; fi
# The first tab, then the wheel over the tab bar turns the pages one at a time; each page is
# grabbed once the program has shown it.
xdotool mousemove $tab1 click 1
for p in $(seq "$pages"); do
  grab "page$p" "$part" || exit 1
  mark "$part"
  xdotool click 5
  [ "$p" -eq "$pages" ] || changed "$part" || exit 1
done

if [ "$layout" = machine ]; then
  # Each of the eleven menus by a click on its title, the one before closed: keys from menu to
  # menu would open a submenu that comes first (Industry's) instead of the next menu.
  import -window root "$shot.closed.png"
  case $(basename "$prefix") in
    zh-*) titles=$zh_titles ;;
    *) titles=$en_titles ;;
  esac
  m=0
  for x in $titles; do
    m=$((m + 1))
    mark
    xdotool mousemove "$x" 29 click 1
    changed || exit 1
    # The picture shows the menu open: still, and unlike the window without one.
    for _ in $(seq 60); do
      still || exit 1
      [ "$(compare -metric AE "$shot.png" "$shot.closed.png" null: 2>&1)" = 0 ] || break
    done
    [ "$(compare -metric AE "$shot.png" "$shot.closed.png" null: 2>&1)" = 0 ] && { echo "menu $m did not open"; exit 1; }
    mv "$shot.png" "$prefix-menu$m.png"
    mark
    xdotool key Escape
    changed || exit 1
  done
  # The options dialog from the view's P key; Ctrl+Tab turns its tabs.
  xdotool mousemove $view_middle click 3
  xdotool key p
  # The dialog is the window the window manager makes active once it opens.
  dlg=
  for _ in $(seq 1200); do
    dlg=$(xdotool getactivewindow 2>/dev/null)
    [ -n "$dlg" ] && [ "$dlg" != "$wid" ] && xdotool getwindowname "$dlg" | grep -q config && break
    dlg=
    sleep 0.1
  done
  [ -n "$dlg" ] || { echo "no options dialog"; exit 1; }
  # Its client area where it stands on the screen, once the window manager has placed it.
  place=
  for _ in $(seq 600); do
    now=$(xwininfo -id "$dlg" | sed -n 's/ *Absolute upper-left X: */X=/p; s/ *Absolute upper-left Y: */Y=/p;
                                        s/ *Width: */W=/p; s/ *Height: */H=/p' | tr '\n' ' ')
    [ -n "$place" ] && [ "$now" = "$place" ] && break
    place=$now
    sleep 0.2
  done
  eval "$place"
  for t in 1 2 3 4 5 6; do
    grab "options$t" "${W}x${H}+${X}+${Y}" || exit 1
    mark "${W}x${H}+${X}+${Y}"
    xdotool key ctrl+Tab
    [ "$t" -eq 6 ] || changed "${W}x${H}+${X}+${Y}" || exit 1
  done
  xdotool key Escape
fi
exit 0

#!/usr/bin/env bash
# One session of scripts/screenshots.sh on a virtual X screen of 1366 x 768 (run by xvfb-run):
# starts openbox and vorn on the program folder HOME with DRAWING, grabs the window, its panel
# pages, a menu and the options dialog's tabs into PREFIX-*.png, and ends vorn.
# Usage: screenshots_session.sh VORN HOME DRAWING LAYOUT PREFIX   (LAYOUT: machine or vertical)
set -u
vorn=$1 home=$2 drawing=$3 layout=$4 prefix=$5
unset QT_QPA_PLATFORM
openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
VORN_HOME=$home "$vorn" "$drawing" >"$prefix.vorn.log" 2>&1 &
vp=$!
finish() {
  kill "$vp" 2>/dev/null; wait "$vp" 2>/dev/null
  kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null
}
trap finish EXIT
wid=$(timeout 150 xdotool search --sync --onlyvisible --pid "$vp" --name 'vorn' | head -1)
[ -n "$wid" ] || { echo "no window"; cat "$prefix.vorn.log"; exit 1; }
sleep 4  # the first polls of the machine reach the status panes

# grab NAME [WxH+X+Y]: the screen, or the part of it that shows what the picture is about.
grab() { import -window root ${2:+-crop "$2" +repage} "$prefix-$1.png"; }
# The places of the panels' first tabs, of the first menu and of the view on this screen, as
# the window lays them out at 1366 x 768 (see the main pictures), and the parts of the screen
# the panels' pages take.
# The drawing (200 x 60 mm) stands at the work area's origin: the wheel zooms in on its middle,
# and the middle button drags that to the middle of the view.
side_tab1="260 130" side_part=1366x112+0+113 side_drawing="178 537" side_zoom=11 side_to="700 390"
right_tab1="1028 222" right_part=392x646+974+110 right_drawing="104 682" right_zoom=8 right_to="515 420"
first_menu="40 29"
view_middle="500 400"

if [ "$layout" = machine ]; then
  tab1=$side_tab1 part=$side_part pages=10 drawing_at=$side_drawing zoom=$side_zoom to=$side_to
else
  tab1=$right_tab1 part=$right_part pages=2 drawing_at=$right_drawing zoom=$right_zoom to=$right_to
fi
xdotool mousemove $drawing_at
for _ in $(seq "$zoom"); do xdotool click 4; sleep 0.1; done
xdotool mousedown 2; sleep 0.2
xdotool mousemove $to; sleep 0.3
xdotool mouseup 2
sleep 0.5
xdotool mousemove $view_middle
sleep 1
grab main
[ "$layout" = machine ] && grab status 1366x30+0+738
# The first tab, then the wheel over the tab bar turns the pages one at a time.
xdotool mousemove $tab1 click 1
sleep 0.8
for p in $(seq "$pages"); do
  grab "page$p" "$part"
  xdotool click 5
  sleep 0.8
done

if [ "$layout" = machine ]; then
  # The first menu, then Right opens the next one, up to the eleventh.
  xdotool mousemove $first_menu click 1
  sleep 1
  for m in $(seq 11); do
    grab "menu$m"
    xdotool key Right
    sleep 0.8
  done
  xdotool key Escape
  sleep 0.5
  # The options dialog from the view's P key; Ctrl+Tab turns its tabs.
  xdotool mousemove $view_middle click 3
  sleep 0.5
  xdotool key p
  # The dialog is the window the window manager makes active once it opens.
  dlg=
  for _ in $(seq 300); do
    dlg=$(xdotool getactivewindow 2>/dev/null)
    [ -n "$dlg" ] && [ "$dlg" != "$wid" ] && xdotool getwindowname "$dlg" | grep -q config && break
    dlg=
    sleep 0.1
  done
  [ -n "$dlg" ] || { echo "no options dialog"; exit 1; }
  sleep 1
  # Its client area where it stands on the screen.
  eval "$(xwininfo -id "$dlg" | sed -n 's/ *Absolute upper-left X: */X=/p; s/ *Absolute upper-left Y: */Y=/p;
                                        s/ *Width: */W=/p; s/ *Height: */H=/p')"
  for t in 1 2 3 4 5 6; do
    grab "options$t" "${W}x${H}+${X}+${Y}"
    xdotool key ctrl+Tab
    sleep 0.8
  done
  xdotool key Escape
  sleep 0.5
fi
exit 0

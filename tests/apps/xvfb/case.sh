#!/bin/sh
# Opens a page in a real window on a private X server and drives it from
# outside with xdotool, as a user would; the page's expect lines (in its
# actions file, run by lumen meanwhile) decide, plus a few checks here.
# usage: case.sh LUMEN CASE [DRAGSOURCE]   (run inside xvfb-run)
set -u
lumen=$1
name=$2
# The drop case's drag source, another program (built beside the tests).
dragsource=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
out=$work/out.txt
pid=
wid=
# xdotool reads typed text in the locale's encoding.
export LC_ALL=C.UTF-8
trap 'rm -rf "$work"' EXIT

fail() {
  echo "$name: $*"
  cat "$out"
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  exit 1
}

# Polls the command every 0.1 s, up to N times.
await_for() {
  n=$1
  shift
  i=0
  until "$@"; do
    i=$((i + 1))
    [ $i -lt "$n" ] || return 1
    sleep 0.1
  done
}

# ... for up to 5 s.
await() { await_for 50 "$@"; }

printed() { grep -qxF "$1" "$out"; }

# lumen's visible windows other than the page window (and another
# program's, $owid), "X Y WIDTH HEIGHT" a line, left to right.
owid=
popups() {
  for w in $(xdotool search --onlyvisible --class lumen 2>/dev/null); do
    [ "$w" = "$wid" ] && continue
    [ "$w" = "$owid" ] && continue
    eval "$(xdotool getwindowgeometry --shell "$w")"
    echo "$X $Y $WIDTH $HEIGHT"
  done | sort -n
}

npopups() { [ "$(popups | wc -l)" -eq "$1" ]; }

# The Nth pop-up's position as px py.
popup() {
  set -- $(popups | sed -n "${1}p")
  px=${1:-0}
  py=${2:-0}
}

# PAGE ACTIONS TITLE
start() {
  (cd "$work" && exec "$lumen" --actions "$here/$2" "$here/$1") >"$out" 2>&1 &
  pid=$!
  await xdotool search --onlyvisible --name "$3" >/dev/null || fail "no window"
  wid=$(xdotool search --onlyvisible --name "$3" | head -n 1)
}

finish() {
  wait "$pid"
  rc=$?
  pid=
  [ $rc -eq 0 ] || fail "lumen ended with $rc"
}

# A menu opens where the pointer is, with its rows at these heights from
# its top: First 3..23, a separator, More 29..49, Last 49..69.
menu_open() {
  xdotool mousemove --window "$wid" "$1" "$2" click 1
  await npopups 1 || fail "no pop-up after a click at $1,$2"
  popup 1
  eval "$(xdotool getmouselocation --shell)"
  [ "$px" -eq "$X" ] && [ "$py" -eq "$Y" ] || fail "the pop-up is at $px,$py, the pointer at $X,$Y"
}

# The first pop-up (a menu, a tooltip) lies wholly on the screen.
on_screen() {
  set -- $(popups | sed -n 1p) $(xdotool getdisplaygeometry)
  [ "$1" -ge 0 ] && [ "$2" -ge 0 ] && [ $(($1 + $3)) -le "$5" ] && [ $(($2 + $4)) -le "$6" ] ||
    fail "the pop-up at $1,$2 ($3 x $4) leaves the $5 x $6 screen"
  px=$1
  py=$2
}

case "$name" in
  menu_click)
    start menu.xul menu-click.txt "Menu in a window"
    menu_open 50 40
    xdotool mousemove $((px + 30)) $((py + 59)) click 1
    await npopups 0 || fail "the menu stayed open after a click on an item"
    await printed "closed" || fail "the menu loop did not end"
    # The grab went with the menu: the page window takes clicks again, also
    # after it was moved to the screen's corner, where the menu turns to
    # stay on the screen.
    set -- $(xdotool getdisplaygeometry)
    xdotool windowmove "$wid" $(($1 - 310)) $(($2 - 210))
    sleep 0.3
    xdotool mousemove --window "$wid" 290 190 click 1
    await npopups 1 || fail "no pop-up in the corner"
    await printed "popup 290,190" || fail "the page saw the click elsewhere"
    on_screen
    xdotool mousemove $((px + 30)) $((py + 13)) click 1
    await npopups 0 || fail "the second menu stayed open"
    finish
    ;;
  menu_escape)
    start menu.xul menu-escape.txt "Menu in a window"
    menu_open 50 40
    xdotool key Escape
    await npopups 0 || fail "Escape left the menu open"
    # A click outside every window of ours closes it too, and goes nowhere.
    menu_open 60 50
    xdotool mousemove 900 700 click 1
    await npopups 0 || fail "a click outside left the menu open"
    finish
    ;;
  menu_sub)
    start menu.xul menu-sub.txt "Menu in a window"
    menu_open 50 40
    # Resting on "More" opens its sub-menu beside it.
    xdotool mousemove $((px + 30)) $((py + 39))
    await npopups 2 || fail "no sub-menu"
    top=$px
    popup 2
    [ "$px" -gt "$top" ] || fail "the sub-menu is not right of its menu"
    xdotool mousemove $((px + 30)) $((py + 13)) click 1
    await npopups 0 || fail "the menus stayed open"
    await printed "closed" || fail "the menu loop did not end"
    # Keys reach the open menus: Escape closes the sub-menu only, Up goes
    # from "More" to "First" over the separator, Return chooses it.
    menu_open 50 40
    xdotool mousemove $((px + 30)) $((py + 39))
    await npopups 2 || fail "no sub-menu the second time"
    xdotool key Escape
    await npopups 1 || fail "Escape did not close just the sub-menu"
    xdotool key Up Return
    await npopups 0 || fail "Return left the menu open"
    finish
    ;;
  edit)
    start edit.xul edit.txt "Edit in a window"
    # Nobody moved the pointer onto the new window: it has the keyboard all
    # the same, as a window a desktop opens has.
    xdotool type --delay 40 "first"
    await printed "other first" || fail "the new window did not have the keyboard"
    xdotool mousemove --window "$wid" 50 21 click 1
    xdotool type --delay 40 "héllo wörld"
    await printed "changed héllo wörld" || fail "typed text did not arrive"
    xdotool key ctrl+a BackSpace
    await printed "changed " || fail "ctrl+a BackSpace did not empty the edit"
    # A dead key composes with the next one.
    xdotool type --delay 40 "zwölf € "
    xdotool key dead_grave a
    await printed "changed zwölf € à" || fail "the second text did not arrive"
    finish
    ;;
  button)
    start button.xul button.txt "Button in a window"
    await test -s "$work/normal.png" || fail "no first shot"
    xdotool mousemove --window "$wid" 60 32
    # The tip comes after the hover time and its own delay, while the page
    # still waits: timers run during lumen's wait.
    await_for 25 npopups 1 || fail "no tooltip within 2.5 s"
    on_screen
    eval "$(xdotool getmouselocation --shell)"
    [ "$py" -gt "$Y" ] || fail "the tooltip at $px,$py is not below the pointer at $X,$Y"
    await test -s "$work/hover.png" || fail "no hover shot"
    xdotool click 1
    await printed "clicked 1" || fail "the click did not reach the button"
    finish
    # Strip slices: hover red, normal green.
    command -v python3 >/dev/null || { echo "$name: passed (no python3: pixels not checked)"; exit 0; }
    python3 "$here/pixel.py" "$work/normal.png" 24 24 28a03c || fail "not the normal slice"
    python3 "$here/pixel.py" "$work/hover.png" 24 24 dc2828 || fail "not the hover slice"
    ;;
  combo)
    start combo.xul combo.txt "Combo in a window"
    # Another application's window beside ours.
    (cd "$work" && exec "$lumen" "$here/other.xul") >"$work/other.txt" 2>&1 &
    other=$!
    await xdotool search --onlyvisible --name "Another window" >/dev/null || fail "no other window"
    owid=$(xdotool search --onlyvisible --name "Another window" | head -n 1)
    # Without a window manager the other program takes the keyboard once its
    # window is up, which deactivates ours; the user gives it back.
    await_for 20 sh -c '[ "$(xdotool getwindowfocus)" = "$0" ]' "$owid"
    xdotool windowfocus --sync "$wid"
    # The list opens below the box (10..160 x 10..32) without taking the keyboard:
    # its rows are 14 high, one pixel in.
    xdotool mousemove --window "$wid" 60 21 click 1
    await npopups 1 || fail "no drop-down after a click on the box"
    popup 1
    xdotool mousemove $((px + 30)) $((py + 1 + 14 + 7)) click 1
    await printed "chose Pear" || fail "a click on Pear chose nothing"
    await npopups 0 || fail "the list stayed open after the choice"
    # Open again; a click into the other window closes it with nothing chosen.
    xdotool mousemove --window "$wid" 60 21 click 1
    await npopups 1 || fail "no drop-down the second time"
    xdotool mousemove --window "$owid" 100 60 click 1
    await npopups 0 || fail "a click in another window left the list open"
    # Open once more; the keyboard going to the other program (Alt+Tab)
    # closes it too.
    xdotool windowfocus --sync "$wid"
    xdotool mousemove --window "$wid" 60 21 click 1
    await npopups 1 || fail "no drop-down the third time"
    xdotool windowfocus --sync "$owid"
    await npopups 0 || fail "the keyboard going to another program left the list open"
    finish
    kill "$other" 2>/dev/null
    [ "$(grep -c '^chose' "$out")" -eq 1 ] || fail "more than one choice"
    ;;
  keyboard)
    start keyboard.xul keyboard.txt "Sign in"
    # The page window has the keyboard; Tab reaches the first edit, then
    # the password, so nothing typed lands in the wrong field.
    xdotool key Tab
    xdotool type --delay 40 "ann"
    xdotool key Tab
    xdotool type --delay 40 "secret"
    xdotool key Return
    await printed "ok ann/secret" || fail "Return did not click OK with both fields filled"
    # Shift+Tab goes back to the user name, whose text Tab selected.
    xdotool key shift+Tab
    xdotool type --delay 40 "bob"
    xdotool key Return
    await printed "ok bob/secret" || fail "Shift+Tab did not go back to the user name"
    xdotool key Escape
    await printed "cancel" || fail "Escape did not click Cancel"
    finish
    ;;
  language)
    start language.xul language.txt "Greeter"
    # The switch to French retitles the window and widens the check box.
    await xdotool search --onlyvisible --name "Salutations" >/dev/null || fail "the title did not change"
    xdotool mousemove --window "$wid" 120 18 click 1
    await printed "start 1" || fail "the check box did not grow with its French label"
    # A window destroyed from outside ends lumen too.
    xdotool windowclose "$wid"
    finish
    ;;
  drop)
    start drop.xul drop.txt "Drop in a window"
    "$dragsource" "/tmp/grüße dir/файл 1.txt" /tmp/two.txt --text "a text from an editor: ünïcødé" \
      >"$work/source.txt" 2>&1 &
    source=$!
    await xdotool search --onlyvisible --name "Drag source" >/dev/null || fail "no drag source"
    swid=$(xdotool search --onlyvisible --name "Drag source" | head -n 1)
    # Press on an area, move past the drag threshold, then over the panel
    # (20..220 x 20..140 in the page) in steps, and release there.
    drag() {
      xdotool mousemove --window "$swid" "$1" 50 mousedown 1
      for d in 5 10 20 40; do xdotool mousemove --window "$swid" $(($1 + d)) 50; sleep 0.05; done
      for d in 0 4 8; do xdotool mousemove --window "$wid" $((60 + d)) 60; sleep 0.2; done
      xdotool mouseup 1
    }
    drag 50
    await grep -qx "end files" "$work/source.txt" || fail "the file drag did not end"
    await printed "dropped /tmp/two.txt" || fail "the files did not arrive"
    # A drop where no widget takes one: the source hears it was refused.
    xdotool mousemove --window "$swid" 50 50 mousedown 1
    for d in 5 10 20 40; do xdotool mousemove --window "$swid" $((50 + d)) 50; sleep 0.05; done
    for d in 0 4 8; do xdotool mousemove --window "$wid" $((250 + d)) 180; sleep 0.2; done
    xdotool mouseup 1
    await grep -qx "failed files" "$work/source.txt" || fail "a drop outside the panel was not refused"
    drag 150
    await printed "dropped a text from an editor: ünïcødé" || fail "the text did not arrive"
    finish
    kill "$source" 2>/dev/null
    printed "all dropped" || fail "the drops were not what was dragged"
    ;;
  *)
    echo "unknown case $name"
    exit 2
    ;;
esac
echo "$name: passed"

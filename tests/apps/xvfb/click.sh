#!/bin/sh
# Opens a page in a real window on a private X server, clicks into it with
# xdotool and checks that the page's handler saw the click.
# usage: click.sh LUMEN   (run inside xvfb-run)
set -u
here=$(dirname "$0")
"$1" --actions "$here/actions.txt" "$here/page.xul" &
pid=$!
wid=$(xdotool search --sync --onlyvisible --name "Click me" | head -n 1)
if [ -z "$wid" ]; then echo "no window"; kill $pid; exit 1; fi
sleep 0.5
xdotool mousemove --window "$wid" 50 40 click 1
wait $pid

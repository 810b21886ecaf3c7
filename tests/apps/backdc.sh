#!/bin/sh
# A check box directly on a coloured page window shows the window's colour
# behind its label, not a white box.
# usage: backdc.sh LUMEN
set -u
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$1" --headless --screenshot "$out/back.png" "$here/backdc/page.xul" || { echo "lumen failed"; exit 1; }
command -v python3 >/dev/null || { echo "no python3: pixels not checked"; exit 0; }
# Right of the short label, inside the check box.
python3 "$here/xvfb/pixel.py" "$out/back.png" 100 20 3366cc || { echo "not the window's colour"; exit 1; }

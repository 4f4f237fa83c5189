#!/usr/bin/env bash
# Builds the app and starts it (under Xvfb when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Plexadrome under xvfb-run (a virtual screen, nothing is shown)."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ./build/plexadrome
fi
exec ./build/plexadrome

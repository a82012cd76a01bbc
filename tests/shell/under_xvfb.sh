#!/bin/sh
# Runs a test binary on a private X server; where there is none, the binary runs
# offscreen and its tests that need X skip themselves.
if command -v xvfb-run >/dev/null 2>&1; then
  QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1024x768x24" "$@"
fi
QT_QPA_PLATFORM=offscreen exec "$@"

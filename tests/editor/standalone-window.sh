#!/bin/sh
# Starts the Standalone app on a virtual X display (the machine has no sound card: it must
# still start and show its editor) and checks a screenshot for the faceplate.
#   standalone-window.sh <Vesk Standalone executable> <screenshot.png>
exec "$(dirname "$0")/window-screenshot.sh" Vesk "$2" "$1"

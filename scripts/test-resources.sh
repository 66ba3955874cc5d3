#!/usr/bin/env bash
# Writes the resource file the test scripts hand ctest (--resource-spec-file): this machine's
# cores, one slot each, as nproc counts them (so a run under taskset gets the cores it has).
# A test that keeps a core busy asks for one slot; one that mostly waits asks for none
# (tests/CMakeLists.txt, VESK_BUSY), and ctest runs two tests more than cores (-j), so the
# waiting ones run beside the work. A build asks for one slot too: its compiler jobs and a busy
# test beside it share the cores, which leaves none idle.
#   usage: test-resources.sh FILE
set -euo pipefail
printf '{"version": {"major": 1, "minor": 0}, "local": [{"cores": [{"id": "0", "slots": %d}]}]}\n' \
    "$(nproc)" > "$1"

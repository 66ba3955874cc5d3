#!/usr/bin/env bash
# Runs the arm64 oracle suite under emulation with the reference engine in a native process:
# the emulated program sends each block to vesk-oracle-reference through two named pipes and
# compares its own output with what comes back (tests/engine/ReferenceEngine.h). The
# reference, plain double-precision code, is most of the suite's work, and emulated it is
# slow; natively it costs little.
#   usage: oracle-native-reference.sh REFERENCE_PROGRAM ARM64_PROGRAM [ARG...]
set -uo pipefail
reference=$1
shift
pipes=$(mktemp -d "${TMPDIR:-/tmp}/vesk-oracle.XXXXXX")
mkfifo "$pipes/requests" "$pipes/replies"
"$reference" < "$pipes/requests" > "$pipes/replies" &
server=$!
# A suite that compares nothing never opens the pipes: the reference is then still waiting
# for them, and is ended here.
trap 'kill "$server" 2> /dev/null; wait "$server" 2> /dev/null; rm -rf "$pipes"' EXIT
VESK_ORACLE_REQUESTS=$pipes/requests VESK_ORACLE_REPLIES=$pipes/replies \
    "$(dirname "$0")/run-arm64.sh" "$@"

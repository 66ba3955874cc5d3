#!/usr/bin/env bash
# Runs an arm64 program on this amd64 machine under user-mode emulation: the arm64 loader of
# the cross toolchain, the arm64 libraries of multiarch. usage: run-arm64.sh PROGRAM [ARG...]
exec qemu-aarch64 -L /usr/aarch64-linux-gnu -E LD_LIBRARY_PATH=/usr/lib/aarch64-linux-gnu "$@"

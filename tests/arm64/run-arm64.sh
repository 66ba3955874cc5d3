#!/usr/bin/env bash
# Runs an arm64 program on this amd64 machine under user-mode emulation, with the arm64 loader
# and libraries of multiarch (/lib/ld-linux-aarch64.so.1, /usr/lib/aarch64-linux-gnu).
# usage: run-arm64.sh PROGRAM [ARG...]
#
# Not the cross toolchain's loader (/usr/aarch64-linux-gnu, qemu's usual -L): it comes from
# another build of glibc than the multiarch libc.so.6 the programs load, and the two disagree
# on their shared internals (pthread_create never returned).
exec qemu-aarch64 -L / "$@"

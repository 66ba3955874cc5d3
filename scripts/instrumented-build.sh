#!/usr/bin/env bash
# Configures and builds one instrumented build folder, build-KIND:
#   bash scripts/instrumented-build.sh address [TARGET...]   clang, ASan + UBSan (JUCE's headers
#        precompiled, cmake/PrecompiledJuce.cmake), and the
#        fuzzers: the sanitized suite (scripts/sanitize.sh) and the fuzzers
#        (scripts/fuzz.sh) share it, so the project is compiled once for both
#   bash scripts/instrumented-build.sh thread [TARGET...]    g++, ThreadSanitizer
# With no TARGET, everything the folder configures is built.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:?address or thread}
shift
build_dir=build-$kind
case $kind in
    address) compilers=(CC=clang CXX=clang++); options=(-DVESK_SANITIZE=address -DVESK_FUZZ=ON -DVESK_PRECOMPILED_JUCE=ON) ;;
    thread) compilers=(); options=(-DVESK_SANITIZE=thread) ;;
    *) echo "instrumented-build.sh: address or thread" >&2; exit 2 ;;
esac
if [ "$kind" = address ]; then
    command -v clang++ > /dev/null || { echo "clang++ is missing (bash scripts/setup.sh --release)" >&2; exit 1; }
fi
env "${compilers[@]}" cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" \
    -DVESK_BUILD_BENCHMARKS=OFF > /dev/null
if [ $# -gt 0 ]; then
    cmake --build "$build_dir" -j"$(nproc)" --target "$@"
else
    cmake --build "$build_dir" -j"$(nproc)"
fi

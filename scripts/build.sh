#!/usr/bin/env bash
# Builds the front-end and the host into build/. Concurrent callers in one checkout take turns
# (one lock per checkout), since both write dist/ and build/.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
exec 9>".build.lock"
flock 9
# A configure that failed leaves a cache but no build files: configure again then. Options in
# PLEXADROME_CMAKE_OPTIONS (scripts/test.sh turns warnings into errors so) configure every time.
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ] || [ ! -f "$BUILD_DIR/Makefile" ] || [ -n "${PLEXADROME_CMAKE_OPTIONS:-}" ]; then
  # shellcheck disable=SC2086 # one word per option
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${PLEXADROME_CMAKE_OPTIONS:-} >/dev/null
fi
cmake --build "$BUILD_DIR" -j"$(nproc)" "$@"

#!/usr/bin/env bash
# Installs the program as a distribution package does (prefix /usr, staged under DESTDIR) and as
# a user does (a plain prefix), starts each installed program under Xvfb and checks that a large
# answer reaches the page through the web process module (tests/install). Needs the front-end
# build in dist/ and the tree build/ of scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A tree configured for the prefix /usr, where GNUInstallDirs names Debian's library folder
# (lib/x86_64-linux-gnu); it embeds the dist/ of build/, so it takes the same lock.
# Unoptimised: the check is about where files go, and the tree compiles in half the time.
flock .build.lock sh -c 'cmake -S . -B build-install -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O0 \
  -DCMAKE_INSTALL_PREFIX=/usr -DPLEXADROME_FRONTEND=OFF -DPLEXADROME_TESTS=OFF -DPLEXADROME_BENCH=OFF >/dev/null &&
  cmake --build build-install -j"$(nproc)" --target plexadrome plexadrome_web_process >/dev/null'
DESTDIR="$work/stage" cmake --install build-install >/dev/null
# build/, configured for the default prefix, installed under plain temporary ones; one of them
# loses its module.
cmake --install build --prefix "$work/prefix" >/dev/null
cmake --install build --prefix "$work/bare" >/dev/null
rm "$work"/bare/lib*/plexadrome/web-extensions/libplexadrome_web_process.so

export PLEXADROME_INSTALLED="$work/stage/usr/bin/plexadrome:$work/prefix/bin/plexadrome"
export PLEXADROME_INSTALLED_BARE="$work/bare/bin/plexadrome"
xvfb-run -a -s "-screen 0 1280x1024x24" node --test --test-concurrency=1 tests/install/

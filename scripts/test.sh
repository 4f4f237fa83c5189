#!/usr/bin/env bash
# Builds everything and runs every test: native (GoogleTest under CTest, format and clang-tidy
# checks; the same tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and each
# fuzz target for a fixed time), Prettier over the front-end, tests and benchmarks, front-end
# (type check, ESLint, Vitest), end to end (the real app under Xvfb, driven by WebKitWebDriver)
# and the installed program (scripts/install_check.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
PLEXADROME_CMAKE_OPTIONS=-DPLEXADROME_WERROR=ON bash scripts/build.sh

status=0
echo "== native tests"
ctest --test-dir build --output-on-failure -j"$(nproc)" || status=1

echo "== native format and static checks"
clang-format --dry-run --Werror $(git ls-files '*.cpp' '*.hpp' | grep -E '^(src|tests/native|tests/fuzz|tools|bench/native)/') || status=1
npx prettier --check "{web,tests,bench}/**/*.{ts,tsx,mjs,css}" || status=1
run-clang-tidy -p build -quiet -j"$(nproc)" "$PWD/(src|tools)/" 2>&1 | { grep -vE '^(clang-tidy-[0-9]+ |[0-9]+ warnings? generated)' || true; } || status=1

# A tree of its own (build-asan, clang); it embeds the dist/ that the build above made, so it
# takes the same lock.
echo "== native tests under AddressSanitizer and UndefinedBehaviorSanitizer"
if flock .build.lock sh -c 'cmake --preset asan >/dev/null && cmake --build --preset asan -j"$(nproc)"'; then
  ctest --preset asan -j"$(nproc)" || status=1
  echo "== fuzz targets (tests/fuzz), a fixed time each"
  ctest --preset fuzz -j"$(nproc)" || status=1
else
  status=1
fi

echo "== front-end type check, lint and tests"
npx tsc --noEmit -p tsconfig.json || status=1
npx eslint . || status=1
npx vitest run || status=1

echo "== end-to-end tests"
export PLEXADROME_BIN="$PWD/build/plexadrome"
xvfb-run -a -s "-screen 0 1280x1024x24" node --test --test-concurrency=1 tests/e2e/ || status=1

echo "== install check: the installed program finds its web process module"
bash scripts/install_check.sh || status=1

exit $status

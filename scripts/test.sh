#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the packages, builds everything twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs the whole test suite on both builds, headless; between
# the two, builds the Debian package and checks it installed. Last, builds the fuzz targets
# with clang and runs each once over its seeds, so that they keep building and every seed
# still passes the sanitizers there (long fuzzing runs are by hand: tests/fuzz/CMakeLists.txt).
# Tests are asked for explicitly, and a build tree that holds none fails rather than passing
# by running nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERNSCOPE_TESTS=ON
cmake --build build -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --no-tests=error --output-on-failure -j "$jobs"
# The Debian package of the release build, installed, checked and removed again; its
# thumbnailer is tried on a Windows library the tests' fixture maker writes.
seeds=$(mktemp -d)
build/tests/fuzz_seeds "$seeds"
bash scripts/check-package.sh "$seeds/exe/$(ls -v "$seeds/exe" | head -n 1)"
rm -rf "$seeds"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFERNSCOPE_SANITIZE=ON -DFERNSCOPE_BENCH=OFF -DFERNSCOPE_TESTS=ON
cmake --build build-asan -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build-asan --no-tests=error --output-on-failure -j "$jobs"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERNSCOPE_FUZZ=ON -DFERNSCOPE_TESTS=OFF -DFERNSCOPE_BENCH=OFF
cmake --build build-fuzz -j "$jobs"
seeds=$(mktemp -d)
build/tests/fuzz_seeds "$seeds"
for folder in "$seeds"/*/; do
  reader=$(basename "$folder")
  LSAN_OPTIONS=suppressions=tests/fuzz/lsan.supp "build-fuzz/tests/fuzz/fuzz_$reader" -rss_limit_mb=512 "$folder"*
done
rm -rf "$seeds"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, configures and builds into build/, runs every test.
# The exit code is CTest's.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

JOBS=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$JOBS"

export QT_QPA_PLATFORM=offscreen

exec ctest --test-dir build --output-on-failure -j"$JOBS" --timeout 300 "$@"

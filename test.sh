#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, configures and builds into build/, runs every test.
# The exit code is CTest's. Arguments go to CTest; TARNIX_CMAKE_ARGS (words) to the configure
# step, e.g. TARNIX_CMAKE_ARGS=-DTARNIX_WERROR=ON ./test.sh
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

JOBS=$(nproc 2>/dev/null || echo 2)
read -ra cmakeArgs <<<"${TARNIX_CMAKE_ARGS:-}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cmakeArgs[@]}" >/dev/null
cmake --build build -j"$JOBS"

export QT_QPA_PLATFORM=offscreen

exec ctest --test-dir build --output-on-failure -j"$JOBS" --timeout 300 "$@"

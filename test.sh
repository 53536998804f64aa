#!/usr/bin/env bash
# Installs what is missing, builds everything from nothing and runs every test, then a short
# smoke run of the benchmarks and a build of the project pulled into another one.
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup
rm -rf build/test build/embedded
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/test
(cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300)

echo "== Debian package, made from the test build and checked"
cpack --config build/test/CPackConfig.cmake -B build/test/package
old_register=../shared/fixtures/legacy/intake-2019.mdb
packaging/check-deb.sh build/test/package/vanteo_*.deb $([ -f "$old_register" ] && echo "$old_register")

echo "== benchmark smoke run"
QT_QPA_PLATFORM=offscreen build/test/bench/bench_student_list 2000
QT_QPA_PLATFORM=offscreen build/test/bench/bench_sort_list 2000
QT_QPA_PLATFORM=offscreen build/test/bench/bench_register_ops 2000
build/test/bench/bench_export 2000
QT_QPA_PLATFORM=offscreen build/test/bench/bench_report 500

echo "== pulled in with add_subdirectory()"
cmake -S scripts/embedded -B build/embedded -G Ninja -DVANTEO_SOURCE_DIR="$PWD"
cmake --build build/embedded --target embedded_check
build/embedded/embedded_check

#!/usr/bin/env bash
# Installs what is missing, builds everything from nothing and runs every test, then a short
# smoke run of the benchmarks, a build of the project pulled into another one, the whole suite
# again under AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup
# Three configurations of one source tree: a compiler cache keyed on paths relative to the
# checkout lets a run reuse what an earlier run (of any clone) compiled.
# Debug information names the build directory; ccache leaves it out of its key so that a clone
# at another path still hits.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
rm -rf build/test build/embedded
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
cmake --build build/test
(cd build/test && QT_QPA_PLATFORM=offscreen ctest -j2 --output-on-failure --timeout 300)

echo "== Debian package, made from the test build and checked"
cpack --config build/test/CPackConfig.cmake -B build/test/package
old_register=../shared/fixtures/legacy/intake-2019.mdb
packaging/check-deb.sh build/test/package/vanteo_*.deb $([ -f "$old_register" ] && echo "$old_register")

echo "== benchmark smoke run"
QT_QPA_PLATFORM=offscreen build/test/bench/bench_student_list 2000 --rounds 1
QT_QPA_PLATFORM=offscreen build/test/bench/bench_sort_list 2000
QT_QPA_PLATFORM=offscreen build/test/bench/bench_register_ops 2000
build/test/bench/bench_export 2000 --rounds 1
QT_QPA_PLATFORM=offscreen build/test/bench/bench_report 500
QT_QPA_PLATFORM=offscreen build/test/bench/bench_server 2000
build/test/bench/bench_desks 50

echo "== pulled in with add_subdirectory()"
cmake -S scripts/embedded -B build/embedded -G Ninja -DVANTEO_SOURCE_DIR="$PWD" "${launcher[@]}"
cmake --build build/embedded --target embedded_check
build/embedded/embedded_check

echo "== the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer"
# Any finding ends the test that made it, and so fails the run. One test at a time: the leak
# checker stops every thread of a test at its exit, which failed once with two tests sharing the cores.
sanitize="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
rm -rf build/sanitize
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTEO_BUILD_BENCH=OFF "${launcher[@]}" \
  -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" -DCMAKE_MODULE_LINKER_FLAGS="$sanitize"
cmake --build build/sanitize
(export LSAN_OPTIONS="suppressions=$PWD/scripts/leak-suppressions.txt:print_suppressions=0"
  cd build/sanitize && \
  ASAN_OPTIONS=detect_leaks=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600)

echo "== fuzz targets, a short run of each on its seed corpus"
rm -rf build/fuzz
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DVANTEO_BUILD_FUZZ=ON -DVANTEO_BUILD_TESTS=OFF -DVANTEO_BUILD_BENCH=OFF
cmake --build build/fuzz --target fuzz_all
scripts/fuzz-smoke build/fuzz 10

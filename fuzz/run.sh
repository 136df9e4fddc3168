#!/usr/bin/env bash
# Builds every fuzz target and runs each for SECONDS (default 300) from its
# seed corpus (fuzz/corpus/<target>, which also keeps the inputs of every
# mended finding) plus what earlier runs found (<build>/corpus/<target>).
# Exits non-zero when a target crashes, hangs or a sanitizer reports; the
# input that did it is kept under <build>/artifacts/<target>/.
#   KARDIA_FUZZ_BUILD  build folder (default build-fuzz/ at the top)
#   FUZZ_CXX           compiler (default clang++-16)
#   FUZZ_PARALLEL      targets run at once (default 1)
#   JOBS               build jobs (default 2)
#   run.sh --build     builds the targets and runs none
set -euo pipefail
build_only=
[ "${1:-}" = --build ] && { build_only=1; shift; }
seconds=${1:-300}
here=$(cd "$(dirname "$0")" && pwd)
build=${KARDIA_FUZZ_BUILD:-$here/../build-fuzz}
parallel=${FUZZ_PARALLEL:-1}

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++-16}"
fi
cmake --build "$build" -j"${JOBS:-2}"
[ -z "$build_only" ] || exit 0

symbolizer=$(command -v llvm-symbolizer-16 || command -v /usr/lib/llvm-16/bin/llvm-symbolizer || command -v llvm-symbolizer || true)
[ -z "$symbolizer" ] || export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$symbolizer}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

dictionary() {
  case "$1" in
    app_cookies) echo "$here/dict/cookie.dict" ;;
    server_scripture_reference | app_import_list) echo "$here/dict/reference.dict" ;;
    *) echo "$here/dict/json.dict" ;;
  esac
}

run_target() {
  local target=$1
  local work="$build/corpus/$target" artifacts="$build/artifacts/$target" log="$build/logs/$target.log"
  mkdir -p "$work" "$artifacts" "$build/logs"
  "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -dict="$(dictionary "$target")" -artifact_prefix="$artifacts/" \
    "$work" "$here/corpus/$target" >"$log" 2>&1
}

targets=()
for source in "$here"/targets/*.fuzz.cpp; do
  name=$(basename "$source")
  targets+=("${name%.fuzz.cpp}")
done

declare -A pids
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  run_target "$target" &
  pids[$target]=$!
done

failed=0
printf '%-28s %12s %10s %8s  %s\n' target executions exec/s corpus result
for target in "${targets[@]}"; do
  status=0
  wait "${pids[$target]}" || status=$?
  log="$build/logs/$target.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  units=$(ls "$build/corpus/$target" | wc -l)
  if [ "$status" -eq 0 ]; then
    result=ok
  else
    result="FAILED (exit $status, log $log)"
    failed=1
  fi
  printf '%-28s %12s %10s %8s  %s\n' "$target" "${runs:-?}" "${speed:-?}" "$units" "$result"
done
if [ "$failed" -ne 0 ]; then
  for target in "${targets[@]}"; do
    log="$build/logs/$target.log"
    if grep -q -e 'ERROR: ' -e 'runtime error' -e 'deadly signal' -e 'timeout' "$log"; then
      echo "== $target"
      grep -m1 -A30 -e 'ERROR: ' -e 'runtime error' -e 'deadly signal' "$log" || tail -30 "$log"
      ls "$build/artifacts/$target"
    fi
  done
fi
exit "$failed"

#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz) and runs each for a bounded time, all in parallel,
# starting from its saved corpus. Fails when a target finds a crash, a leak or a hang.
set -uo pipefail
cd "$(dirname "$0")/../.."

seconds=${VEXTRAL_FUZZ_SECONDS:-60}
targets=()
for source in tests/fuzz/*_fuzz.cpp; do
  [ -e "$source" ] && targets+=("$(basename "$source" .cpp)")
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets"; exit 1; }

log_dir=build/test-logs
mkdir -p "$log_dir"
if ! { cmake --preset fuzz >"$log_dir/configure-fuzz.log" 2>&1 &&
       cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]}" \
         >"$log_dir/build-fuzz.log" 2>&1; }; then
  tail -n 40 "$log_dir/configure-fuzz.log" "$log_dir/build-fuzz.log"
  echo "build of the fuzz targets failed"
  exit 1
fi

pids=()
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  # New inputs go to a working folder in the build tree; the saved corpus is only read.
  work=build/fuzz/corpus-work/$name
  artifacts=build/fuzz/artifacts/$name/
  mkdir -p "$work" "$artifacts"
  build/fuzz/tests/fuzz/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$work" "tests/fuzz/corpus/$name" \
    >"$log_dir/fuzz-$name.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  if wait "${pids[$i]}"; then
    echo "${targets[$i]}: $(grep -E '^stat::number_of_executed_units' "$log_dir/fuzz-${targets[$i]%_fuzz}.log" | sed 's/.*: *//') runs, no failure"
  else
    echo "${targets[$i]} failed; see $log_dir/fuzz-${targets[$i]%_fuzz}.log:"
    tail -n 30 "$log_dir/fuzz-${targets[$i]%_fuzz}.log"
    status=1
  fi
done
exit $status

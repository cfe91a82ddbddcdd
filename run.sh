#!/usr/bin/env bash
# Set-up and entry points for a fresh Debian 12 machine.
#   ./run.sh test   install what is needed, build (release, address+undefined
#                   sanitizers, thread sanitizer) and run every test
#   ./run.sh build  install and build the release tree only
#   ./run.sh demo   install, build the release tree and render the demo
#                   phrase through the plug-in's default synth into a WAV file
#   ./run.sh bench  install, build the release tree, run the benchmarks and
#                   time the plug-in rendering 16 voices for 60 seconds
#   ./run.sh fuzz SECONDS
#                   build the fuzz tree (clang, libFuzzer, address and
#                   undefined sanitizers) and run every fuzz target for
#                   SECONDS; a crash fails and leaves its reproducer
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
JOBS=$(nproc)

PACKAGES=(build-essential g++ cmake ninja-build ccache pkg-config binutils
          libgtest-dev libgmock-dev googletest libbenchmark-dev
          libsndfile1-dev libpng-dev nlohmann-json3-dev libfftw3-dev locales
          libcairo2-dev libfreetype-dev libfontconfig-dev libx11-dev libxext-dev libxres-dev
          fonts-dejavu-core xvfb xauth imagemagick
          dpf-plugins-vst timgm6mb-soundfont alsa-utils sox abcmidi clang-format-14)
# Only the fuzz command needs these.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

need_install() {
  local missing=()
  for p in "${PACKAGES[@]}" "${EXTRA_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  echo "${missing[@]:-}"
}

install_deps() {
  local missing
  missing=$(need_install)
  if [[ -n "$missing" ]]; then
    if [[ $(id -u) -ne 0 ]]; then
      echo "missing packages; run as root:" >&2
      echo "  apt-get update && apt-get install -y $missing" >&2
      exit 1
    fi
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
  fi
  # Tests check number formatting under a locale with a decimal comma.
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    if [[ $(id -u) -eq 0 ]]; then
      sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
      grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
      locale-gen >/dev/null
    else
      echo "note: locale de_DE.UTF-8 is not generated; locale tests will be skipped" >&2
    fi
  fi
}

configure_build() {   # dir, build type, sanitizer
  local dir=$1 type=$2 san=$3
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DVN_SANITIZE="$san" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

EXTRA_PACKAGES=()
PASSED=0; FAILED=0
run_tests() {         # dir, extra ctest arguments
  local dir=$1; shift
  local log="$dir/ctest.log" rc=0
  (cd "$dir" && ctest --output-on-failure -j "$JOBS" "$@") 2>&1 | tee "$log" || rc=$?
  local line total failed
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1 || true)
  if [[ -n "$line" ]]; then
    failed=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$line")
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    PASSED=$((PASSED + total - failed)); FAILED=$((FAILED + failed))
  fi
  return $rc
}

cmd=${1:-test}
case "$cmd" in
  build)
    install_deps
    configure_build build/release Release ""
    ;;
  test)
    install_deps
    configure_build build/release Release ""
    configure_build build/asan Debug "address,undefined"
    configure_build build/tsan RelWithDebInfo "thread"
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    # Another maker's plug-in that a test hosts may leak; that is not ours.
    export LSAN_OPTIONS=suppressions=$ROOT/tests/tools/lsan_foreign_plugins.supp
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
    run_tests build/release
    run_tests build/asan
    # The thread-sanitizer tree runs the suites that exercise threads.
    status=0
    run_tests build/tsan -R 'Threads' || status=$?
    echo "$PASSED passed, $FAILED failed"
    exit $status
    ;;
  demo)
    install_deps
    configure_build build/release Release ""
    demo=build/release/demo
    mkdir -p "$demo"
    # Eight bars of chords, bass and melody (deliverables/demo/phrase.mid)
    # through the default synth: its first program, "Saw Lead", then from
    # bar five the "Warm Pad" that the file's program change selects.
    build/release/tools/vnhost/vnhost render build/release/vn_vst.so \
      --midi deliverables/demo/phrase.mid --out "$demo/demo_out.wav"
    echo "demo: output $ROOT/$demo/demo_out.wav"
    ;;
  bench)
    install_deps
    configure_build build/release Release ""
    build/release/vn_bench
    # The reference chain through the built plug-in as a host plays it: 16
    # notes held for 60 s at 44.1 kHz, timed.
    notes=()
    for key in $(seq 48 63); do notes+=(--note "$key,0,60"); done
    start=$(date +%s.%N)
    build/release/tools/vnhost/vnhost render build/release/vn_vst.so "${notes[@]}" --length 60 \
      --out build/release/bench_render.wav
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN {
      t = e - s; printf "vnhost render, 16 voices, 60 s: %.3f s, %.2f ns per voice-sample\n", t, t * 1e9 / (16 * 60 * 44100) }'
    ;;
  fuzz)
    seconds=${2:-}
    if ! [[ "$seconds" =~ ^[0-9]+$ ]] || (( seconds == 0 )); then
      echo "usage: $0 fuzz SECONDS" >&2
      exit 2
    fi
    EXTRA_PACKAGES=("${FUZZ_PACKAGES[@]}")
    install_deps
    fuzz=build/fuzz
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVN_FUZZ=ON -DVN_SANITIZE="address,undefined" >/dev/null
    cmake --build "$fuzz" -j "$JOBS" --target vn_fuzzers
    rm -rf "$fuzz/seeds"
    "$fuzz/vn_fuzz_seeds" "$fuzz/seeds"
    export ASAN_OPTIONS=detect_leaks=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # libFuzzer flags of single targets. project_reader: reading a project
    # registers its module types for the whole process, so most inputs end
    # with more allocations than frees, and a leak scan after each of them
    # takes two thirds of its time; the scan at exit and the corpus pass
    # below still look for its leaks.
    declare -A target_flags=([project_reader]="-detect_leaks=0")
    status=0
    pids=()
    names=()
    for target in "$fuzz"/*_fuzz; do
      name=$(basename "$target" _fuzz)
      mkdir -p "$fuzz/corpus/$name" "$fuzz/artifacts/$name"
      # Each target grows its own corpus from the seeds; the targets run side by side.
      # shellcheck disable=SC2086
      "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 ${target_flags[$name]:-} \
        -artifact_prefix="$fuzz/artifacts/$name/" "$fuzz/corpus/$name" "$fuzz/seeds/$name" \
        >"$fuzz/$name.log" 2>&1 &
      pids+=($!)
      names+=("$name")
    done
    for i in "${!pids[@]}"; do
      name=${names[$i]}
      if wait "${pids[$i]}"; then
        runs=$(grep -oE '^Done [0-9]+ runs' "$fuzz/$name.log" | grep -oE '[0-9]+' || echo "?")
        echo "fuzz $name: passed, $runs runs"
      else
        status=1
        echo "fuzz $name: FAILED, see $fuzz/$name.log; reproducer in $fuzz/artifacts/$name/" >&2
      fi
    done
    # Every input the targets kept, once more with a leak scan after each:
    # a leak leaves its reproducer also where the fuzzing scanned only at exit.
    pids=()
    for name in "${names[@]}"; do
      "$fuzz/${name}_fuzz" -runs=0 -detect_leaks=1 -timeout=10 -rss_limit_mb=2560 \
        -artifact_prefix="$fuzz/artifacts/$name/" "$fuzz/corpus/$name" "$fuzz/seeds/$name" \
        >"$fuzz/$name.leaks.log" 2>&1 &
      pids+=($!)
    done
    for i in "${!pids[@]}"; do
      if ! wait "${pids[$i]}"; then
        status=1
        echo "fuzz ${names[$i]}: leak check FAILED, see $fuzz/${names[$i]}.leaks.log; reproducer in $fuzz/artifacts/${names[$i]}/" >&2
      fi
    done
    if (( status == 0 )); then echo "fuzz: no leaks in the kept inputs"; fi
    exit $status
    ;;
  *)
    echo "usage: $0 test|build|demo|bench|fuzz SECONDS" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# Monkey: random touches (several fingers, off-screen and edge positions, very short and very long holds,
# fast taps on every button shown) and keys, for an hour of game time headless and a few thousand frames
# in the window under Xvfb, both with the AddressSanitizer + UBSan build. Any crash, sanitizer report or
# assertion fails the run.
#   MONKEY_SECONDS (default 3600), MONKEY_FRAMES (window, default 3000), MONKEY_SEED (default 1)
set -euo pipefail
cd "$(dirname "$0")/.."
make asan-build >/dev/null
bin=build/asan/holdout
seed=${MONKEY_SEED:-1}
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1
echo "headless: ${MONKEY_SECONDS:-3600} game seconds"
"$bin" --headless --monkey --seconds "${MONKEY_SECONDS:-3600}" --seed "$seed" | tail -1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
echo '{"frameLimit": 0}' >"$data/settings.json"
echo "window: ${MONKEY_FRAMES:-3000} frames under Xvfb"
LSAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME="$data" LIBGL_ALWAYS_SOFTWARE=1 \
  xvfb-run -a -s '-screen 0 1280x720x24' "$bin" --monkey --seed "$seed" --frames "${MONKEY_FRAMES:-3000}" \
  --screenshot "$data/shot.png" --settings "$data/settings.json" --stats | tail -3
echo "monkey: passed"

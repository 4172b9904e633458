#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for a short budget: every content format of the default level, the settings file, the
# input script and the recording of a game. Prints the executions run and what was found.
#   FUZZ_SECONDS   seconds per target (default 30)
#   FUZZ_ONLY      run only the targets whose name contains this text
# Corpora grow under build/fuzz/corpus/; finds (the inputs that crashed) go to build/fuzz/finds/<target>/.
# A find is made a test fixture by copying it into tests/fuzz/fixtures/<target>/ (see tests/fuzz): the
# content targets are named content/<file>, e.g. tests/fuzz/fixtures/content/anim/raptor.json/crash-1234.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
only=${FUZZ_ONLY:-}

cmake --preset fuzz >/dev/null || exit 1
cmake --build --preset fuzz -j "$(nproc)" --target fuzz_content fuzz_settings fuzz_input_script fuzz_replay \
  >build/fuzz-build.log 2>&1 || { tail -30 build/fuzz-build.log; exit 1; }

out=build/fuzz
content_files=(items/guns.json items/ammo.json anim/raptor.json bt/enemy.json sound/effects.json
  creatures/raptor.json level/default.json waves/default.json pickups/pickups.json player/player.json
  ui/hud.json ui/sprites.json)

run() { # name, binary, seed files...
  local name=$1 binary=$2; shift 2
  [[ -n "$only" && "$name" != *"$only"* ]] && return
  local corpus=$out/corpus/$name finds=$out/finds/$name
  mkdir -p "$corpus" "$finds"
  for seed in "$@"; do [[ -f "$seed" ]] && cp -n "$seed" "$corpus/"; done
  local log=$out/${name//\//_}.log marker=$out/.started-${name//\//_}
  touch "$marker"
  "$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -dict=fuzz/json.dict \
    -artifact_prefix="$finds/" "$corpus" >"$log" 2>&1
  local runs found
  runs=$(grep -oE '^Done [0-9]+ runs' "$log" | grep -oE '[0-9]+' || echo "stopped at a find after")
  found=$(find "$finds" -type f -newer "$marker" | wc -l)
  printf '%-34s %10s runs  %3d new finds  %s\n' "$name" "$runs" "$found" \
    "$(grep -m1 -oE 'ERROR: [A-Za-z]+: [a-z-]+|runtime error: .{0,60}|deadly signal' "$log" || true)"
}

for f in "${content_files[@]}"; do
  HOLDOUT_CONTENT=$PWD/content HOLDOUT_FUZZ_FILE=$f run "content/$f" $out/fuzz_content "content/$f"
done
seed_settings=$out/seed-settings.json
echo '{"windowWidth": 1600, "windowHeight": 900, "musicVolume": 0.5, "difficulty": "harsh", "adSeconds": 3}' >$seed_settings
run settings $out/fuzz_settings "$seed_settings"
seed_script=$out/seed-script.txt
printf '10 down 1 0.18 0.25\n20 move 1 0.22 0.32\n30 key W down\n40 key W up\n50 up 1 0.22 0.32\n' >$seed_script
run input_script $out/fuzz_input_script "$seed_script"
seed_rec=$out/seed.rec
[[ -x build/release/holdout ]] && build/release/holdout --headless --bot --seconds 5 --record $seed_rec >/dev/null 2>&1
run replay $out/fuzz_replay "$seed_rec"

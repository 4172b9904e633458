#!/usr/bin/env bash
# Writes the headless summaries that tests/golden holds byte for byte: seeds 1-5, 480 game seconds, with and
# without the autoplayer. Run it after a change that alters gameplay or the summary on purpose, and commit the
# new files in the same commit (say so in its message). A change that alters them by accident is a bug.
#
#   scripts/regenerate-golden-summaries.sh [BUILD_DIR]     (default: build/release)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
game="$build/holdout"
out="$root/tests/golden/summaries"
if [[ ! -x "$game" ]]; then
    echo "regenerate-golden-summaries: no game at $game; build first (make build) or pass the build folder" >&2
    exit 1
fi
mkdir -p "$out"
logs="$(mktemp -d)"
# A run cut short (a failure, ^C, the output's reader gone) leaves no half-written summary behind.
trap 'rm -f "$out"/*.json.tmp; rm -rf "$logs"' EXIT
pids=()
for seed in 1 2 3 4 5; do
    for bot in "" "--bot"; do
        name="seed-$seed${bot:+-bot}.json"
        # The summary is the last line on stdout; the run's own log lines go before it.
        # The game's log (its debug lines name colliders and more) is kept aside and shown only if the run fails.
        ( "$game" --headless --seconds 480 --seed "$seed" $bot --content "$root/content" 2> "$logs/$name.log" \
              | tail -n 1 > "$out/$name.tmp" && mv "$out/$name.tmp" "$out/$name" \
              || { echo "regenerate-golden-summaries: $name failed; its log:" >&2; tail -n 20 "$logs/$name.log" >&2; exit 1; } ) &
        pids+=($!)
    done
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
if [[ $status -ne 0 ]]; then
    echo "regenerate-golden-summaries: a run failed; the summaries are not all new" >&2
    exit 1
fi
echo "wrote $(ls "$out"/*.json | wc -l) summaries to $out"

#!/usr/bin/env bash
# Soak: two hours of game time headless with the autoplayer, a new game whenever one ends. Prints the
# figures and fails when resident memory after the first game grows by more than 5 MB, when a pool
# outgrew its cap, or when a new game starts with another number of objects than the first.
#   SOAK_SECONDS (default 7200), SOAK_SEED (default 1), HOLDOUT (default build/release/holdout)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${HOLDOUT:-build/release/holdout}
[[ -x "$bin" ]] || make build
start=$(date +%s)
report=$("$bin" --headless --bot --loop --seconds "${SOAK_SECONDS:-7200}" --seed "${SOAK_SEED:-1}" | tail -1)
echo "$report"
python3 - "$report" "$(( $(date +%s) - start ))" <<'PY'
import json, sys
r = json.loads(sys.argv[1])["loop"]
grew = r["residentMB"]["end"] - r["residentMB"]["afterFirstGame"]
starts = set(r["objectsAtStart"])
print(f"games {r['games']} in {sys.argv[2]} s; resident memory {r['residentMB']['afterFirstGame']} MB after the "
      f"first game, {r['residentMB']['end']} MB at the end ({grew:+.1f} MB); objects at each start {sorted(starts)}; "
      f"pools past their cap: {r['poolsOverCapacity'] or 'none'}")
ok = grew <= 5 and len(starts) == 1 and not r["poolsOverCapacity"] and r["games"] >= 1
print("soak: " + ("passed" if ok else "FAILED"))
sys.exit(0 if ok else 1)
PY

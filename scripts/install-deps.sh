#!/usr/bin/env bash
# Installs the Debian packages Holdout needs, and only those that are missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libstb-dev
  libbullet-dev
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libepoxy-dev
  fonts-wqy-microhei
  xvfb xauth libgl1-mesa-dri
  glslang-tools
)
# Extra groups for targets that `make run` and `make test` do not need: `install-deps.sh fuzz`, and
# `install-deps.sh web` (the WebAssembly build, `make web`) and `web-test` (it and headless Chromium, for
# `make test-web`); emscripten and Chromium are large, so only those targets ask for them.
for group in "$@"; do
  case "$group" in
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    web) packages+=(emscripten nodejs) ;;
    web-test) packages+=(emscripten nodejs chromium) ;;
    *) echo "install-deps.sh: unknown package group \"$group\" (known: fuzz, web, web-test)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "Holdout needs these packages. Run, as root:" >&2
  echo "  apt-get install -y ${missing[*]}" >&2
  exit 1
fi

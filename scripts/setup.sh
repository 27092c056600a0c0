#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test Lorvane:
# Debian packages with apt-get (only the missing ones), then the npm packages with `npm ci`.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config python3
  googletest libgtest-dev libbenchmark-dev nlohmann-json3-dev libstb-dev
  libglfw3-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libgbm1 libcurl4-openssl-dev
  fonts-dejavu-core imagemagick
  emscripten chromium xvfb
)

# Node.js may come from another distribution channel that bundles npm; only install Debian's
# when the commands are missing.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}" >&2
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

if [ -f package-lock.json ]; then
  if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund >&2
  fi
fi

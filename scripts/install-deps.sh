#!/usr/bin/env bash
# Installs every build, test and run dependency from Debian 12's packages.
# Safe to run again: apt-get skips what is already installed. When another
# package manager holds apt's locks (automatic updates at boot, say), waits for
# it for up to RAZE_APT_LOCK_WAIT seconds (default 600) instead of failing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config dpkg-dev
  qt6-base-dev libgl-dev
  libopencv-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg
  nlohmann-json3-dev libfmt-dev libboost-stacktrace-dev libcli11-dev
  clang-format
  libgtest-dev libgmock-dev
  python3 python3-olefile python3-numpy
  fonts-dejavu-core
  xdg-utils desktop-file-utils man-db
  xvfb xauth x11-apps imagemagick
)
lock_wait=${RAZE_APT_LOCK_WAIT:-600}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && { echo "All dependencies are installed."; exit 0; }

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
apt_get=("${sudo_cmd[@]}" apt-get -q -o "DPkg::Lock::Timeout=$lock_wait")

# apt-get waits for the dpkg lock by itself (DPkg::Lock::Timeout), but not for
# the package lists' lock that "update" takes, so that one is retried here.
waited=0
until output=$("${apt_get[@]}" update 2>&1); do
  if ! grep -q "Could not get lock" <<<"$output" || [ "$waited" -ge "$lock_wait" ]; then
    printf '%s\n' "$output" >&2
    exit 1
  fi
  [ "$waited" -eq 0 ] && echo "Another package manager is updating the package lists; waiting for it to finish (up to ${lock_wait}s)..."
  sleep 5
  waited=$((waited + 5))
done
printf '%s\n' "$output"

echo "Installing: ${missing[*]}"
echo "(If another package manager is running, this waits for it to finish, up to ${lock_wait}s.)"
"${apt_get[@]}" install -y --no-install-recommends "${missing[@]}"

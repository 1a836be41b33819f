#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the program (ping, for the
# tracker's address at start-up; libvlc's plug-ins, which play the total station's RTSP video)
# need, when any is missing.
set -euo pipefail
packages=(cmake ninja-build g++ qt6-base-dev libqt6serialport6-dev qt6-serialport-dev
          libqt6sql6-sqlite libeigen3-dev libboost-dev libboost-context-dev libvlc-dev vlc-plugin-base libgtest-dev
          libgmock-dev libxcb1-dev
          libbenchmark-dev clang-format lld iputils-ping)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

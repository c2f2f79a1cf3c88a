#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need,
# when any of them is missing (gdb only for the stacks of a run a test finds
# stuck).
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libqt6printsupport6 qt6-svg-dev qt6-translations-l10n libgl-dev
  libtiff-dev libleptonica-dev libsane-dev libsane1 sane-utils
  libfontconfig-dev fonts-ipafont fonts-ipaexfont
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils xvfb xauth desktop-file-utils gdb
  clang libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "Installing packages needs root: run this as root or install sudo." >&2
      exit 1
    fi
    as_root=(sudo)
  fi
  # sudo drops the caller's environment, so the frontend goes through env.
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

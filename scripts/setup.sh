#!/usr/bin/env bash
# Installs what building and testing Quillmark needs on Debian 12, when it is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libqt6opengl6-dev qt6-gtk-platformtheme
  # libqt6gui6 carries Qt's JPEG reader (the qjpeg plugin) for the screen pictures.
  libqt6gui6 libqscintilla2-qt6-dev fonts-liberation2
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libspng-dev libdeflate-dev
  lua5.4 lua5.1 clang libclang-rt-14-dev
  shared-mime-info desktop-file-utils poppler-utils
  qt6-translations-l10n libqscintilla2-qt6-l10n
  # A FAT image for the transfer's tests, mounted through FUSE where the kernel has no vfat.
  dosfstools fusefat
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Quillmark needs these Debian packages, which are not installed:" >&2
  echo "  ${missing[*]}" >&2
  echo "Install them with:  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

#!/usr/bin/env bash
# Installs the Debian packages Quillon needs to build, run, test and package.
# Only missing packages are installed, so a second run does nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-svg-dev libqt6svg6 qt6-multimedia-dev
  libsqlite3-dev sqlite3 libzip-dev libgif-dev libimagequant-dev libical-dev
  googletest libgtest-dev libbenchmark-dev poppler-utils
  fonts-liberation2 breeze-icon-theme xvfb xauth dbus libglib2.0-bin
  zip unzip
  dpkg-dev desktop-file-utils appstream
  libqrencode-dev zbar-tools
  default-jre-headless libsaxonhe-java
  libcurl4-openssl-dev libsecret-1-dev python3-aiosmtpd xdg-utils openssl
  libreoffice-writer-nogui
  libshp-dev pxlib-dev python3
  qt6-charts-dev libqt6opengl6-dev
  libxlsxwriter-dev
  python3-dbfread python3-openpyxl libreoffice-calc-nogui
  qt6-translations-l10n
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "All build and test packages are present."
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
else
  sudo=
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test (Debian 12).
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql qt6-serialport-dev qt6-svg-dev
  libsqlite3-dev libsodium-dev libxlsxwriter-dev libfreexl-dev libshp-dev zlib1g-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  postgresql-15 postgresql-client-15 libpq-dev
  libsecret-1-dev libssl-dev
  fonts-wqy-microhei xvfb xauth socat poppler-utils qt6-translations-l10n
  kannel kannel-extras
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

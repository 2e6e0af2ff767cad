#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test the system. The PostgreSQL
# server is there for the tests, which start a throw-away one of their own
# (scripts/test-archive-server.sh); the desk reaches an office's server through Qt's driver
# and libpq. iproute2's ip lets the tests make a network to the server that goes silent.
set -euo pipefail
packages=(
  build-essential cmake pkg-config git clang clang-format libclang-rt-14-dev
  qt6-base-dev libqt6sql6-sqlite qt6-image-formats-plugins qt6-translations-l10n libsqlite3-dev
  postgresql libqt6sql6-psql libpq-dev
  libzip-dev libhpdf-dev libtiff-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth poppler-utils libxml2-utils zip unzip locales iproute2
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The supply tests run under it_IT.UTF-8: the locale is generated here, so the C
# library behaves the same on every machine, not only where an Italian locale is already there.
if ! locale -a 2>/dev/null | grep -qix 'it_IT\.utf-\?8'; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO sed -i 's/^# *\(it_IT\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^it_IT\.UTF-8 UTF-8' /etc/locale.gen || echo 'it_IT.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen
fi

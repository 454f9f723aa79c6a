#!/bin/bash
# install-deps.sh [run|test] — install the Debian 12 packages Pocketwisp needs.
#   run:  compiler, build tools, libraries, and what starts a private display when none exists.
#   test: all of that plus the pieces of the private headless desktop the tests run in.
# Runs apt-get only for packages that are missing, so a second call costs a second.
set -euo pipefail
MODE=${1:-test}

BUILD_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev libqt6svg6 qcoro-qt6-dev
    libssl-dev libsecret-1-dev libglib2.0-dev
    libxcb1-dev libxcb-randr0-dev libxcb-screensaver0-dev libxcb-keysyms1-dev
    libxcb-icccm4-dev libxcb-ewmh-dev libxcb-xtest0-dev libx11-dev libx11-xcb-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libpocketsphinx-dev libsphinxbase-dev libpulse-dev pocketsphinx-en-us
)
# Enough of a desktop to start the program on a machine without a display.
RUN_PACKAGES=(
    xvfb x11-xserver-utils x11-utils openbox dbus gnome-keyring libglib2.0-bin
    x11vnc x11-apps
)
TEST_PACKAGES=(
    python3-dbusmock python3-dbus trayer pulseaudio pulseaudio-utils xdotool procps
    xcompmgr psmisc pocketsphinx-testdata flite
    python3-pyatspi gir1.2-atspi-2.0 at-spi2-core imagemagick
)

wanted=("${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}")
[ "$MODE" = test ] && wanted+=("${TEST_PACKAGES[@]}")

missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -q
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"

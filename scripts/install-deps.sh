#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Idempotent: returns quickly when everything is already there.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential clang lld cmake ninja-build ccache pkg-config git
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-multimedia-dev qt6-svg-dev qt6-webchannel-dev qt6-5compat-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  libqt6opengl6-dev libqt6sql6-sqlite libqt6svg6
  # the TIFF writer of picture exports
  qt6-image-formats-plugins
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-controls
  qml6-module-qtquick-layouts qml6-module-qtquick-templates qml6-module-qtqml-workerscript
  qml6-module-qtquick-shapes qml6-module-qtquick-dialogs qml6-module-qt-labs-settings qml6-module-qt-labs-folderlistmodel
  qml6-module-qtmultimedia qml6-module-qtwebchannel qml6-module-qt5compat-graphicaleffects
  qt6-webengine-dev qml6-module-qtwebengine
  # GL: Mesa's software renderer and a virtual X server for tests
  libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 mesa-utils xvfb xauth
  # real X input events for the test that drives the whole program
  xdotool
  # record schemas
  libprotobuf-dev protobuf-compiler python3-protobuf
  # compression, colour, media
  libzstd-dev liblz4-dev liblcms2-dev icc-profiles-free
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  # archives, network, xml, logging, crash traces, QR codes, crypto
  libquazip1-qt6-dev zlib1g-dev zip unzip
  libcurl4-openssl-dev libtinyxml2-dev libspdlog-dev libfmt-dev
  libbackward-cpp-dev libdw-dev libqrencode-dev libssl-dev
  # the session kept in the system keyring; the tests' private Secret
  # Service (a bus of their own, gnome-keyring) and its independent client
  qtkeychain-qt6-dev libsecret-1-0 dbus-daemon gnome-keyring libsecret-tools
  # CJK glyphs for the text tool's preview
  fonts-wqy-microhei
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev python3
  # a sound server with a null sink for the audio tests; tone fixtures
  pulseaudio pulseaudio-utils ffmpeg sox
  # independent readers of what we write: PSD, pictures, PDF, GIF
  python3-psd-tools gimp imagemagick poppler-utils gifsicle python3-pil
  # the database command line that checks the cloud draft database
  sqlite3
  # the JSON command line that checks the cloud draft replies and store record
  jq
  # the command line that fetches presigned object store links in the tests
  curl
  # the Windows forms of the update helper and the thumbnail provider: a
  # cross compiler on its own Windows headers, a static zlib for it, Wine to
  # run them and a code signer for the installers their tests sign
  g++-mingw-w64-x86-64 libz-mingw-w64-dev wine64 osslsigncode
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages (run as root): ${missing[*]}" >&2
  exit 1
fi

echo "install-deps: installing ${#missing[@]} packages" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when one is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache clang-format
    juce-modules-source fst-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    libexpat1-dev zlib1g-dev libpng-dev libjpeg-dev libflac-dev libvorbis-dev libogg-dev
    libfreetype-dev libfontconfig1-dev libasound2-dev libcurl4-openssl-dev libdbus-1-dev
    libx11-dev libx11-xcb-dev libxcb1-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev
    xvfb xauth xclip locales
    # The tests' own session bus, and gsettings, which the framework ran from the host's process
    # (the tests see that it no longer does).
    dbus-daemon libglib2.0-bin
    unzip
    fonts-dejavu-core fonts-open-sans fonts-font-awesome
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

if [ ${#missing[@]} -ne 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests check number texts under a decimal-comma locale, as some hosts run.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

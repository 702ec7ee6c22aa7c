#!/usr/bin/env bash
# Installs what is missing, builds the plug-ins in Release (and only what they need: no tests,
# no benchmarks), and installs them where Linux hosts look for them: ~/.vst3 (VST3) and ~/.vst
# (VST2).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build_targets=(KZVVeskZQ_All)
build_project

echo "Built into $build"

# Each line of the list: the folder below the home folder, then the built plug-in's path.
while read -r folder built; do
    destination="$HOME/$folder/$(basename "$built")"
    mkdir -p "$HOME/$folder"

    # The older copy goes only once the new one is complete.
    rm -rf "$destination.new"
    cp -R "$built" "$destination.new"
    rm -rf "$destination"
    mv "$destination.new" "$destination"

    echo "Installed $destination"
done < "$build/plugins.txt"

#!/usr/bin/env bash
# Installs what is missing, builds every deliverable and benchmark in Release, and installs the
# plug-ins where Linux hosts look for them: ~/.vst3 (VST3) and ~/.vst (VST2).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build_everything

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

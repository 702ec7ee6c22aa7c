#!/usr/bin/env bash
# Checks that every C++ source file is formatted as .clang-format says, and names those that are
# not. With --fix, formats them in place instead.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

# The tracked sources in a checkout; every source below the root (build trees aside) otherwise.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.h' '*.cpp')
else
    mapfile -t files < <(find . -path './build*' -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||' | LC_ALL=C sort)
fi

# Files a generator writes keep the generator's layout: their checks compare them with its output.
generated=(dsp/dynamics/RatioCurveTable.cpp)
mapfile -t files < <(printf '%s\n' "${files[@]}" | grep -vxF -f <(printf '%s\n' "${generated[@]}"))

if [ "${1:-}" = "--fix" ]; then
    printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" clang-format --style=file -i
    exit 0
fi

unformatted="$(printf '%s\0' "${files[@]}" \
    | xargs -0 -n 1 -P "$(nproc)" sh -c 'clang-format --style=file --dry-run --Werror --ferror-limit=1 "$1" >/dev/null 2>&1 || echo "$1"' sh \
    | LC_ALL=C sort)"

if [ -n "$unformatted" ]; then
    echo "Not formatted as .clang-format says (scripts/check-format.sh --fix formats them):"
    echo "$unformatted" | sed 's/^/  /'
    exit 1
fi

echo "Format: all ${#files[@]} source files as .clang-format says (clang-format $(clang-format --version | sed 's/.*version //'))"

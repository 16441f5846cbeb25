#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Gives every source file of the project its one-line licence header where
# it is missing: C++ and C files "// SPDX-License-Identifier: ...", CMake,
# shell and Python files "# SPDX-License-Identifier: ..." (after a "#!"
# line when there is one). The CTest check `licence_headers` fails on a
# file without it; this script is how a new file gets it.
set -euo pipefail
cd "$(dirname "$0")/.."
spdx="SPDX-License-Identifier: GPL-2.0-or-later"
git ls-files src tests tools scripts packaging CMakeLists.txt |
  grep -E '(\.(cpp|h|c|cmake|sh|py)|CMakeLists\.txt)$' |
  grep -vE '^tests/fuzz/(corpus|regressions|dictionaries)/' |
  while read -r file; do
    head -2 "$file" | grep -q "$spdx" && continue
    case "$file" in
      *.cpp | *.h | *.c) line="// $spdx" ;;
      *) line="# $spdx" ;;
    esac
    if head -1 "$file" | grep -q '^#!'; then
      sed -i "1a $line" "$file"
    else
      sed -i "1i $line" "$file"
    fi
    echo "$file"
  done

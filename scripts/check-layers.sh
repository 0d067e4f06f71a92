#!/usr/bin/env bash
# Fails when a source folder includes a folder above it. The layers, bottom to
# top; a folder may include itself and any folder listed before it.
set -euo pipefail
cd "$(dirname "$0")/../source"
layers=(platform shell game graphics sound battle script save screens app)
rank() {
    local i
    for i in "${!layers[@]}"; do [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }; done
    echo -1
}
status=0
while IFS= read -r file; do
    folder=${file%%/*}
    own=$(rank "$folder")
    if [ "$own" -lt 0 ]; then
        echo "$file: folder '$folder' is not a layer"
        status=1
        continue
    fi
    while IFS= read -r line; do
        target=$(sed -E 's/^#include "([a-zA-Z_]+)\/.*/\1/' <<<"$line")
        their=$(rank "$target")
        [ "$their" -lt 0 ] && continue
        if [ "$their" -gt "$own" ]; then
            echo "$file includes $target/, a layer above $folder/: $line"
            status=1
        fi
    done < <(grep -E '^\s*#\s*include "[a-zA-Z_]+/' "$file" | sed -E 's/^\s*#\s*include/#include/')
done < <(find . -name '*.cpp' -o -name '*.h' | sed 's#^\./##' | sort)
if grep -rn --include='*.cpp' --include='*.h' '__attribute__((weak))' .; then
    echo "weak definitions hide which layer owns a symbol"
    status=1
fi
[ "$status" = 0 ] && echo "layers: every include runs downward"
exit "$status"

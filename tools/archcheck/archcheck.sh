#!/usr/bin/env bash
# archcheck.sh [SOURCE_DIR]: docs/ARCHITECTURE.md is true to the tree.
#  1. Every path it names in backquotes (`ui/browse`, `core/register_dates.cpp`)
#     exists; a name with "*" matches something; a name with "<...>" stands for
#     the folders under the part before it (`bench/<name>`).
#  2. Every folder of the tree is named (itself, or by such a "<...>" name).
# Folders are those holding tracked files (git), else every folder but build
# folders. Prints what is wrong and exits 1; prints one line and exits 0 when true.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
doc=$root/docs/ARCHITECTURE.md
[[ -f $doc ]] || { echo "archcheck: no $doc" >&2; exit 1; }

declare -A named=() covers=()
bad=0
# Backquoted spans that look like paths: a slash, no blanks.
while IFS= read -r tok; do
  tok=${tok//\`/}
  [[ $tok == */* && $tok != *" "* && $tok =~ ^[A-Za-z0-9_.][A-Za-z0-9_./*\<\>-]*$ ]] || continue
  [[ $tok == *"->"* ]] && continue
  path=${tok%/}
  if [[ $path == *"<"* ]]; then
    covers[${path%%/<*}]=1
  elif [[ $path == *"*"* ]]; then
    compgen -G "$root/$path" >/dev/null || { echo "named but missing: $tok"; bad=1; }
  else
    [[ -e $root/$path ]] || { echo "named but missing: $tok"; bad=1; }
    named[$path]=1
  fi
done < <(grep -o '`[^`]*`' "$doc")

if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  folders=$(git -C "$root" ls-files | sed -n 's|/[^/]*$||p' | sort -u)
else
  folders=$(cd "$root" && find . -mindepth 1 -type d ! -path './build*' ! -path './.git*' |
            sed 's|^\./||' | sort)
fi
# Every ancestor of a folder with files is a folder of the tree too.
all=$(for f in $folders; do while [[ $f == */* ]]; do echo "$f"; f=${f%/*}; done; echo "$f"; done |
      sort -u)
for f in $all; do
  [[ -n ${named[$f]:-} ]] && continue
  [[ $f == */* && -n ${covers[${f%/*}]:-} ]] && continue
  echo "folder not in docs/ARCHITECTURE.md: $f/"
  bad=1
done
if (( bad )); then exit 1; fi
echo "docs/ARCHITECTURE.md names every folder of the tree, and each name exists"

#!/usr/bin/env bash
# archcheck.sh [SOURCE_DIR]: docs/ARCHITECTURE.md, the map, is true to the tree.
#  1. Every path it names in backquotes (`ui/browse`, `core/register_dates.cpp`)
#     exists; a name with "*" matches something; a name with "<...>" stands for
#     the folders under the part before it (`bench/<name>`).
#  2. Every folder of the tree is named (itself, or by such a "<...>" name).
#  3. The floors: its section "## Floors" gives each code folder a floor, one
#     table row a floor (`| 3 | `core` | ... |`); a file's floor is that of
#     the longest listed folder holding it. Every folder holding C++ sources
#     has a floor, and no #include runs from a file to a higher floor. Tests
#     and their kits (`*_test.cpp`, `*_fuzz.cpp`, `*_testkit.h`, `testing/`
#     folders) may reach above for their fixtures; the code they test may not.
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
  files=$(git -C "$root" ls-files)
else
  files=$(cd "$root" && find . -type f ! -path './build*' ! -path './.git/*' | sed 's|^\./||' | sort)
fi
folders=$(sed -n 's|/[^/]*$||p' <<<"$files" | sort -u)
# Every ancestor of a folder with files is a folder of the tree too.
all=$(for f in $folders; do while [[ $f == */* ]]; do echo "$f"; f=${f%/*}; done; echo "$f"; done |
      sort -u)
for f in $all; do
  [[ -n ${named[$f]:-} ]] && continue
  [[ $f == */* && -n ${covers[${f%/*}]:-} ]] && continue
  echo "folder not in docs/ARCHITECTURE.md: $f/"
  bad=1
done

# The floors: "folder floor" pairs from the rows of the section "## Floors".
floors=$(awk '/^## /{on = ($0 ~ /^## Floors/)} on && /^\| *[0-9]+ *\|/ {
  split($0, cell, "|"); n = cell[2] + 0; rest = cell[3]
  while (match(rest, /`[^`]*`/)) {
    f = substr(rest, RSTART + 1, RLENGTH - 2); sub(/\/$/, "", f); print f, n
    rest = substr(rest, RSTART + RLENGTH)
  }
}' "$doc")
if [[ -z $floors ]]; then
  echo "docs/ARCHITECTURE.md lists no floors (section \"## Floors\")"
  bad=1
else
  sources=$(grep -E '\.(cpp|h)$' <<<"$files" || true)
  # Each source as "file" and its quoted includes as "file<TAB>line<TAB>header".
  includes=$(cd "$root" && printf '%s\n' $sources |
    xargs -r grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+/[^"]+"' |
    sed -E 's|^([^:]+):([0-9]+):[^"]*"([^"]+)".*|\1\t\2\t\3|' || true)
  problems=$(awk -v FS='\t' '
    FNR == 1 { part++ }
    part == 1 { split($0, p, " "); floor[p[1]] = p[2]; next }
    function floorOf(path,   d) {
      d = path; sub(/\/[^\/]*$/, "", d)
      if (d == path) return -1
      for (;;) {
        if (d in floor) return floor[d]
        if (d !~ /\//) return -1
        sub(/\/[^\/]*$/, "", d)
      }
    }
    function exempt(path) {
      return path ~ /_(test|fuzz)\.cpp$/ || path ~ /_testkit\.h$/ || path ~ /(^|\/)testing\//
    }
    part == 2 {
      d = $0; sub(/\/[^\/]*$/, "", d)
      if (floorOf($0) < 0 && !(d in told)) { told[d] = 1; print "folder without a floor: " d "/" }
      next
    }
    part == 3 {
      if (exempt($1)) next
      from = floorOf($1); to = floorOf($3)
      if (from >= 0 && to > from)
        print "upward include: " $1 ":" $2 " (floor " from ") includes " $3 " (floor " to ")"
    }' <(echo "$floors") <(echo "$sources") <(printf '%s\n' "$includes"))
  if [[ -n $problems ]]; then
    echo "$problems"
    bad=1
  fi
fi
if (( bad )); then exit 1; fi
echo "docs/ARCHITECTURE.md names every folder of the tree, each name exists, no include runs up a floor"

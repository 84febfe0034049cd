#!/usr/bin/env bash
# The kept names of docs/kept-names.md are still where the table says they
# live: a "typo fix" that breaks saves, scripts or analytics fails here.
#   kept_names.sh SOURCE_ROOT
set -euo pipefail
root="$1"
doc="$root/docs/kept-names.md"
[ -f "$doc" ] || { echo "no $doc"; exit 1; }
rows=0
missing=0
# Table rows: | `name` | kind | path | read by |
while IFS='|' read -r _ name kind path _; do
  name="$(echo "$name" | sed -e 's/^ *`//' -e 's/` *$//')"
  kind="$(echo "$kind" | sed -e 's/^ *//' -e 's/ *$//')"
  path="$(echo "$path" | sed -e 's/^ *//' -e 's/ *$//')"
  file="$root/$path"
  rows=$((rows + 1))
  if [ ! -f "$file" ]; then
    echo "kept-names.md: '$name' is said to live in $path, which does not exist"
    missing=$((missing + 1))
    continue
  fi
  case "$kind" in
    "save key") found=$(grep -cF "\"$name\"" "$file" || true) ;;
    operation) found=$(grep -cF "Op(\"$name\"" "$file" || true) ;;
    field) found=$(grep -cF "Field(\"$name\"" "$file" || true) ;;
    text) found=$(grep -cF "\"$name" "$file" || true) ;;
    code) found=$(grep -cw -- "$name" "$file" || true) ;;
    *)
      echo "kept-names.md: '$name' has an unknown kind '$kind'"
      missing=$((missing + 1))
      continue
      ;;
  esac
  if [ "$found" -eq 0 ]; then
    echo "kept-names.md: the $kind '$name' is gone from $path (saves, scripts or analytics read it)"
    missing=$((missing + 1))
  fi
done < <(grep -E '^\| `' "$doc")
# A table that no longer parses must not pass for an empty list.
if [ "$rows" -lt 10 ]; then
  echo "kept-names.md: only $rows rows read from its table"
  exit 1
fi
[ "$missing" -eq 0 ] || exit 1
echo "all $rows kept names in place"

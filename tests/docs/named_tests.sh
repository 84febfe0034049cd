#!/usr/bin/env bash
# Every test docs/architecture.md names for one of its claims still exists:
# `Suite.Case` as a gtest case under tests/, `scenario.x`, `sim.x`, `desktop.x`,
# `cli.x`, `install.x`, `web.x` and `docs.x` as their script or CTest entry.
#   named_tests.sh SOURCE_ROOT
set -euo pipefail
root="$1"
doc="$root/docs/architecture.md"
cd "$root"
names="$(grep -oE '`[A-Za-z]+(Test|Tests)?\.[A-Z][A-Za-z0-9]+`|`(scenario|sim|desktop|cli|install|web|docs)\.[a-z_]+`' "$doc" |
  tr -d '`' | sort -u)"
count=0
missing=0
for n in $names; do
  suite="${n%%.*}"
  case_="${n#*.}"
  count=$((count + 1))
  case "$suite" in
    scenario) [ -f "tests/scenarios/$case_.scn" ] && continue ;;
    sim) [ -f "tests/sim/$case_.sh" ] && continue ;;
    desktop) [ -f "tests/desktop/$case_.sh" ] && continue ;;
    web) { [ -f "tests/web/$case_.sh" ] || grep -qF "NAME web.$case_ " CMakeLists.txt; } && continue ;;
    install) grep -qF "NAME install.$case_ " cmake/*.cmake CMakeLists.txt && continue ;;
    docs) [ -f "tests/docs/$case_.sh" ] && continue ;;
    cli) grep -qF "NAME cli.$case_ " CMakeLists.txt && continue ;;
    *)
      # Other backticked a.b names (engine::Foo is not matched) must be gtest cases.
      grep -rqE "TEST(_F|_P)?\(\s*$suite,\s*$case_\)" tests && continue
      ;;
  esac
  echo "docs/architecture.md names the test $n, which does not exist"
  missing=$((missing + 1))
done
if [ "$count" -lt 20 ]; then
  echo "only $count test names read from docs/architecture.md"
  exit 1
fi
[ "$missing" -eq 0 ] || exit 1
echo "all $count tests named in docs/architecture.md exist"

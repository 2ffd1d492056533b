#!/usr/bin/env bash
# Fails when a shared library's exported symbols differ from its committed list, either way:
# a symbol exported that the list lacks (an internal class marked exported) or one listed
# that is no longer exported (an interface function lost). Each library must also carry a
# SONAME, and no list may name an internal helper (detail::) or a name of the JSON parser or
# the hash library used inside.
#   scripts/check-exports.sh [--weak-extras] LIBRARY LIST [LIBRARY LIST ...]
#   scripts/check-exports.sh --update LIBRARY LIST [LIBRARY LIST ...]   rewrites the lists
# The lists are those of the Release tree. Sanitized code inlines less, so its libraries also
# export inline functions, vtables and constants as weak symbols that a Release build inlines
# away; --weak-extras lets such weak symbols (nm types W, V, u) stand beside the list, while a
# strong symbol the list lacks, and any listed symbol missing, still fail.
# After an interface change, from the source folder with a Release tree in build/:
#   scripts/check-exports.sh --update build/libkivplatform.so platform/kivplatform.symbols \
#     build/libkivcaptioning.so src/kivcaptioning.symbols
set -uo pipefail
export LC_ALL=C
update=false
weakExtras=false
case ${1:-} in
  --update) update=true && shift ;;
  --weak-extras) weakExtras=true && shift ;;
esac
if (($# == 0 || $# % 2 != 0)); then
  echo "usage: $0 [--update | --weak-extras] LIBRARY LIST [LIBRARY LIST ...]"
  exit 2
fi
status=0

# The defined dynamic symbols, demangled, one a line, sorted; with a second argument, only
# those of the nm types it matches.
exported() {
  nm -D --defined-only "$1" | awk -v types="${2:-.}" '$2 ~ "^(" types ")$" { $1 = ""; $2 = ""; sub(/^  /, ""); print }' |
    c++filt | sort
}

# The list without its comments and blank lines.
listed() { grep -v -e '^#' -e '^$' "$1" | LC_ALL=C sort; }

while (($# > 0)); do
  lib=$1 list=$2
  shift 2
  if [[ ! -f $lib ]]; then
    echo "$lib: no such library"
    status=1
    continue
  fi
  if $update; then
    {
      echo "# The symbols $(basename "$lib") exports, demangled and sorted (a name defined twice, as"
      echo "# constructors and destructors are, is listed twice). scripts/check-exports.sh checks the"
      echo "# built library against this list both ways. Regenerate it in the commit that changes the"
      echo "# interface, from the source folder with a Release tree in build/:"
      echo "#   scripts/check-exports.sh --update build/libkivplatform.so platform/kivplatform.symbols \\"
      echo "#     build/libkivcaptioning.so src/kivcaptioning.symbols"
      exported "$lib"
    } >"$list"
    echo "$list: $(listed "$list" | wc -l) symbols of $lib"
    continue
  fi
  if ! readelf -d "$lib" | grep -q SONAME; then
    echo "$lib: no SONAME"
    status=1
  fi
  if [[ ! -f $list ]]; then
    echo "$list: no such list (write it with $0 --update)"
    status=1
    continue
  fi
  bad=$(listed "$list" | grep -E 'detail::|nlohmann|XXH|xxh')
  if [[ -n $bad ]]; then
    echo "$list names internal symbols:"
    head -n 20 <<<"$bad"
    status=1
  fi
  extra=$(comm -23 <(exported "$lib") <(listed "$list"))
  if $weakExtras && [[ -n $extra ]]; then
    weak=$(comm -12 <(echo "$extra") <(exported "$lib" 'W|V|u'))
    [[ -n $weak ]] && echo "$lib: $(wc -l <<<"$weak") weak symbols beside the list (inline code emitted here)"
    extra=$(comm -23 <(echo "$extra") <(echo "$weak"))
  fi
  missing=$(comm -13 <(exported "$lib") <(listed "$list"))
  if [[ -n $extra ]]; then
    echo "$lib exports $(wc -l <<<"$extra") symbols that $list lacks:"
    head -n 20 <<<"$extra"
    status=1
  fi
  if [[ -n $missing ]]; then
    echo "$lib no longer exports $(wc -l <<<"$missing") symbols that $list holds:"
    head -n 20 <<<"$missing"
    status=1
  fi
  [[ -z $extra && -z $missing ]] && echo "$lib: exports the $(listed "$list" | wc -l) symbols of $list and no other"
done
exit $status

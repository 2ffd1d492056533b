#!/usr/bin/env bash
# Fails when a source includes against the layering: a subsystem folder of src/ may include
# only itself, the subsystems its entry in CMakeLists.txt (KIV_LAYERS) names, the exported
# headers those own, and the platform; the platform includes nothing of the library.
# An exported header belongs to the folder holding the source of the same name, or to the
# owner the table below gives.
set -uo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2

declare -A deps
while IFS= read -r entry; do
  sub=${entry%%:*}
  deps[$sub]=" $sub ${entry#*:} "
done < <(sed -n '/^set(KIV_LAYERS/,/)$/p' CMakeLists.txt | grep -o '"[a-z0-9]*:[a-z0-9 ]*"' | tr -d '"')
if ((${#deps[@]} == 0)); then
  echo "no KIV_LAYERS table in CMakeLists.txt"
  exit 2
fi

# Exported headers without a source of their own name.
declare -A owner=(
  [Export.h]=model
  [RegionDisplayAlignment.h]=model
  [CaptioningFormats.h]=model
  [DataChunk.h]=model
)

header_owner() {
  local name=$1
  if [[ -n ${owner[$name]:-} ]]; then
    echo "${owner[$name]}"
    return
  fi
  local found
  found=$(ls src/*/"${name%.h}.cpp" 2>/dev/null | head -n 1)
  [[ -n $found ]] && basename "$(dirname "$found")"
}

status=0
fail() {
  echo "$1"
  status=1
}

# Checks every quoted include of $1, a file that belongs to subsystem $2 ("platform" for the
# host stand-ins).
check_file() {
  local file=$1 sub=$2 line target first
  while IFS= read -r line; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$line")
    first=${target%%/*}
    if [[ $target != */* ]]; then
      [[ -f $(dirname "$file")/$target ]] || fail "$file: unknown include \"$target\""
      continue
    fi
    case $first in
      kivcore | kivmediatypes | kivappsupport) continue ;;
    esac
    if [[ $sub == platform ]]; then
      fail "$file: the platform includes \"$target\""
      continue
    fi
    local used
    if [[ $first == kivcaptioning ]]; then
      used=$(header_owner "${target#kivcaptioning/}")
      if [[ -z $used ]]; then
        fail "$file: \"$target\" has no owning subsystem (a source of its name, or the table in $0)"
        continue
      fi
    elif [[ -n ${deps[$first]:-} ]]; then
      used=$first
    else
      # Test-only and third-party headers are no concern of the library's layering.
      [[ $file == tests/* ]] && continue
      fail "$file: unknown include \"$target\""
      continue
    fi
    [[ ${deps[$sub]} == *" $used "* ]] || fail "$file: $sub may not include \"$target\" ($used)"
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
}

shopt -s nullglob
for file in platform/include/*/*.h platform/src/*.cpp; do check_file "$file" platform; done
for dir in src/*/; do
  sub=$(basename "$dir")
  if [[ -z ${deps[$sub]:-} ]]; then
    fail "$dir: no entry in KIV_LAYERS"
    continue
  fi
  for file in "$dir"*.h "$dir"*.cpp; do check_file "$file" "$sub"; done
done
for file in include/kivcaptioning/*.h; do
  sub=$(header_owner "$(basename "$file")")
  if [[ -z $sub ]]; then
    fail "$file: no owning subsystem (a source of its name, or the table in $0)"
    continue
  fi
  check_file "$file" "$sub"
done
# A subsystem's tests see what the subsystem sees.
for dir in tests/*/; do
  sub=$(basename "$dir")
  [[ -n ${deps[$sub]:-} ]] || continue
  for file in "$dir"*.h "$dir"*.cpp; do check_file "$file" "$sub"; done
done

((status == 0)) && echo "layering: every include follows the arrows"
exit $status

#!/usr/bin/env bash
# Fails when the library's folders depend against their order. The dependencies are those the
# compiler recorded while building (ninja's deps log of BUILD_DIR), so every header counts,
# whether written in quotes or angle brackets and however many headers it came through.
#   scripts/check-layering.sh SOURCE_DIR BUILD_DIR
#
# - The floors below are the house's order of folders. KIV_LAYERS in CMakeLists.txt must name
#   for each src/ folder exactly the folders on the floors below it and the uses within its
#   floor that the table below names (and no src/ folder may lack an entry).
# - A src/ folder reaches only its own headers, those of the folders its entry names, the
#   exported headers those own, the platform and outside libraries; the platform reaches
#   nothing of the library. An exported header belongs to the folder holding the source of
#   its name, or to the owner the table below gives.
# - An exported header, compiled alone (the kiv_exported_headers objects), reaches only
#   exported headers of its own folder and those below, the platform headers and what the
#   reference object reaches: the standard library and the few Boost headers the interface
#   names (rational, intrusive_ptr, dates).
# - A folder of tests reaches what its subsystem may (and the registries, where CMakeLists.txt
#   links them in); tests/interface and the example host reach no header of src/, nor have
#   src/ on their include path.
# Exits 77 (skipped) for a tree not built with ninja.
set -uo pipefail
if (($# != 2)); then
  echo "usage: $0 SOURCE_DIR BUILD_DIR"
  exit 2
fi
root=$(cd "$1" && pwd) || exit 2
build=$(cd "$2" && pwd) || exit 2
if [[ ! -f $build/build.ninja ]]; then
  echo "SKIP: $build is not a ninja tree; the check reads ninja's dependency log"
  exit 77
fi

# The floors, from the bottom. A folder may use every folder on the floors below its own.
floors=(
  "model"
  "settings display"
  "cea608 cea708 teletext"
  "streams"
  "serialization"
  "ebun19 ttml"
  "registry"
)
# Uses within a floor: the caption distribution packets (cea708) carry CEA-608 byte pairs.
declare -A sameFloor=([cea708]="cea608")
# Exported headers without a source of their own name.
declare -A owner=(
  [Export.h]=model
  [RegionDisplayAlignment.h]=model
  [CaptioningFormats.h]=model
  [DataChunk.h]=model
)

status=0
fail() {
  echo "$1"
  status=1
}

declare -A allowed
below=""
for floor in "${floors[@]}"; do
  for sub in $floor; do allowed[$sub]="$below ${sameFloor[$sub]:-}"; done
  below="$below $floor"
done
sorted() { tr " " "\n" <<<"$*" | grep -v "^$" | LC_ALL=C sort -u | paste -sd " "; }

# KIV_LAYERS against the floors.
declare -A layers
while IFS= read -r entry; do
  layers[${entry%%:*}]=${entry#*:}
done < <(sed -n '/^set(KIV_LAYERS/,/)$/p' "$root/CMakeLists.txt" | grep -o '"[a-z0-9]*:[a-z0-9 ]*"' | tr -d '"')
if ((${#layers[@]} == 0)); then
  echo "no KIV_LAYERS table in CMakeLists.txt"
  exit 2
fi
for sub in "${!allowed[@]}"; do
  if [[ -z ${layers[$sub]+set} ]]; then
    fail "CMakeLists.txt: KIV_LAYERS has no entry for $sub"
  elif [[ $(sorted "${layers[$sub]}") != "$(sorted "${allowed[$sub]}")" ]]; then
    fail "CMakeLists.txt: KIV_LAYERS gives $sub \"${layers[$sub]}\"; the floors allow \"$(sorted "${allowed[$sub]}")\""
  fi
done
for sub in "${!layers[@]}"; do
  [[ -n ${allowed[$sub]+set} ]] || fail "CMakeLists.txt: KIV_LAYERS names $sub, which is on no floor of $0"
done
for dir in "$root"/src/*/; do
  sub=$(basename "$dir")
  [[ -n ${allowed[$sub]+set} ]] || fail "src/$sub: on no floor of $0 and without a KIV_LAYERS entry"
done

# Owners of the exported headers, as "name owner" lines for awk.
owners=$(
  for header in "$root"/include/kivcaptioning/*.h; do
    name=$(basename "$header")
    sub=${owner[$name]:-}
    if [[ -z $sub ]]; then
      found=$(find "$root/src" -name "${name%.h}.cpp" | head -n 1)
      [[ -n $found ]] && sub=${found#"$root/src/"} && sub=${sub%%/*}
    fi
    echo "$name ${sub:--}"
  done
)
allowedLines=$(for sub in "${!allowed[@]}"; do echo "$sub $sub ${allowed[$sub]}"; done)
# A folder of tests sees what its subsystem sees; those CMakeLists.txt links with the
# registries (KIV_TEST_REGISTRY_DIRS) see those too.
registryTests=$(sed -n 's/^set(KIV_TEST_REGISTRY_DIRS \(.*\))$/\1/p' "$root/CMakeLists.txt")
testLines=$(for sub in "${!allowed[@]}"; do
  extra=""
  [[ " $registryTests " == *" $sub "* ]] && extra="registry ${allowed[registry]}"
  echo "$sub $sub ${allowed[$sub]} $extra"
done)

# Every source must have been compiled: a missing record would check nothing.
deps=$(ninja -C "$build" -t deps 2>/dev/null)
declare -A recorded
while IFS= read -r object; do recorded[$object]=1; done < <(grep -o '^[^ ][^:]*' <<<"$deps")
while IFS= read -r source; do
  rel=${source#"$root/"}
  sub=${rel#src/}
  sub=${sub%%/*}
  [[ -n ${recorded["CMakeFiles/kiv_$sub.dir/$rel.o"]:-} ]] ||
    fail "$rel: no dependency record in $build (build the tree before this check)"
done < <(find "$root/src" -name '*.cpp')
[[ -n ${recorded["CMakeFiles/kiv_exported_headers.dir/exported-headers/AllowedExternal.cpp.o"]:-} ]] ||
  fail "$build: no dependency record of the exported headers (build the tree before this check)"

# The records, one "object dependency" pair a line, both relative to the source folder where
# they lie in it (outside files keep their absolute path).
violations=$(
  awk -v root="$root" -v build="$build" -v owners="$owners" -v allowedLines="$allowedLines" -v testLines="$testLines" '
    function normal(path,    n, parts, out, i, k) {
      if (substr(path, 1, 1) != "/") path = build "/" path
      n = split(path, parts, "/")
      k = 0
      for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == "..") { if (k > 0) k--; continue }
        out[++k] = parts[i]
      }
      path = ""
      for (i = 1; i <= k; i++) path = path "/" out[i]
      if (index(path, root "/") == 1) return substr(path, length(root) + 2)
      return path
    }
    function mayUse(from, used) { return (from SUBSEP used) in may }
    BEGIN {
      n = split(owners, lines, "\n")
      for (i = 1; i <= n; i++) { split(lines[i], f, " "); headerOwner[f[1]] = f[2] }
      n = split(allowedLines, lines, "\n")
      for (i = 1; i <= n; i++) { m = split(lines[i], f, " "); for (j = 2; j <= m; j++) may[f[1], f[j]] = 1 }
      n = split(testLines, lines, "\n")
      for (i = 1; i <= n; i++) { m = split(lines[i], f, " "); for (j = 2; j <= m; j++) testMay[f[1], f[j]] = 1 }
    }
    /^[^ ]/ {
      object = $1; sub(/:$/, "", object)
      kind = ""
      if (match(object, /^CMakeFiles\/kiv_[a-z0-9]+\.dir\/src\//)) {
        kind = "src"; rest = substr(object, RLENGTH + 1); split(rest, p, "/"); folder = p[1]
        if (!(("src/" rest) ~ /\.cpp\.o$/)) kind = ""
        source = "src/" substr(rest, 1, length(rest) - 2)
      } else if (object ~ /^CMakeFiles\/kivplatform\.dir\//) {
        kind = "platform"; source = substr(object, length("CMakeFiles/kivplatform.dir/") + 1)
        sub(/\.o$/, "", source)
      } else if (object ~ /^CMakeFiles\/kiv_exported_headers\.dir\//) {
        name = object; sub(/.*\//, "", name); sub(/\.cpp\.o$/, "", name)
        kind = name == "AllowedExternal" ? "reference" : "exported"
        source = "include/kivcaptioning/" name ".h"; folder = headerOwner[name ".h"]
      } else if (match(object, /^CMakeFiles\/kiv_[a-z0-9]+_tests\.dir\/tests\//) && object !~ /kiv_(interface|platform)_tests/) {
        kind = "tests"; source = substr(object, RSTART + RLENGTH - 6); sub(/\.o$/, "", source)
        split(source, p, "/"); folder = p[2]
      } else if (object ~ /^CMakeFiles\/(kiv_interface_tests|kivcaption-convert)\.dir\//) {
        kind = "host"; source = object; sub(/^CMakeFiles\/[^\/]*\.dir\//, "", source); sub(/\.o$/, "", source)
      }
      next
    }
    kind != "" && NF > 0 {
      dep = normal($1)
      if (kind == "reference") { reference[dep] = 1; next }
      pending[++count] = kind "\t" source "\t" folder "\t" dep
    }
    END {
      for (i = 1; i <= count; i++) {
        split(pending[i], f, "\t"); kind = f[1]; source = f[2]; folder = f[3]; dep = f[4]
        used = ""
        if (dep ~ /^src\//) { split(dep, p, "/"); used = p[2] }
        else if (dep ~ /^include\/kivcaptioning\//) { h = dep; sub(/.*\//, "", h); used = headerOwner[h]
          if (used == "" || used == "-") { print dep ": an exported header without an owning folder (a source of its name, or the table in check-layering.sh)"; continue } }
        if (kind == "platform") {
          if (dep !~ /^\// && dep !~ /^platform\//) print source ": the platform reaches " dep
        } else if (kind == "tests") {
          if (used != "" && used != folder && !((folder SUBSEP used) in testMay))
            print source " (tests of " folder "): reaches " dep " (" used ")"
        } else if (kind == "host") {
          if (dep ~ /^src\//) print source ": the host side reaches " dep
        } else if (kind == "src" || kind == "exported") {
          if (folder == "" || folder == "-") { print source ": no owning folder"; continue }
          if (used != "") {
            if (used != folder && !mayUse(folder, used))
              print source " (" folder "): reaches " dep " (" used ")"
            if (kind == "exported" && dep ~ /^src\//) print source ": an exported header reaches " dep
          } else if (kind == "exported" && dep !~ /^platform\/include\// && dep !~ /exported-headers\// && !(dep in reference)) {
            if (!(source in outside)) outside[source] = dep
            outsideCount[source]++
          } else if (kind == "src" && dep !~ /^\// && dep !~ /^platform\//) {
            print source " (" folder "): reaches " dep ", outside the library"
          }
        }
      }
      for (source in outside)
        print source ": an exported header reaches " outsideCount[source] " headers that are neither exported, platform," \
              " standard nor named in CMakeLists.txt (KIV_EXPORTED_EXTERNAL_HEADERS), " outside[source] " first"
    }' <<<"$deps" | LC_ALL=C sort -u
)
if [[ -n $violations ]]; then
  echo "$violations" | head -n 40
  echo "($(wc -l <<<"$violations") found)"
  status=1
fi

# Neither the interface tests nor the example host see src/.
if ninja -C "$build" -t commands kiv_interface_tests kivcaption-convert 2>/dev/null |
  grep -E -- "-c [^ ]*(tests/interface|examples)/" | grep -E -- "-I *$root/src( |$)" >/dev/null; then
  fail "tests/interface or examples/ compile with $root/src on their include path"
fi

((status == 0)) && echo "layering: the $(grep -c '^[^ ]' <<<"$deps") dependency records of $build follow the floors"
exit $status

#!/usr/bin/env bash
# Installs a build tree into a staging folder (DESTDIR), checks what landed there, then
# builds the host of host/ outside the tree against it twice, through the CMake package and
# through pkg-config, and runs both (and the installed converter) on a caption file.
set -uo pipefail
if (($# != 6)); then
  echo "usage: $0 BUILD_TREE HOST_SOURCE TEST_DATA CXX LAUNCHER SANITIZER_FLAGS"
  exit 2
fi
build=$1 host=$2 data=$3 cxx=$4 launcher=$5 sanflags=${6//;/ }
command -v pkg-config >/dev/null || { echo "pkg-config not found: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL: $1"
  status=1
}

stage=$work/stage
DESTDIR=$stage cmake --install "$build" >"$work/install.log" 2>&1 || { cat "$work/install.log"; echo "FAIL: install"; exit 1; }
prefix=$(sed -n 's/^prefix=//p' "$build/kivcaptioning.pc")
libdir=$stage$(sed -n 's/^libdir=//p' "$build/kivcaptioning.pc")
root=$stage$prefix

for lib in kivcaptioning kivplatform; do
  real=$(readlink -f "$libdir/lib$lib.so")
  [[ $real == "$libdir"/lib$lib.so.*.*.* ]] || fail "lib$lib.so is no link to a versioned library ($real)"
  soname=$(readelf -d "$real" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
  [[ -n $soname && -e $libdir/$soname ]] || fail "lib$lib: SONAME '$soname' not installed beside it"
done
for file in include/kivcaptioning/CaptioningFileRegistry.h include/kivcore/ProgressCallbacks.h \
            include/kivmediatypes/MediaTypes.h include/kivappsupport/Feature.h bin/kivcaption-convert; do
  [[ -e $root/$file ]] || fail "$file not installed"
done
[[ -e $libdir/cmake/kivcaptioning/kivcaptioningConfigVersion.cmake ]] || fail "no package version file"
find "$stage" -path '*/src/*' -o -name '*.cpp' | grep -q . && fail "sources installed"

srt=$data/SubRipStyled.srt
# The first caption of the fixture: 1 s to 3.5 s, two lines of styled text.
expected="Subtitle: 4 captions; first 254016000000 to 889056000000: Top and italic / second line with yellow & bold"
check_run() {
  local what=$1
  shift
  local out
  out=$("$@" "$srt") || { fail "$what exits with $?"; return; }
  [[ $out == "$expected" ]] || fail "$what printed: $out"
}

# Through the CMake package.
launch=()
[[ -n $launcher ]] && launch=(-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher")
if cmake -S "$host" -B "$work/cmake-host" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$root" \
         -DCMAKE_CXX_COMPILER="$cxx" "${launch[@]}" -DCMAKE_CXX_FLAGS="$sanflags" \
         -DCMAKE_EXE_LINKER_FLAGS="$sanflags" >"$work/cmake.log" 2>&1 &&
   cmake --build "$work/cmake-host" >>"$work/cmake.log" 2>&1; then
  check_run "the host built with the CMake package" "$work/cmake-host/host"
else
  cat "$work/cmake.log"
  fail "the host does not build with the CMake package"
fi

# Through pkg-config, the staging folder as the system root.
export PKG_CONFIG_PATH=$libdir/pkgconfig PKG_CONFIG_SYSROOT_DIR=$stage
if flags=$(pkg-config --cflags --libs kivcaptioning) &&
   $launcher "$cxx" -std=c++20 $sanflags "$host/host.cpp" $flags -o "$work/pc-host" 2>"$work/pc.log"; then
  check_run "the host built with pkg-config" env LD_LIBRARY_PATH="$libdir" "$work/pc-host"
else
  cat "$work/pc.log"
  fail "the host does not build with pkg-config ($flags)"
fi

# The installed converter finds the libraries beside it.
env -u LD_LIBRARY_PATH "$root/bin/kivcaption-convert" "$srt" "$work/out.vtt" >/dev/null || fail "the installed converter exits with $?"
[[ -s $work/out.vtt ]] || fail "the installed converter wrote nothing"

((status == 0)) && echo "staged install: every check passed"
exit $status

#!/usr/bin/env bash
# Fails when a shared library exports more than its interface: the platform library only
# the platform namespaces, the caption library only its own, neither an internal helper
# (detail::) or a name of the JSON parser or the hash library they use inside; and each
# carries a SONAME.
set -uo pipefail
if (($# != 2)); then
  echo "usage: $0 libkivplatform.so libkivcaptioning.so"
  exit 2
fi
status=0

check() {
  local lib=$1 allowed=$2 symbols bad
  if ! readelf -d "$lib" | grep -q SONAME; then
    echo "$lib: no SONAME"
    status=1
  fi
  symbols=$(nm -D --defined-only "$lib" | awk '{ $1 = ""; $2 = ""; sub(/^  /, ""); print }' | c++filt)
  bad=$(grep -E 'detail::|nlohmann|XXH|xxh' <<<"$symbols")
  if [[ -n $bad ]]; then
    echo "$lib exports internal names:"
    head -n 20 <<<"$bad"
    status=1
  fi
  bad=$(grep -vE "^((typeinfo|typeinfo name|vtable|VTT) for )?($allowed)::" <<<"$symbols" | grep -vE '^(_init|_fini)$')
  if [[ -n $bad ]]; then
    echo "$lib exports names outside its interface:"
    head -n 20 <<<"$bad"
    status=1
  fi
}

check "$1" 'kivcore|kivmediatypes|kivappsupport'
check "$2" 'kivcaptioning'
((status == 0)) && echo "exports: both libraries export exactly their interfaces"
exit $status

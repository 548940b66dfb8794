#!/bin/bash
# Packs the Debian packages as `make deb` does and checks what a Debian package must be: every
# program in it built with the stack protector, _FORTIFY_SOURCE, full RELRO with immediate
# binding and as a position-independent executable, stripped, with its debug symbols in
# tamiro-dbgsym under its build id; the packages it recommends and suggests; that the
# libraries the program opens at their first use are not loaded at its start, yet depended on;
# and, where devscripts is installed, that hardening-check passes each program.
# Usage: hardening_test.sh BUILD_DIR
set -u
build=$1
scratch=$(mktemp -d /tmp/tamiro-hardening-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 \
  || { cat "$scratch/cpack.log"; fail "cpack"; }
deb=$(ls "$scratch"/pkg/tamiro_*_amd64.deb 2>/dev/null) || fail "no tamiro_<version>_amd64.deb"
dbgsym=$(ls "$scratch"/pkg/tamiro-dbgsym_*_amd64.ddeb 2>/dev/null) \
  || fail "no tamiro-dbgsym_<version>_amd64.ddeb: $(ls "$scratch/pkg")"

recommends=$(dpkg-deb -f "$deb" Recommends)
[[ ", $recommends," == *", qt6-wayland,"* ]] || fail "Recommends lacks qt6-wayland: $recommends"
suggests=$(dpkg-deb -f "$deb" Suggests)
[ "$suggests" = "fcitx5-frontend-qt6 | ibus" ] || fail "Suggests: $suggests"

depends=$(dpkg-deb -f "$deb" Depends)
for dep in libcurl4 libsodium23 libsndfile1 libpulse0; do
  [[ ", $depends," == *", $dep"[,\ ]* ]] || fail "Depends lacks $dep: $depends"
done

version=$(dpkg-deb -f "$deb" Version)
[ "$(dpkg-deb -f "$dbgsym" Package)" = tamiro-dbgsym ] || fail "debug package name"
[ "$(dpkg-deb -f "$dbgsym" Depends)" = "tamiro (= $version)" ] \
  || fail "tamiro-dbgsym depends on: $(dpkg-deb -f "$dbgsym" Depends)"

dpkg-deb -x "$deb" "$scratch/root"
dpkg-deb -x "$dbgsym" "$scratch/dbg"
programs=$(cd "$scratch/root" && find . -type f -exec sh -c 'head -c4 "$1" | grep -q "^.ELF"' _ {} \; -print)
[ -n "$programs" ] || fail "no program in the package"
echo "$programs" | grep -qx './usr/bin/tamiro' || fail "usr/bin/tamiro is not in the package"
needed=$(readelf -dW "$scratch/root/usr/bin/tamiro" | grep NEEDED)
for lib in libcurl libsodium libsndfile libpulse; do
  grep -q "\[$lib\." <<<"$needed" && fail "the program loads $lib at its start"
done
for rel in $programs; do
  elf=$scratch/root/${rel#./}
  name=${rel#./}
  readelf -hW "$elf" | grep -q 'Type:.*DYN' || fail "$name is not position-independent"
  dynamic=$(readelf -dW "$elf")
  grep -q '(FLAGS).*BIND_NOW' <<<"$dynamic" || grep -q '(FLAGS_1).*NOW' <<<"$dynamic" \
    || fail "$name is not bound at load (no BIND_NOW)"
  readelf -lW "$elf" | grep -q 'GNU_RELRO' || fail "$name has no read-only relocations (RELRO)"
  symbols=$(readelf --dyn-syms -W "$elf")
  grep -q ' __stack_chk_fail@' <<<"$symbols" || fail "$name has no stack protector"
  # As hardening-check judges it: a program that calls libc functions _FORTIFY_SOURCE could
  # guard must call at least one guarded (__*_chk) form; one that calls none passes.
  if ! grep -qE ' __[a-z0-9_]+_chk@' <<<"$(grep -v __stack_chk_fail <<<"$symbols")"; then
    grep -qE ' (memcpy|memmove|memset|strcpy|stpcpy|strncpy|strcat|strncat|v?s?n?printf|v?fprintf|read|pread|fgets|getcwd|realpath|longjmp)@' \
      <<<"$symbols" && fail "$name calls no fortified function (_FORTIFY_SOURCE)"
  fi
  sections=$(readelf -SW "$elf")
  grep -qE '\.symtab|\.debug_info' <<<"$sections" && fail "$name is not stripped"
  grep -q '\.gnu_debuglink' <<<"$sections" || fail "$name does not name its debug file"
  id=$(readelf -nW "$elf" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
  [ -n "$id" ] || fail "$name has no build id"
  debug=$scratch/dbg/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
  [ -f "$debug" ] || fail "tamiro-dbgsym lacks the symbols of $name (build id $id)"
  readelf -SW "$debug" | grep -q '\.debug_info' || fail "the debug file of $name has no .debug_info"
done

# The same programs as Debian's own checker sees them (devscripts): every line it prints must
# pass, the control-flow protection included.
if command -v hardening-check >/dev/null; then
  for rel in $programs; do
    report=$(hardening-check "$scratch/root/${rel#./}" 2>&1) || fail "hardening-check on ${rel#./}: $report"
  done
else
  echo "hardening-check (package devscripts) is not installed: only the readelf checks ran"
fi
echo "PASS"

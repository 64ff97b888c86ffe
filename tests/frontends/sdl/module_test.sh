#!/usr/bin/env bash
# The window as a module the executable loads only when it opens a window:
#   module_test.sh EXECUTABLE MODULE ARCHIVE...
# (ARCHIVE: each library of the layers below the module, the graphics one first)
# - the executable names none of the window system's libraries, the module
#   names SDL and neither ATK nor GLib (the accessibility module's);
# - a run on a key script loads neither the module nor SDL nor ATK;
# - the module holds no copy of the state of the layers below it (the screen,
#   the drawing state, the attached front end) nor of the font: those are the
#   executable's;
# - an executable whose module cannot be loaded takes the no-window path:
#   status 255, the classic message on standard output, the loader's reason
#   in one line on standard error.
set -euo pipefail
executable="$1" module="$2"
shift 2
below_archives=("$@")
graphics="$1"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
if needed "$executable" | grep -E '^lib(SDL2|X11|xcb|GL|wayland)'; then
  fail "the executable needs a window system library itself"
fi
needed "$module" | grep -q '^libSDL2' || fail "the module does not name libSDL2"
# ATK and GLib are the accessibility module's, loaded only for a screen reader.
if needed "$module" | grep -E '^lib(atk|atk-bridge|glib|gobject)-'; then
  fail "the window module needs ATK or GLib itself"
fi

printf 'n1\rMilk\r10d\r2w\rDairy\r+4\rx' >"$work/keys"
loaded="$(cd "$work" && LD_DEBUG=files "$executable" --keys keys 2>&1 >/dev/null)" ||
  fail "the session on a key script failed: $(grep -v '^ *[0-9]*:' <<<"$loaded")"
grep -q 'file=.*window_sdl\.so' <<<"$loaded" && fail "a run on a key script loaded the window module"
grep -q 'file=libSDL2' <<<"$loaded" && fail "a run on a key script loaded SDL"
grep -q 'file=.*accessible_atk\.so\|file=libatk' <<<"$loaded" && fail "a run on a key script loaded ATK"

# Data, not code: writable data (b, d) of the layers below and their font table.
# Left out is what the compiler makes of its own accord in every object that
# needs it, which is no state of the program: names reserved to the
# implementation (clang's __unnamed_N, the sanitizers' __asan_gen_*, section
# markers, .L*) and the vtables and type information of a type (the
# sanitizers check calls against them). A name the compiler gave a suffix
# (" [clone .llvm.N]") is still the variable it names.
compiler_made='^(_[_A-Z]|\.)|^(vtable|VTT|construction vtable|typeinfo|typeinfo name) for '
data_names() { nm -C --defined-only "$@" 2>/dev/null | awk '$2 ~ /^[bBdD]$/ || $3 == "gfx::font8x8"' |
  cut -d' ' -f3- | sed 's/ \[clone [^]]*\]$//' | grep -Ev "$compiler_made" | LC_ALL=C sort -u; }
data_names "${below_archives[@]}" >"$work/below"
grep -qx 'gfx::font8x8' "$work/below" || fail "no font table found in $graphics"
grep -q 'the_screen' "$work/below" || fail "no screen found in $graphics"
copies="$(data_names "$module" | LC_ALL=C comm -12 - "$work/below")"
[ -z "$copies" ] || fail "the module holds its own copy of: $copies"

# No module beside the executable, then one that is no shared object.
mkdir -p "$work/bin" "$work/lib"
cp "$executable" "$work/bin/catalogue"
printf "\nGraphics Error: Graphics not initialized (use 'initgraph')\n\n" >"$work/expected_out"
relative_dir="$(realpath --relative-to="$(dirname "$executable")" "$(dirname "$module")")"
for broken in missing not-elf; do
  if [ "$broken" = not-elf ]; then
    mkdir -p "$work/bin/$relative_dir"
    # Longer than an ELF header, so that it is read as one.
    printf 'not a shared object %.0s' {1..8} >"$work/bin/$relative_dir/$(basename "$module")"
  fi
  status=0
  "$work/bin/catalogue" >"$work/out" 2>"$work/err" || status=$?
  err="$(cat "$work/err")"
  [ "$status" -eq 255 ] || fail "$broken module: status $status, expected 255"
  cmp -s "$work/out" "$work/expected_out" || fail "$broken module: standard output '$(cat "$work/out")'"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$broken module: not one line on standard error: $err"
  case "$broken" in
    missing) reason="cannot open shared object file" ;;
    not-elf) reason="invalid ELF header" ;;
  esac
  grep -q "cannot load the window module: .*$reason" <<<"$err" ||
    fail "$broken module: the reason is not dlopen's ($reason): $err"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "the module loads only with a window, and holds none of the graphics state"

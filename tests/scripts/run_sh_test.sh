#!/usr/bin/env bash
# scripts/run.sh on a machine that has everything: the cmake it calls is a stand-in that records
# its arguments and the runtime folder it was given. The build must ask for the program alone (the
# first run on a fresh machine builds no test or benchmark), and the program must get a private
# runtime folder when the session has none.
set -euo pipefail
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/bin" "$work/tree/scripts"
cp "$source_dir/scripts/run.sh" "$source_dir/scripts/build_env.sh" "$work/tree/scripts/"
# setup.sh is tested by CI's own run; here it has nothing to install.
printf '#!/usr/bin/env bash\nexit 0\n' > "$work/tree/scripts/setup.sh"
cat > "$work/bin/cmake" <<STUB
#!/usr/bin/env bash
printf '%s\n' "\$*" >> "$work/calls"
printf '%s\n' "\${XDG_RUNTIME_DIR:-}" >> "$work/runtime"
STUB
chmod +x "$work/bin/cmake"

# No session runtime folder; the program itself is missing, so the final exec fails: that is fine.
env -u XDG_RUNTIME_DIR PATH="$work/bin:$PATH" bash "$work/tree/scripts/run.sh" >/dev/null 2>&1 || true

fail() { echo "run.sh: $*"; echo "cmake calls:"; cat "$work/calls" 2>/dev/null; exit 1; }
[ -f "$work/calls" ] || fail "cmake was never called"
builds=$(grep -c -- '--build' "$work/calls" || true)
[ "$builds" -eq 1 ] || fail "expected one build, got $builds"
build_line=$(grep -- '--build' "$work/calls")
targets=$( (printf "%s\n" "$build_line" | grep -o -- "--target [^ ]*" || true) | wc -l)
[ "$targets" -eq 1 ] || fail "the build names $targets targets, not one"
printf '%s\n' "$build_line" | grep -q -- '--target kestrane$' || fail "the build is not the program alone: $build_line"
runtime=$(tail -n 1 "$work/runtime")
[ -n "$runtime" ] || fail "no XDG_RUNTIME_DIR was set"
echo "ok"

#!/usr/bin/env bash
# Sets up what is missing, builds the release configuration and starts Kestrane on the bundled
# example data.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR=1

cmake --preset release
cmake --build --preset release

app=build/release/src/app/kestrane
if [ ! -x "$app" ]; then
  echo "Kestrane has no main window yet: the numeric core is built and tested (scripts/test.sh)."
  exit 1
fi
exec "$app" "$@"

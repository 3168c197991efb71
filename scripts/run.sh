#!/usr/bin/env bash
# Installs what is needed, builds, and starts the launcher from the package
# folder (build/package), as a user would start it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh main
cd build/package
if [ ! -x ./korrindemo ]; then
  echo "korrindemo is not built yet; the package folder is $PWD" >&2
  exit 1
fi
exec ./korrindemo "$@"

#!/usr/bin/env bash
# Keeps the house style of .clang-format: every C and C++ file git knows (tracked, or new and
# not ignored) must come out of clang-format unchanged. Files the change touches are the ones
# it can fail on; the whole list costs about a second, so no file is left out.
#   cmake/check-format.sh         check, listing the files that differ
#   cmake/check-format.sh --fix   rewrite them in place
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is missing (cmake/install-deps.sh installs it)"
  exit 1
fi
if ! files=$(git ls-files -co --exclude-standard -- '*.h' '*.hpp' '*.c' '*.cpp'); then
  echo "check-format: cannot list the source files"
  exit 1
fi
if [[ "${1:-}" == "--fix" ]]; then
  xargs -r clang-format -i <<<"$files"
  exit 0
fi
bad=$(xargs -r clang-format --dry-run 2>&1 <<<"$files" |
      sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [[ -n "$bad" ]]; then
  echo "check-format: these files differ from .clang-format's style (cmake/check-format.sh --fix rewrites them):"
  echo "$bad"
  exit 1
fi

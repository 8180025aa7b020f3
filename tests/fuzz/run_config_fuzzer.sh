#!/bin/sh
# Fuzzes the configuration file reader (or the fuzzer NAME_fuzzer: outside_bytes
# for the escaping of what vortelin quotes) for SECONDS seconds, starting from
# the committed seed corpus NAME_corpus, which it never changes: new inputs go
# to a scratch corpus that is removed afterwards. Exits non-zero on any
# finding; the input that caused it is kept under
# BUILD_DIR/NAME_fuzzer-findings/.
#
# usage: run_config_fuzzer.sh BUILD_DIR SECONDS [NAME]
set -eu

if [ $# -ne 2 ] && [ $# -ne 3 ]; then
  echo "usage: $0 BUILD_DIR SECONDS [NAME]" >&2
  exit 2
fi
build_dir=$1
seconds=$2
name=${3:-config}
fuzzer=$build_dir/${name}_fuzzer
seeds=$(cd "$(dirname "$0")" && pwd)/${name}_corpus
findings=$build_dir/${name}_fuzzer-findings

if [ -z "$(ls -A "$seeds" 2>/dev/null)" ]; then
  echo "$0: the seed corpus $seeds is missing or empty" >&2
  exit 2
fi
if [ ! -x "$fuzzer" ]; then
  echo "$0: no $fuzzer (configure with -DVORTELIN_FUZZ=ON, build ${name}_fuzzer)" >&2
  exit 2
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
mkdir -p "$findings"

# The first corpus directory receives new inputs; the seeds are only read.
status=0
"$fuzzer" -max_total_time="$seconds" -max_len=40000 -timeout=30 \
  -print_final_stats=1 -artifact_prefix="$findings/" \
  "$scratch" "$seeds" || status=$?

if [ "$status" -ne 0 ]; then
  echo "$0: finding (status $status), input kept in $findings/" >&2
fi
exit "$status"

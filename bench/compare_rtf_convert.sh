#!/usr/bin/env bash
# Whole-process conversion of a large Chinese RTF file to PDF, compared
# with other office programs on the same file in one run: 3,000 paragraphs
# with 50 tables (about 5 MB, bench/rtf_document.h), and ten times it for
# our program. Prints one line per program and input: wall time, CPU time
# (user + system) and peak memory.
#
#   bash bench/compare_rtf_convert.sh [BUILD_DIR]
#
# Peers are measured when installed: LibreOffice (soffice --headless
# --convert-to pdf) and AbiWord (abiword --to=pdf); PEERS=no measures only
# ours.
set -euo pipefail
build=${1:-build}
lanzhou=$(realpath "$build/src/app/lanzhou")
writer=$(realpath "$build/bench/write_rtf_document")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
"$writer" "$work/report.rtf" 3000 50
"$writer" "$work/report10.rtf" 30000 500
measure() { # measure LABEL COMMAND...
  local label=$1
  shift
  /usr/bin/time -f "$label: %e s wall, %U+%S s CPU, %M KiB peak" "$@" >/dev/null 2>"$work/time.log" || true
  tail -1 "$work/time.log"
}
echo "file: $(stat -c %s "$work/report.rtf") bytes; ten times: $(stat -c %s "$work/report10.rtf") bytes"
mkdir -p "$work/ours" "$work/lo" "$work/abi"
measure "lanzhou 5 MB" "$lanzhou" --convert-to pdf --outdir "$work/ours" "$work/report.rtf"
measure "lanzhou 50 MB" "$lanzhou" --convert-to pdf --outdir "$work/ours" "$work/report10.rtf"
if [ "${PEERS:-yes}" != no ]; then
  if command -v soffice >/dev/null; then
    measure "LibreOffice 5 MB" soffice "-env:UserInstallation=file://$work/profile" --headless \
      --convert-to pdf --outdir "$work/lo" "$work/report.rtf"
  fi
  if command -v abiword >/dev/null; then
    measure "AbiWord 5 MB" abiword --to=pdf -o "$work/abi/report.pdf" "$work/report.rtf"
  fi
fi

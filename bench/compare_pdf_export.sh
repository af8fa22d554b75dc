#!/usr/bin/env bash
# Whole-process PDF export compared with other office programs, on the same
# text, in one run: a 1.7 MB Chinese text (about 470 A4 pages at the
# importers' default size) and a one-page text. Prints one line per program
# and input: median wall time, CPU time (user + system), peak memory, PDF
# size and pages.
#
#   bash bench/compare_pdf_export.sh [BUILD_DIR] [RUNS]
#
# Peers are measured when installed: LibreOffice (soffice --headless
# --convert-to pdf) and AbiWord (abiword --to=pdf); PEERS=no measures only
# ours. Our program reads the GBK text; the peers get the same text as UTF-8.
set -euo pipefail
build=${1:-build-release}
runs=${2:-3}
lanzhou=$(realpath "$build/src/app/lanzhou")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

python3 - "$work" <<'PY'
import random, sys
work = sys.argv[1]
random.seed(2024)
hanzi = ("的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多定"
         "行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由其些"
         "然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公"
         "无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将"
         "组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取据处队南给色光门即保治北造百规热领七海口东导器压志世金"
         "增争济阶油思术极交受联什认六共权收证改清己美再采转更单风切打白教速花带安场身车例真务具万每目至达走积示议声报斗完类")
latin = ["office", "document", "layout", "Qt", "PDF", "2024", "GB/T 9704", "section", "page", "column"]
punct = "，。；、：“”（）"
def text(size):
    out, n = [], 0
    while n < size:
        p, w = [], 0
        length = random.randint(50, 400)
        while w < length:
            r = random.randrange(100)
            s = (" " + random.choice(latin) + " ") if r < 10 else random.choice(punct) if r < 17 else \
                "".join(random.choice(hanzi) for _ in range(random.randint(2, 8)))
            p.append(s); w += len(s)
        line = "\u3000\u3000" + "".join(p) + "\r\n"
        out.append(line); n += len(line.encode("gbk"))
    return "".join(out)
for name, size in (("long", 1_700_000), ("onepage", 1_500)):
    t = text(size)
    open(f"{work}/{name}.txt", "wb").write(t.encode("gbk"))
    open(f"{work}/{name}-utf8.txt", "wb").write(t.encode("utf-8"))
PY

# median of the runs: wall user sys maxrss(KB)
measure() {
  local out=$1; shift
  local results=()
  for _ in $(seq "$runs"); do
    rm -f "$out"
    /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >/dev/null 2>&1 || true
    results+=("$(cat "$work/time")")
  done
  printf '%s\n' "${results[@]}" | sort -n | awk -v n="$runs" 'NR == int((n + 1) / 2)'
}

report() {
  local program=$1 input=$2 pdf=$3 numbers=$4
  if [ ! -s "$pdf" ]; then
    printf '%-12s %-8s failed\n' "$program" "$input"
    return
  fi
  local pages size
  pages=$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
  size=$(stat -c %s "$pdf")
  echo "$numbers" | awk -v p="$program" -v i="$input" -v s="$size" -v g="$pages" \
    '{printf "%-12s %-8s wall %6.2f s  cpu %6.2f s  peak %6.1f MiB  pdf %6.2f MB  %s pages\n", p, i, $1, $2 + $3, $4 / 1024, s / 1e6, g}'
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
for input in onepage long; do
  numbers=$(measure "$work/$input.pdf" "$lanzhou" --convert-to pdf --outdir "$work" "$work/$input.txt")
  report lanzhou "$input" "$work/$input.pdf" "$numbers"
  if [ "${PEERS:-yes}" != no ] && command -v soffice >/dev/null; then
    mkdir -p "$work/lo"
    soffice -env:UserInstallation="file://$work/lo-profile" --headless --convert-to pdf --outdir "$work/lo" \
      "$work/onepage-utf8.txt" >/dev/null 2>&1 || true   # first start makes the profile
    numbers=$(measure "$work/lo/$input-utf8.pdf" soffice -env:UserInstallation="file://$work/lo-profile" --headless \
      --convert-to pdf --outdir "$work/lo" "$work/$input-utf8.txt")
    report LibreOffice "$input" "$work/lo/$input-utf8.pdf" "$numbers"
  fi
  if [ "${PEERS:-yes}" != no ] && command -v abiword >/dev/null; then
    numbers=$(measure "$work/abi-$input.pdf" abiword --to=pdf --to-name="$work/abi-$input.pdf" "$work/$input-utf8.txt")
    report AbiWord "$input" "$work/abi-$input.pdf" "$numbers"
  fi
done

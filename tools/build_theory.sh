#!/usr/bin/env bash
# Rebuilds the theory documents from docs/theory/theory_{en,ru}.tex:
#   the screen layout (landscape pages), which the theory screen shows:
#     resources/_internal/theory/theory_en.pdf, resources/_internal/theory/theory_ru.pdf
#   the print layout (A4 portrait), for handouts:
#     docs/theory_en_print.pdf, docs/theory_ru_print.pdf
#   the students' worksheets (A4, from docs/theory/worksheet_{en,ru}.tex):
#     docs/worksheet_en.pdf, docs/worksheet_ru.pdf
# The PDFs are committed, so neither the program's build nor its tests need LaTeX;
# run this (or `make theory`) after editing a source or after `make theory-data`. It
# compiles with LuaLaTeX in a temporary directory, so no LaTeX by-products end up in the
# repository. A document that uses a measured number missing from docs/theory/data is
# refused (with --draft it is built, the number printed as ??), and so is a document with a line
# or a table wider than its column by more than 1 pt (an overfull box).
set -euo pipefail
draft=0
[ "${1:-}" = "--draft" ] && draft=1

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
src="$root/docs/theory"
out="$root/resources/_internal/theory"
packages="texlive-luatex texlive-latex-recommended texlive-latex-extra texlive-pictures \
texlive-lang-cyrillic fonts-dejavu-core fonts-dejavu-extra"

fail() {
  echo "build_theory: $*" >&2
  exit 1
}

need_toolchain() {
  echo "build_theory: $1" >&2
  echo "build_theory: the theory PDFs need a LaTeX toolchain with LuaLaTeX; on Debian or Ubuntu:" >&2
  echo "    apt-get install $packages" >&2
  exit 1
}

command -v lualatex >/dev/null 2>&1 || need_toolchain "no LaTeX toolchain found (lualatex is not installed)."
command -v kpsewhich >/dev/null 2>&1 || need_toolchain "kpsewhich is missing; the TeX installation is incomplete."
for file in fontspec.sty unicode-math.sty luaotfload.sty tikz.sty pgfplots.sty enumitem.sty \
  caption.sty hyperref.sty russianb.ldf; do
  [ -n "$(kpsewhich "$file" 2>/dev/null)" ] || need_toolchain "the LaTeX file $file is missing."
done
if command -v fc-list >/dev/null 2>&1; then
  for family in "DejaVu Sans" "DejaVu Math TeX Gyre"; do
    fc-list : family | grep -qx "$family" || need_toolchain "the font \"$family\" is not installed."
  done
fi

for lang in en ru; do
  for name in theory worksheet; do
    [ -f "$src/${name}_$lang.tex" ] || fail "missing source $src/${name}_$lang.tex"
  done
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$src"/*.tex "$work"/
[ -d "$src/data" ] && cp -r "$src/data" "$work"/
[ -d "$src/images" ] && cp -r "$src/images" "$work"/

# A fixed date keeps a rebuild from unchanged sources byte-for-byte stable.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct -- docs/theory 2>/dev/null || true)"
  [ -n "$SOURCE_DATE_EPOCH" ] || SOURCE_DATE_EPOCH="$(date +%s)"
fi
export SOURCE_DATE_EPOCH
# Long log lines unbroken, so that reported keys can be read from the log.
export max_print_line=10000

mkdir -p "$out" "$root/docs"
missing_total=0
overfull_total=0
# build NAME JOBNAME PREFIX: compiles NAME.tex as JOBNAME.pdf, with PREFIX read first.
build() {
  local name="$1" job="$2" prefix="$3"
  # Cross-references (equation numbers, the contents) settle on the second pass;
  # a third one runs only if LaTeX still asks for it.
  for pass in 1 2 3; do
    if ! (cd "$work" && lualatex -interaction=nonstopmode -halt-on-error -jobname="$job" \
      "${prefix}\\input{$name.tex}") >"$work/$job.run.log" 2>&1; then
      echo "build_theory: LuaLaTeX failed on $name.tex ($job); the end of its log:" >&2
      tail -n 40 "$work/$job.log" 2>/dev/null >&2 || tail -n 40 "$work/$job.run.log" >&2
      exit 1
    fi
    grep -q "Rerun to get\|Label(s) may have changed" "$work/$job.log" || break
    [ "$pass" -lt 3 ] || fail "cross-references of $job did not settle"
  done
  # TeX reports a box that sticks out as "Overfull \hbox (2.5pt too wide)"; up to 1 pt is
  # invisible, more is a line, a formula or a table running into the margin.
  local overfull
  overfull="$(perl -ne 'if (/^Overfull \\[hv]box \(([0-9.]+)pt too/ && $1 > 1) { print; $more = 1; next }
    if ($more) { print; $more = 0 }' "$work/$job.log")"
  if [ -n "$overfull" ]; then
    echo "build_theory: $job has boxes more than 1 pt too wide or too high:" >&2
    echo "$overfull" | sed 's/^/    /' >&2
    overfull_total=1
  fi
  local missing
  missing="$(grep -o 'Kelvarium data missing: [^ ]*' "$work/$job.log" | sort -u | sed 's/.*: //' || true)"
  if [ -n "$missing" ]; then
    echo "build_theory: $job uses numbers that docs/theory/data does not hold (run make theory-data):" >&2
    echo "$missing" | sed 's/^/    /' >&2
    missing_total=1
  fi
}

# The file identifier in the PDF's trailer is made from the sources and the layout, not from the
# temporary folder's name, so that the same sources give the same bytes.
trailer_id() {
  local id
  id="$(cat "$src"/*.tex "$src"/data/* "$src"/images/* 2>/dev/null | { cat; echo "$1"; } | md5sum | cut -c1-32)"
  printf '\\pdfvariable trailerid {[<%s> <%s>]}' "$id" "$id"
}

for lang in en ru; do
  name="theory_$lang"
  build "$name" "$name" "$(trailer_id "$name")"
  cp "$work/$name.pdf" "$out/$name.pdf"
  build "$name" "${name}_print" "$(trailer_id "${name}_print")\\def\\KvPrint{}"
  cp "$work/${name}_print.pdf" "$root/docs/${name}_print.pdf"
  for pdf in "$out/$name.pdf" "$root/docs/${name}_print.pdf"; do
    pages=""
    if command -v pdfinfo >/dev/null 2>&1; then
      pages="$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')"
    fi
    echo "build_theory: wrote ${pdf#"$root"/}${pages:+ ($pages pages)}"
  done
  sheet="worksheet_$lang"
  build "$sheet" "$sheet" "$(trailer_id "$sheet")"
  cp "$work/$sheet.pdf" "$root/docs/$sheet.pdf"
  echo "build_theory: wrote docs/$sheet.pdf"
done
[ "$overfull_total" -eq 0 ] || fail "overfull boxes (see above); shorten or break the lines named"
if [ "$missing_total" -ne 0 ] && [ "$draft" -eq 0 ]; then
  fail "measured numbers are missing (see above); the PDFs written are drafts"
fi

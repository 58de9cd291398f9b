#!/usr/bin/env bash
# Rebuilds the theory documents that the theory screen shows:
#   docs/theory/theory_en.tex -> resources/_internal/theory/theory_en.pdf
#   docs/theory/theory_ru.tex -> resources/_internal/theory/theory_ru.pdf
# The PDFs are committed, so neither the program's build nor its tests need LaTeX;
# run this (or `make theory`) after editing a source. It compiles with LuaLaTeX in a
# temporary directory, so no LaTeX by-products end up in the repository.
set -euo pipefail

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
  [ -f "$src/theory_$lang.tex" ] || fail "missing source $src/theory_$lang.tex"
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$src"/*.tex "$work"/

# A fixed date keeps a rebuild from unchanged sources byte-for-byte stable.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct -- docs/theory 2>/dev/null || true)"
  [ -n "$SOURCE_DATE_EPOCH" ] || SOURCE_DATE_EPOCH="$(date +%s)"
fi
export SOURCE_DATE_EPOCH

mkdir -p "$out"
for lang in en ru; do
  name="theory_$lang"
  # Cross-references (equation numbers in figure legends) settle on the second pass;
  # a third one runs only if LaTeX still asks for it.
  for pass in 1 2 3; do
    if ! (cd "$work" && lualatex -interaction=nonstopmode -halt-on-error "$name.tex") \
      >"$work/$name.run.log" 2>&1; then
      echo "build_theory: LuaLaTeX failed on $name.tex; the end of its log:" >&2
      tail -n 40 "$work/$name.log" 2>/dev/null >&2 || tail -n 40 "$work/$name.run.log" >&2
      exit 1
    fi
    grep -q "Rerun to get" "$work/$name.log" || break
    [ "$pass" -lt 3 ] || fail "cross-references of $name.tex did not settle"
  done
  cp "$work/$name.pdf" "$out/$name.pdf"
  pages=""
  if command -v pdfinfo >/dev/null 2>&1; then
    pages="$(pdfinfo "$out/$name.pdf" | awk '/^Pages:/ {print $2}')"
  fi
  echo "build_theory: wrote resources/_internal/theory/$name.pdf${pages:+ ($pages pages)}"
done

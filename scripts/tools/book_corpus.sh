#!/usr/bin/env bash
# Assembles a local corpus of real books nobody here wrote: the EPUB, DOCX, Markdown and PDF files that Debian's
# documentation and test-suite packages ship, and FB2 copies of some of them. Each package is downloaded with
# `apt-get download` (never installed, no dependency pulled, none of its programs run), unpacked into a scratch
# folder, and its book files are copied to CORPUS/<format>/<package>--<name>; the scratch folder goes. The corpus
# takes about 20 MB; it is not part of the repository. bench/book-corpus reads it.
# Usage: scripts/tools/book_corpus.sh [CORPUS] (default /tmp/book-corpus). Needs `apt-get update` to have run.
set -euo pipefail

corpus=${1:-/tmp/book-corpus}

# package, then the patterns (as `find -path` takes them) of the files it gives.
manifest=(
  "debian-history|*/project-history.en.epub|*/project-history.ru.epub|*/project-history.ko.epub"
  "debmake-doc|*/debmake-doc.en.epub|*/debmake-doc.zh-cn.epub"
  "debian-policy|*/policy.epub"
  "developers-reference|*/developers-reference.epub"
  "cxxtest|*/guide.epub"
  "libmxml-dev|*/mxml.epub"
  "samhain|*/MANUAL-2_4.epub"
  "snmptt|*/snmptt.epub|*/faqs.epub"
  "eyes17-manuals-en|*/eyes17.epub"
  "ubuntu-packaging-guide-epub-ru|*.epub"
  "developers-reference-ja|*.epub"
  "debian-edu-doc-fr|*/debian-edu-bookworm-manual.epub"
  "publican|*.epub"
  "debian-paketmanagement-buch|*.epub"
  "python3-docx|*/default.docx"
  "r-cran-officer|*/example.docx|*/landscape.docx"
  "golang-github-gabriel-vasile-mimetype-dev|*/testdata/docx.docx|*/testdata/docx.1.docx|*/mimetype/README.md"
  "previsat|*/PreviSat_en.docx|*/PreviSat_fr.docx"
  "python3-pattern|*/carroll-lookingglass.docx"
  "fonts-lmodern|*/test-word-latinmodern_math.docx"
  "finalcif|*/template_text.docx"
  "libreoffice-dmaths|*/Figures.docx|*/Formules.docx"
  "r-cran-mediana|*/template.docx"
  "toppic-common|*/PRSM_v2.docx|*/proteoform.docx|*/spectrum_graph.docx"
  "anarchism|*/markdown/secA1.md.gz|*/markdown/secB1.md.gz|*/markdown/secC1.md.gz|*/markdown/append1.md.gz"
  "pandoc-data|*.md|*.md.gz"
  "python3-jupyter-client|*/CHANGELOG.md.gz"
  "python3-ipykernel|*/CHANGELOG.md.gz"
  "python3-pdm|*/CHANGELOG.md.gz"
  "tmuxinator|*/CHANGELOG.md.gz"
  "afl-doc|*/README.md"
  "elpa-ivy|*/README.md*"
  "debian-reference-en|*/debian-reference.en.pdf"
  "gnuplot-doc|*/gnuplot.pdf"
)

scratch=$(mktemp -d /tmp/book-corpus-scratch.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
# apt downloads as its own user, who must be able to write there.
chmod a+rwx "$scratch"

# A file's corpus folder, from its name.
format_of() {
  case $1 in
    *.epub) echo epub ;;
    *.docx) echo docx ;;
    *.md | *.md.gz) echo md ;;
    *.pdf) echo pdf ;;
  esac
}

copy_file() {
  local package=$1 file=$2 format name target
  format=$(format_of "$file")
  name=${file##*/}
  target=$corpus/$format/$package--${name%.gz}
  mkdir -p "$corpus/$format"
  if [[ $name == *.gz ]]; then
    gzip -dc "$file" > "$target"
  else
    cp "$file" "$target"
  fi
}

fetch_package() {
  local package=$1 pattern file
  shift
  rm -rf "${scratch:?}"/*
  (cd "$scratch" && apt-get download -q "$package" > /dev/null) || {
    echo "skipped $package: Debian has no such package here" >&2
    return 0
  }
  dpkg-deb -x "$scratch"/"$package"_*.deb "$scratch/root"
  for pattern in "$@"; do
    while IFS= read -r -d '' file; do copy_file "$package" "$file"; done \
      < <(find -L "$scratch/root" -type f -path "$pattern" -print0)
  done
  echo "$package: done"
}

# Debian ships no FB2 book but an e-book reader's short help books (the tests read them), most of whose text stands
# outside any section, where pandoc reads none of it. So some of the real books above are written as FB2 by pandoc:
# sections, notes and tables in FB2's own form (from Markdown and Word: its FB2 of an EPUB is one section of loose
# links). Without pandoc the corpus has no FB2.
fb2_sources=(md/anarchism--secA1.md md/anarchism--secB1.md md/anarchism--secC1.md md/pandoc-data--README.md
  md/python3-pdm--CHANGELOG.md docx/python3-pattern--carroll-lookingglass.docx docx/previsat--PreviSat_en.docx
  docx/previsat--PreviSat_fr.docx)
write_fb2_copies() {
  local source reader
  mkdir -p "$corpus/fb2"
  for source in "${fb2_sources[@]}"; do
    reader=${source%%/*}
    [[ $reader == md ]] && reader=gfm
    # In its sandbox pandoc reads the one file named, and fetches no image a book links to.
    pandoc --sandbox --quiet -f "$reader" -t fb2 -o "$corpus/fb2/pandoc--$(basename "${source%.*}").fb2" \
      "$corpus/$source"
  done
  echo "FB2 copies: done"
}

mkdir -p "$corpus"
for entry in "${manifest[@]}"; do
  IFS='|' read -r -a fields <<< "$entry"
  fetch_package "${fields[@]}"
done
if command -v pandoc > /dev/null; then write_fb2_copies; fi
du -sh "$corpus"

#!/usr/bin/env bash
# Lists every text the programs mark for translation (_(), wxTRANSLATE,
# wxGetTranslation, wxPLURAL, and the programs' own Tr and Translated helpers,
# each on a literal) that has no German entry in the
# catalogue data/locale/de/LC_MESSAGES/qvxa.po, and fails when there is one.
# A fuzzy or empty entry counts as missing: the programs show neither.
# A text that reaches a translation through a named constant (Tr(kRefusal))
# is seen only where the constant's text is marked with wxTRANSLATE: a
# constant translated so whose definition is not marked is listed too.
#   scripts/check-catalogue.sh [source folder]
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
catalogue="$root/data/locale/de/LC_MESSAGES/qvxa.po"
for tool in xgettext msgmerge msgattrib; do
  if ! command -v "$tool" >/dev/null; then
    echo "check-catalogue: $tool (gettext) is missing; scripts/install-deps.sh installs it" >&2
    exit 2
  fi
done
[ -f "$catalogue" ] || { echo "check-catalogue: no catalogue at $catalogue" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$root"
# The programs' own sources: no tests, test support, fuzz targets, benchmarks or build trees.
find . \( -path ./build -o -path './build-*' -o -path ./.git -o -name tests -o -name testing -o -name fuzz \
  -o -name bench \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | LC_ALL=C sort \
  >"$work/sources"
xgettext --from-code=UTF-8 --language=C++ --add-location=file --no-wrap --sort-by-file \
  --keyword=_ --keyword=wxTRANSLATE --keyword=wxGetTranslation --keyword=wxPLURAL:1,2 --keyword=Tr --keyword=Translated \
  --keyword=wxGETTEXT_IN_CONTEXT:1c,2 --keyword=wxTRANSLATE_IN_CONTEXT:1c,2 \
  --files-from="$work/sources" --output="$work/marked.pot"
marked=$(grep -c '^msgid ' "$work/marked.pot" || true)
msgmerge --quiet --no-fuzzy-matching --no-wrap --output-file="$work/merged.po" "$catalogue" "$work/marked.pot"
msgattrib --no-obsolete --no-wrap --untranslated --output-file="$work/untranslated.po" "$work/merged.po"
msgattrib --no-obsolete --no-wrap --only-fuzzy --output-file="$work/fuzzy.po" "$work/merged.po"

missing=0
for list in "$work/untranslated.po" "$work/fuzzy.po"; do
  [ -s "$list" ] || continue
  # One line per text: where it is marked, then the text.
  # A text with line breaks is written as "" and one quoted line per part.
  awk '
    function unquote(line) { return substr(line, 2, length(line) - 2) }
    function flush() { if (text != "") print where ": \"" text "\""; where = ""; text = ""; part = "" }
    /^#: / { where = substr($0, 4) }
    /^msgid "/ { text = unquote(substr($0, 7)); part = "id"; next }
    /^msgid_plural "/ { text = text "\" / \"" unquote(substr($0, 14)); part = "plural"; next }
    /^msgstr/ { part = "" }
    /^"/ { if (part != "") text = text unquote($0) }
    /^$/ { flush() }
    END { flush() }
  ' "$list" >>"$work/missing"
done
# Constants handed to a translation: each must be defined on a marked text.
(cd "$root" && xargs perl -0777 -ne '
  my $file = $ARGV;
  while (/\b(?:_|Tr|Translated|wxGetTranslation)\(\s*(?:\w+::)*(k[A-Z]\w*)\s*\)/g) {
    my $name = $1;
    my $line = 1 + (substr($_, 0, $-[0]) =~ tr/\n//);
    print "USE $name $file:$line\n";
  }
  while (/\b(k[A-Z]\w*)\s*(?:\[\s*\])?\s*=\s*(wxTRANSLATE\()?/g) {
    print "DEF $1 ", (defined $2 ? "marked" : "plain"), "\n";
  }' <"$work/sources") | awk '
  $1 == "DEF" { if ($3 == "marked") marked[$2] = 1; next }
  $1 == "USE" { use[$2] = use[$2] == "" ? $3 : use[$2] }
  END { for (n in use) if (!(n in marked)) print use[n] ": the constant " n " is translated, but its text lacks the wxTRANSLATE mark" }
' | LC_ALL=C sort >"$work/unmarked"
if [ -s "$work/missing" ]; then
  missing=$(wc -l <"$work/missing")
fi
if [ "$missing" -ne 0 ]; then
  echo "check-catalogue: $missing of $((marked - 1)) marked texts have no German entry in data/locale/de/LC_MESSAGES/qvxa.po:"
  cat "$work/missing"
fi
if [ -s "$work/unmarked" ]; then
  echo "check-catalogue: $(wc -l <"$work/unmarked") translated constants lack the mark, so their texts go unchecked:"
  cat "$work/unmarked"
fi
[ "$missing" -eq 0 ] && [ ! -s "$work/unmarked" ] || exit 1
echo "check-catalogue: all $((marked - 1)) marked texts have their German entry"

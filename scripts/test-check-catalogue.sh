#!/usr/bin/env bash
# The catalogue check on a small tree: what it lists, and that a complete
# catalogue passes.
set -euo pipefail
check="$(cd "$(dirname "$0")" && pwd)/check-catalogue.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/app" "$tree/app/tests" "$tree/data/locale/de/LC_MESSAGES"
cat >"$tree/app/Window.cpp" <<'CPP'
void Build()
{
    Label(_("Open"));
    Label(_("Two\n"
            "lines"));
    const char* items[] = {wxTRANSLATE("Fuzzy"), "not marked"};
    Log(Tr("Helper text"));
}
CPP
# Texts that reach a translation through a named constant.
cat >"$tree/app/Texts.h" <<'CPP'
static constexpr const char* kMarked = wxTRANSLATE("Marked constant");
inline constexpr const char* kPlain = "Plain constant";
void Show() { Log(Tr(kMarked)); Log(wxGetTranslation(Texts::kPlain)); }
CPP
# Texts of tests are not the programs' texts.
echo 'void Test() { Label(_("Only in a test")); }' >"$tree/app/tests/test_window.cpp"
header='msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
'
fail() { echo "FAILED: $*"; exit 1; }

printf '%s\nmsgid "Open"\nmsgstr "Öffnen"\n\n#, fuzzy\nmsgid "Fuzzy"\nmsgstr "Unscharf"\n' "$header" \
  >"$tree/data/locale/de/LC_MESSAGES/qvxa.po"
if out=$(bash "$check" "$tree"); then fail "an incomplete catalogue passed: $out"; fi
echo "$out"
grep -q '^check-catalogue: 4 of 5 marked texts have no German entry' <<<"$out" || fail "count"
grep -qF 'app/Texts.h: "Marked constant"' <<<"$out" || fail "a marked constant's text"
grep -qF 'app/Texts.h:3: the constant kPlain is translated, but its text lacks the wxTRANSLATE mark' <<<"$out" ||
  fail "an unmarked constant"
grep -qF 'app/Window.cpp: "Two\nlines"' <<<"$out" || fail "a text with a line break"
grep -qF 'app/Window.cpp: "Fuzzy"' <<<"$out" || fail "a fuzzy entry"
grep -qF 'app/Window.cpp: "Helper text"' <<<"$out" || fail "a text of the Tr helper"
grep -q 'Only in a test\|not marked\|"Open"' <<<"$out" && fail "listed what it must not"

printf '%s\nmsgid "Open"\nmsgstr "Öffnen"\n\nmsgid "Fuzzy"\nmsgstr "Unscharf"\n\nmsgid "Two\\n"\n"lines"\nmsgstr "Zwei\\n"\n"Zeilen"\n\nmsgid "Helper text"\nmsgstr "Hilfstext"\n\nmsgid "Marked constant"\nmsgstr "Markierte Konstante"\n' \
  "$header" >"$tree/data/locale/de/LC_MESSAGES/qvxa.po"
# Every text has its entry, but the unmarked constant still fails the check.
if out=$(bash "$check" "$tree"); then fail "an unmarked constant passed: $out"; fi
grep -q '^check-catalogue: 1 translated constants lack the mark' <<<"$out" || fail "only the constant: $out"
sed -i 's/= "Plain constant"/= wxTRANSLATE("Plain constant")/' "$tree/app/Texts.h"
printf '\nmsgid "Plain constant"\nmsgstr "Schlichte Konstante"\n' >>"$tree/data/locale/de/LC_MESSAGES/qvxa.po"
out=$(bash "$check" "$tree") || fail "a complete catalogue failed: $out"
echo "$out"
grep -q '^check-catalogue: all 6 marked texts have their German entry' <<<"$out" || fail "complete"
echo "check-catalogue works"

#!/usr/bin/env bash
# Installs the Debian 12 packages the tool chain needs:
#   (default)  building the programs and running them, the demo included
#              (a virtual display and the screen picture of a machine without one)
#   --tests    also what the test suite needs: GoogleTest and Google Benchmark,
#              clang for the fuzz and sanitizer trees, the GUI test tools, the
#              German locale, and what the export tests read their files back with
# Idempotent: packages already present are left alone, and nothing is fetched
# when everything is there.
set -euo pipefail

tests=no
for argument in "$@"; do
  case "$argument" in
    --tests) tests=yes ;;
    -h | --help)
      echo "usage: $0 [--tests]"
      exit 0 ;;
    *)
      echo "$0: unknown option \"$argument\" (usage: $0 [--tests])" >&2
      exit 2 ;;
  esac
done

packages=(
  build-essential cmake ninja-build pkg-config ccache
  libwxgtk3.2-dev libgtk-3-dev liblua5.3-dev libboost-dev libftdi1-dev
  # the German catalogue of the programs is compiled with msgfmt
  gettext
  # the demo without a screen: a virtual display, a window manager, a picture of it
  xvfb xauth openbox x11-utils xdotool imagemagick
)
if [ "$tests" = yes ]; then
  packages+=(
    time
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev lld
    locales tzdata lua5.3
    # the protocol view's export tests read their files back with these
    python3 python3-html5lib texlive-latex-base texlive-latex-recommended
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Locale tests need a German locale that really exists.
if [ "$tests" = yes ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  as_root sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen >/dev/null
fi

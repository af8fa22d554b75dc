#!/usr/bin/env bash
# Installs every system package that building, running and testing the
# program needs on Debian 12. Safe to run again; runs apt-get only when
# something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc qt6-translations-l10n
  libgl-dev libxkbcommon-dev
  libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-format libclang-rt-14-dev
  fonts-noto-cjk fonts-arphic-uming fonts-arphic-ukai
  poppler-utils xvfb xdotool xauth x11-utils
  fcitx5 fcitx5-chinese-addons fcitx5-frontend-qt6 dbus-x11
  breeze-icon-theme libqt6svg6
  python3 python3-pyftpdlib
  unixodbc unixodbc-dev libsqliteodbc sqlite3
  locales-all
  libreoffice-writer-nogui libreoffice-draw-nogui
  libjpeg62-turbo-dev imagemagick qt6-image-formats-plugins
  libzip-dev python3-docx
  time
  cups cups-client cups-bsd printer-driver-cups-pdf libcups2-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The Fandol faces (Song, Hei, Kai, Fang; GPL with the font exception)
# cover GB 2312 and give 仿宋 and 楷体 their real shapes. Debian ships them
# inside texlive-lang-chinese; only the font files are taken, into the
# program's own font folder, without installing TeX.
font_dir=/usr/local/share/lanzhou/fonts
fandol=(FandolSong-Regular FandolSong-Bold FandolHei-Regular FandolHei-Bold FandolKai-Regular FandolFang-Regular)
need_fonts=0
for f in "${fandol[@]}"; do
  [ -f "$font_dir/$f.otf" ] || need_fonts=1
done
if [ "$need_fonts" = 1 ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  if ! (cd "$work" && apt-get download -q texlive-lang-chinese >/dev/null 2>&1); then
    apt-get update -q
    (cd "$work" && apt-get download -q texlive-lang-chinese)
  fi
  dpkg-deb -x "$work"/texlive-lang-chinese_*.deb "$work/x"
  mkdir -p "$font_dir"
  for f in "${fandol[@]}"; do
    install -m 644 "$work/x/usr/share/texlive/texmf-dist/fonts/opentype/public/fandol/$f.otf" "$font_dir/"
  done
  install -m 644 "$work/x/usr/share/doc/texlive-doc/fonts/fandol/README" "$font_dir/README.fandol"
  install -m 644 "$work/x/usr/share/doc/texlive-doc/fonts/fandol/COPYING.gz" "$font_dir/COPYING.fandol.gz"
fi

#!/usr/bin/env bash
# Installs what the Windows build needs: the MinGW-w64 cross compiler, Wine,
# zip, NSIS (for the installer), and a static wxWidgets for Windows (wxMSW)
# built from the Debian source package. The wxMSW build lands under the user's
# cache, keyed by version and options, so only the first run on a machine pays
# for it.
# Prints the wxMSW prefix on its last line of standard output.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++-mingw-w64-x86-64-posix wine wine64 zip nsis dpkg-dev xdotool
  cmake make googletest imagemagick xvfb xauth
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

need_root() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "$1 needs root: run as root." >&2
    exit 1
  fi
}

export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  need_root "Installing ${missing[*]}"
  apt-get -o DPkg::Lock::Timeout=600 update -q >&2
  apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}" >&2
fi

wx_source_package=wxwidgets3.2
cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/klikomat"

# Source entries mirror the machine's binary entries: same archives, suites
# and keys, so the source matches the installed wxWidgets headers.
add_source_entries() {
  local list=/etc/apt/sources.list.d/klikomat-deb-src.sources
  need_root "Adding deb-src entries"
  : >"$list.new"
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ "$file" = "$list" ] && continue
    awk '
      BEGIN { RS = ""; ORS = "\n\n" }
      /(^|\n)Types:[^\n]*(^|[ \t])deb([ \t]|\n|$)/ && !/(^|\n)Enabled:[ \t]*no/ {
        sub(/(^|\n)Types:[^\n]*/, "&\n" "Types: deb-src")
        out = ""
        n = split($0, lines, "\n")
        for (i = 1; i <= n; i++) {
          if (lines[i] ~ /^Types:/ && lines[i] !~ /^Types: deb-src$/) continue
          out = out lines[i] "\n"
        }
        printf "%s\n", out
      }' "$file" >>"$list.new"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[ \t]*deb\([ \t]\)/deb-src\1/p' /etc/apt/sources.list >"${list%.sources}.list.new"
    mv "${list%.sources}.list.new" "${list%.sources}.list"
  fi
  mv "$list.new" "$list"
  apt-get -o DPkg::Lock::Timeout=600 update -q >&2
}

if ! apt-cache showsrc "$wx_source_package" 2>/dev/null | grep -q '^Version:'; then
  add_source_entries
fi
wx_version=$(apt-cache showsrc "$wx_source_package" | sed -n 's/^Version: //p' | sort -V | tail -n 1)

# Only what the window uses: a static, non-debug-info wxMSW with menus, the
# common dialogs it opens (the file dialog's code needs the tree control and
# radio buttons; OLE gives the current Windows file dialog, and the text
# control's code does not link without it), the controls on its dialogs,
# timers, XPM icons and threads.
# The Debian source carries no bundled PNG/JPEG/TIFF/zlib/expat, so those stay
# off. Precompiled headers spare each file parsing the headers again.
host=x86_64-w64-mingw32
wx_options=(
  --host="$host" --with-msw --disable-shared --disable-all-features
  --disable-sys-libs --disable-tests --without-subdirs --disable-debug_info
  --enable-pch --disable-compat30
  --without-libpng --without-libjpeg --without-libtiff --without-libxpm
  --without-zlib --without-expat --without-regex --without-liblzma
  --without-opengl --without-nanosvg --without-libcurl --without-winhttp
  --disable-webview --disable-mediactrl --disable-xrc --disable-html
  --enable-unicode --enable-threads --enable-exceptions --enable-log
  --enable-longlong --enable-datetime --enable-file --enable-ffile
  --enable-textbuf --enable-textfile --enable-stdpaths --enable-timer
  --enable-stopwatch --enable-streams --enable-dynlib --enable-dynamicloader
  --enable-intl --enable-cmdline --enable-geometry --enable-sysoptions
  --enable-fontmap --enable-variant
  --enable-menus --enable-menubar --enable-accel --enable-button
  --enable-bmpbutton --enable-checkbox --enable-choice --enable-spinbtn
  --enable-statbox --enable-stattext --enable-textctrl --enable-imaglist
  --enable-tooltips --enable-validators --enable-mousewheel --enable-display
  --enable-commondlg --enable-msgdlg --enable-filedlg
  --enable-image --enable-xpm --enable-ico_cur --enable-wxdib
  --enable-uxtheme --enable-dccache --enable-ownerdrawn --enable-artstd
  --disable-accessibility --enable-regkey --enable-treectrl --enable-radiobtn
  --enable-ole --enable-dataobj
)
wx_cflags=-O1
compiler="${host}-g++-posix"
compiler_version=$("$compiler" -dumpfullversion 2>/dev/null || "$compiler" -dumpversion)
key=$(printf '%s\n' "$wx_version" "$compiler_version" "$wx_cflags" "${wx_options[@]}" | sha256sum | cut -c1-12)
upstream_version=${wx_version%%+*}
prefix="$cache_root/wxmsw-$upstream_version-$key"

# One build per key at a time, across every clone on the machine; the others
# wait for it and use its result.
mkdir -p "$cache_root"
exec 7>"$cache_root/wxmsw-$key.lock"
flock 7
if [ ! -x "$prefix/bin/wx-config" ]; then
  # An interrupted build resumes in its work directory.
  work="$cache_root/wxmsw-build-$key"
  mkdir -p "$work"
  started=$(date +%s)
  (
    cd "$work"
    if [ ! -f build/Makefile ]; then
      rm -rf ./*
      apt-get source -q "$wx_source_package=$wx_version" >&2
      source_dir=$(find . -maxdepth 1 -type d -name "${wx_source_package}-*" | head -n 1)
      mkdir build
      cd build
      CC="${host}-gcc-posix" CXX="$compiler" CFLAGS="$wx_cflags" CXXFLAGS="$wx_cflags" \
        "../$source_dir/configure" --prefix="$prefix.partial" "${wx_options[@]}" >configure.log 2>&1 \
        || { tail -n 40 configure.log >&2; rm -f Makefile; exit 1; }
    else
      cd build
    fi
    # -k: one pass shows every file that does not build.
    nice make -k -j"$(nproc)" >make.log 2>&1 || { grep -E -A3 'error|Error' make.log | tail -n 60 >&2; exit 1; }
    rm -rf "$prefix.partial"
    make install >install.log 2>&1 || { tail -n 40 install.log >&2; exit 1; }
  ) >&2
  # wx-config names its prefix; rewrite it before the directory takes its final name.
  sed -i "s#$prefix.partial#$prefix#g" "$prefix.partial/bin/wx-config" "$prefix.partial"/lib/wx/config/* 2>/dev/null || true
  rm -rf "$prefix"
  mv "$prefix.partial" "$prefix"
  echo "wxMSW $upstream_version built in $(( $(date +%s) - started )) s into $prefix" >&2
  rm -rf "$work"
fi

echo "$prefix"

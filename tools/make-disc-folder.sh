#!/usr/bin/env bash
# Writes the viewer folder that a file set carries one level below its DICOMDIR: the program, the
# libraries and Qt plugins it loads, the toolkit's data dictionary and the fonts it maps, so that it
# starts on a desktop that offers only the libraries of tools/disc-allowed.sh; with the copyright
# file of every Debian package it takes files from and the list of those files (licenses/).
# Usage: tools/make-disc-folder.sh <folder> [build-dir]
# build-dir: an existing Release build folder, or one to make (default: build-release/).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/disc-allowed.sh
. "$here/tools/disc-allowed.sh"
# shellcheck source=tools/disc-rules.sh
. "$here/tools/disc-rules.sh"
# Folders readable by everyone, as a disc shows them, whatever the maker's umask
umask 022

[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 <folder> [build-dir]" >&2; exit 2; }
out=$1
build=${2:-$here/build-release}
if [ -e "$out" ] && [ -n "$(ls -A "$out")" ]; then
  echo "$out exists and is not empty" >&2
  exit 1
fi
for tool in patchelf qtpaths6 fc-match strip dpkg dpkg-query; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run tools/install-deps.sh" >&2; exit 1; }
done

if [ -f "$build/CMakeCache.txt" ]; then
  type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
  [ "$type" = Release ] || { echo "$build is a '$type' build, not a Release one" >&2; exit 1; }
else
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  cmake -S "$here" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
fi
cmake --build "$build" --parallel "$(nproc)" --target orvane

mkdir -p "$out/lib" "$out/plugins" "$out/fonts" "$out/licenses"
# Every file taken from the system, as "file in the folder<TAB>file it was copied from"
sources=$(mktemp)
trap 'rm -f "$sources"' EXIT
take() {
  install -m 644 "$1" "$out/$2"
  printf '%s\t%s\n' "$2" "$1" >> "$sources"
}

# The program finds its libraries in lib/ beside it. DT_RPATH, not RUNPATH: the loader then also
# takes it for the dependencies of the system's own libraries (fontconfig's expat, freetype's png).
install -m 755 "$build/bin/orvane" "$out/orvane"
strip "$out/orvane"
patchelf --force-rpath --set-rpath '$ORIGIN/lib' "$out/orvane"

# Qt's plugins as the viewer loads them: the xcb platform, the compose input context that xcb
# starts, and the jpeg reader of the skins (PNG and BMP are built into Qt Gui). Qt's other
# image-format plugins are only asked what they read.
qt_plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS)
plugins=(platforms/libqxcb.so platforminputcontexts/libcomposeplatforminputcontextplugin.so imageformats/libqjpeg.so)
for p in "${plugins[@]}"; do
  mkdir -p "$out/plugins/$(dirname "$p")"
  take "$qt_plugins/$p" "plugins/$p"
done
printf '[Paths]\nPrefix = .\nPlugins = plugins\n' > "$out/qt.conf"

# Every library the loader resolves for the program and the plugins, less the allowed ones.
loaded=$(ldd "$out/orvane" "${plugins[@]/#/$out/plugins/}")
if grep -q "not found" <<<"$loaded"; then
  grep "not found" <<<"$loaded" >&2
  exit 1
fi
while read -r soname path; do
  disc_allowed_library "$soname" && continue
  [ -f "$out/lib/$soname" ] || take "$(readlink -f "$path")" "lib/$soname"
done < <(awk '$2 == "=>" && $3 ~ /^\// { print $1, $3 }' <<<"$loaded" | sort -u)

# DCMTK reads its data dictionary from files unless it was built with the dictionary inside; the
# program points DCMDICTPATH at the *.dic files beside it.
read -r dict_default dict_path < <(printf '#include <dcmtk/config/osconfig.h>\nDCM_DICT_DEFAULT DCM_DICT_DEFAULT_PATH\n' |
  c++ -E -P -x c++ - | tail -n 1 | tr -d '"')
if [ "$dict_default" = 2 ]; then
  IFS=: read -r -a dictionaries <<<"$dict_path"
  for d in "${dictionaries[@]}"; do take "$d" "$(basename "$d")"; done
fi

# The faces the font table of platform/Gdi.cpp maps the viewer's Windows names to, as the
# program uses them (regular and bold); it loads them where the system lacks them.
for family in "Liberation Sans" "Liberation Serif" "DejaVu Sans"; do
  for weight in regular bold; do
    IFS='|' read -r found file < <(fc-match -f '%{family[0]}|%{file}\n' "$family:weight=$weight")
    [ "$found" = "$family" ] || { echo "no font file for $family ($weight): run tools/install-deps.sh" >&2; exit 1; }
    take "$file" "fonts/$(basename "$file")"
  done
done

# The licences travel with the copies: the list of what was taken from which package, each
# package's copyright file as Debian installs it, and the common licences those files refer to.
declare -A owner=() version=()
while IFS=$'\t' read -r source package; do
  [ -n "$package" ] || { echo "no Debian package holds $source: its licence is unknown" >&2; exit 1; }
  owner[$source]=$package
done < <(cut -f 2 "$sources" | disc_packages_of)
while IFS=$'\t' read -r package v; do
  version[$package]=$v
done < <(dpkg-query -W -f='${Package}\t${Version}\n' "${owner[@]}" 2>/dev/null)
{
  printf '# package\tversion\tfile in this folder\tinstalled as\n'
  while IFS=$'\t' read -r file source; do
    package=${owner[$source]}
    printf '%s\t%s\t%s\t%s\n' "$package" "${version[$package]:-}" "$file" "$source"
  done < <(sort "$sources")
} > "$out/$disc_licence_list"
while read -r package; do
  copyright=/usr/share/doc/$package/copyright
  if [ ! -s "$copyright" ]; then
    echo "$copyright is missing: the folder may not carry $package's files without it." >&2
    echo "dpkg leaves out what path-exclude in /etc/dpkg/dpkg.cfg.d/ names: let it keep" >&2
    echo "/usr/share/doc/*/copyright (path-include) and reinstall $package." >&2
    exit 1
  fi
  mkdir -p "$out/licenses/$package"
  install -m 644 "$copyright" "$out/licenses/$package/copyright"
done < <(awk -F '\t' '!/^#/ { print $1 }' "$out/$disc_licence_list" | sort -u)
mkdir -p "$out/licenses/common-licenses"
while read -r name; do
  text=/usr/share/common-licenses/$name
  [ -s "$text" ] || { echo "a copyright file refers to $text, which is missing" >&2; exit 1; }
  install -m 644 "$text" "$out/licenses/common-licenses/$name"
done < <(disc_common_licences "$out"/licenses/*/copyright)
faults=$(disc_check_licences "$out") || { echo "$faults" >&2; exit 1; }

# Joliet keeps 64 characters of a name: a longer one would show cut on a disc read through it
if ! long=$(disc_long_names "$out"); then
  echo "names longer than Joliet's $disc_joliet_name_max characters (a disc would show them cut):" >&2
  echo "$long" >&2
  exit 1
fi

packages=$(awk -F '\t' '!/^#/ { print $1 }' "$out/$disc_licence_list" | sort -u | wc -l)
echo "viewer folder $out: $(du -sh "$out" | cut -f1), $(find "$out/lib" -type f | wc -l) libraries" \
  "and other files from $packages Debian packages; largest parts:"
# (awk reads to the end: a pipe closed early would end the script under pipefail)
(cd "$out" && du -ab . | sort -rn |
  awk '$2 != "." && $2 != "./lib" && ++n <= 12 { printf "  %6.1f MB  %s\n", $1 / 1048576, substr($2, 3) }')
cat <<EOF
Master the disc with Rock Ridge, and Joliet, beside the ISO 9660 names the DICOM files use;
from the file-set folder that holds the DICOMDIR, for example:
    xorriso -as mkisofs -r -J -o disc.iso $(cd "$out/.." && pwd)
Plain ISO 9660 (level 1 or 2) carries the DICOM files but not this folder: its names are
rewritten and the program does not find its libraries.
EOF

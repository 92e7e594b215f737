#!/usr/bin/env bash
# Starts the viewer folder of a file set on a root that holds only the allowed system libraries
# (tools/disc-allowed.sh: the files of their Debian packages, no Qt, no DCMTK, no fonts), against a
# virtual X server, as a desktop user rather than root, three times: from a copy of the file set,
# and from the two CD images the README names, read back without a kernel mount as Linux shows
# them and read-only: ISO 9660 with Rock Ridge and Joliet (Rock Ridge names and modes) and ISO 9660
# with Joliet alone (Joliet names, every file and folder r-x). Each time it checks from
# screenshots that the viewer shows the Study List and the skinned tool bar, opens a study and
# paints its first image, that every library it maps is in the folder or allowed, and that its
# Exit button ends it; at the end, that it wrote nothing but its temporary folder and its
# profile. Before that: the folder's names fit Joliet, and every file it takes from a Debian
# package travels with that package's licence text (tools/disc-rules.sh).
# Usage: tools/disc-check.sh [viewer-folder]   (default: a fresh one from make-disc-folder.sh)
# Runs as root (chroot in a private mount namespace). ORVANE_DISC_BUILD_DIR: the Release build folder;
# ORVANE_DISC_KEEP=1 keeps the screenshots (as a failure does).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/disc-allowed.sh
. "$here/tools/disc-allowed.sh"
# shellcheck source=tools/disc-rules.sh
. "$here/tools/disc-rules.sh"
build=${ORVANE_DISC_BUILD_DIR:-$here/build-release}
started=$(date +%s.%N)
# The desktop user the viewer runs as
reader=1000

work=$(mktemp -d /tmp/orvane-disc-check.XXXXXX)
root=$work/root
viewer_pid="" xvfb_pid="" keep=${ORVANE_DISC_KEEP:-0}
cleanup() {
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  # The mounts lived in the viewer's own namespace only; never remove across one that stayed
  if grep -q " $work" /proc/mounts; then echo "mounts left under $work" >&2; return; fi
  if [ "$keep" = 1 ]; then
    rm -rf --one-file-system "$root" "$work/set" "$work/ORVANE" "$work"/*.iso "$work"/disc-*/
    echo "screenshots and logs kept in $work" >&2
  else
    rm -rf --one-file-system "$work"
  fi
}
trap cleanup EXIT
fail() { echo "disc check FAILED: $*" >&2; keep=1; exit 1; }
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f s", b - a }'; }

if [ $# -ge 1 ]; then
  folder=$(cd "$1" && pwd)
else
  folder=$work/ORVANE
  "$here/tools/make-disc-folder.sh" "$folder" "$build"
fi
cmake --build "$build" --parallel "$(nproc)" --target orvane_demo_fileset >/dev/null

# The folder's own rules: names a Joliet disc keeps whole, the licence texts of what it ships
step=$(now)
if ! long=$(disc_long_names "$folder"); then
  fail "names longer than Joliet's $disc_joliet_name_max characters: $long"
fi
faults=$(disc_check_licences "$folder") || fail "licence texts: $faults"
echo "names and licence texts of the folder checked in $(since "$step")"

# The root: the files of the packages that hold the allowed libraries, and fontconfig's settings
step=$(now)
mkdir -p "$root"/{usr/bin,usr/lib,usr/lib64,usr/sbin,dev,proc,tmp/.X11-unix,etc,root,home/reader,run/user/$reader,disc}
for d in bin lib lib64 sbin; do ln -s "usr/$d" "$root/$d"; done
packages=(fontconfig-config)
ldconfig -p > "$work/ldconfig"
for soname in "${disc_allowed[@]}"; do
  path=$(awk -v s="$soname" '$1 == s && /x86-64/ && !p { print $NF; p = 1 }' "$work/ldconfig")
  [ -n "$path" ] || continue
  package=$(disc_packages_of <<<"$path" | cut -f 2)
  [ -n "$package" ] || fail "no package holds $path"
  packages+=("$package")
done
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | sort -u)
dpkg -L "${packages[@]}" | sort -u | while read -r f; do [ -d "$f" ] || echo "${f#/}"; done > "$work/files"
tar -C / --no-recursion -cf - -T "$work/files" | tar -C "$root" -xf -
mknod -m 666 "$root/dev/null" c 1 3
mknod -m 666 "$root/dev/zero" c 1 5
mknod -m 666 "$root/dev/urandom" c 1 9
chmod 1777 "$root/tmp"
printf 'root:x:0:0:root:/root:/bin/sh\nreader:x:%s:%s:reader:/home/reader:/bin/sh\n' "$reader" "$reader" > "$root/etc/passwd"
printf 'root:x:0:\nreader:x:%s:\n' "$reader" > "$root/etc/group"
# The reader's home and, as a desktop session gives, a private runtime folder
chown "$reader:$reader" "$root/home/reader" "$root/run/user/$reader"
chmod 700 "$root/run/user/$reader"
if [ -n "$(find "$root" \( -name 'libQt6*' -o -name 'libdcm*' -o -name 'libofstd*' -o -name '*.ttf' \))" ]; then
  fail "the root holds Qt, DCMTK or fonts"
fi

# A generated file set with the folder one level below its DICOMDIR
"$build/bin/orvane_demo_fileset" "$work/set" >/dev/null
cp -a "$folder" "$work/set/ORVANE"
echo "root and file set made in $(since "$step")"

# The virtual X server runs outside; its socket is bound into the root
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 40); do
  display=$(cat "$work/display" 2>/dev/null) && [ -n "$display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.5
done
[ -n "$display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$display

shot() { import -window root "$work/$1.png"; }
# Share of the pixels of a region ("WxH+X+Y") that pass an fx test
share() { convert "$work/$1.png" -crop "$2" +repage -fx "$3" -format '%[fx:mean]' info:; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# Starts the viewer of the file set in folder $2 (seen in the root as /disc, mounted with the
# options $3 beside bind), as the reader, checks what it shows and what it maps, and ends it.
# $1 names the run in the output and in the screenshots.
run_viewer() {
  local label=$1 tree=$2 options=$3 window="" mounted white text buttons grey levels bad=0 fonts=0 file inside soname status
  local log=$work/$label.log
  alive() { kill -0 "$viewer_pid" 2>/dev/null || fail "$label: the viewer ended: $(cat "$log")"; }

  unshare --mount sh -c '
    mount --bind "$2" "$1/disc" && mount -o "remount,bind,$3" "$1/disc" &&
    mount --bind /tmp/.X11-unix "$1/tmp/.X11-unix" && mount -t proc proc "$1/proc" &&
    exec env -i DISPLAY="$4" HOME=/home/reader XDG_RUNTIME_DIR="/run/user/$6" LANG=C.UTF-8 \
      "$5" --userspec="$6:$6" "$1" /disc/ORVANE/orvane' \
    sh "$root" "$tree" "$options" "$DISPLAY" "$(command -v chroot)" "$reader" >"$log" 2>&1 &
  viewer_pid=$!

  # 1. The Study List: a window of that name, its list white with dark row text
  for _ in $(seq 120); do
    alive
    window=$(xdotool search --onlyvisible --name '^Study List$' 2>/dev/null | sed -n 1p) && [ -n "$window" ] && break
    sleep 0.5
  done
  [ -n "$window" ] || fail "$label: no Study List shown: $(cat "$log")"
  # It runs as the reader, with the file set mounted as asked
  [ "$(awk '/^Uid:/ { print $2 }' "/proc/$viewer_pid/status")" = "$reader" ] || fail "$label: the viewer does not run as the reader"
  mounted=$(awk '$5 == "/disc" { print $6 }' "/proc/$viewer_pid/mountinfo")
  case ,$mounted, in *,"${options%%,*}",*) ;; *) fail "$label: /disc is mounted '$mounted', not $options" ;; esac
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$window")"
  shot "$label-list"
  white=$(share "$label-list" "$((WIDTH - 20))x$((HEIGHT / 2))+$((X + 10))+$((Y + 40))" 'r > 0.95 && g > 0.95 && b > 0.95')
  text=$(share "$label-list" "$((WIDTH - 20))x80+$((X + 10))+$((Y + 25))" 'r < 0.3 && g < 0.3 && b < 0.3')
  echo "$label: Study List at ${WIDTH}x${HEIGHT}+${X}+${Y}: white list $white, row text $text"
  above "$white" 0.5 && above "$text" 0.01 || fail "$label: the Study List shows no list of studies (see $work/$label-list.png)"
  # The tool bar's buttons are JPEG skins: without Qt's jpeg plugin the row stays black
  buttons=$(share "$label-list" 700x50+360+945 'r + g + b > 0.6')
  echo "$label: tool bar buttons: lit share $buttons"
  above "$buttons" 0.2 || fail "$label: the tool bar shows no skinned buttons (see $work/$label-list.png)"

  # 2. Double-click its first row; the list goes and the view paints the study's first image:
  # the middle of the screen turns to many grey levels
  xdotool mousemove --window "$window" 60 38 click --repeat 2 --delay 80 1
  grey=0
  for _ in $(seq 120); do
    alive
    sleep 0.5
    xdotool search --onlyvisible --name '^Study List$' >/dev/null 2>&1 && continue
    shot "$label-image"
    grey=$(share "$label-image" 600x500+340+262 'abs(r - g) < 0.02 && abs(g - b) < 0.02 && r > 0.15')
    above "$grey" 0.3 && break
  done
  levels=$(convert "$work/$label-image.png" -crop 600x500+340+262 +repage -format '%k' info: 2>/dev/null || echo 0)
  echo "$label: first image: grey share $grey, $levels colours"
  above "$grey" 0.3 && [ "$levels" -ge 4 ] || fail "$label: no image painted after the study was opened (see $work/$label-image.png)"

  # 3. Every mapped library is in the folder or allowed; the fonts are the folder's
  alive
  while read -r file; do
    inside=${file#"$root"}
    case $inside in
      /disc/ORVANE/*.ttf) fonts=$((fonts + 1)) ;;
      /disc/ORVANE/*) ;;
      *.so | *.so.*)
        soname=$(readelf -d "$file" 2>/dev/null | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
        disc_allowed_library "${soname:-$(basename "$file")}" || { echo "not allowed: $inside"; bad=1; } ;;
    esac
  done < <(awk '$6 ~ /^\// { print $6 }' "/proc/$viewer_pid/maps" | sort -u)
  echo "$label: mapped $(awk '$6 ~ /\.so/ { print $6 }' "/proc/$viewer_pid/maps" | sort -u | wc -l) libraries, $fonts fonts from the folder"
  [ "$bad" = 0 ] || fail "$label: libraries from outside the folder"
  [ "$fonts" -gt 0 ] || fail "$label: the viewer uses none of the folder's fonts"

  # 4. The tool bar's Exit button (the last one, at the right end) ends it, with status 0
  xdotool mousemove 1240 968 click 1
  for _ in $(seq 40); do kill -0 "$viewer_pid" 2>/dev/null || break; sleep 0.25; done
  if kill -0 "$viewer_pid" 2>/dev/null; then
    shot "$label-exit"
    fail "$label: the viewer did not end on its Exit button (see $work/$label-exit.png)"
  fi
  status=0
  wait "$viewer_pid" || status=$?
  viewer_pid=""
  echo "$label: ended by its Exit button, status $status"
  [ "$status" = 0 ] || fail "$label: the viewer ended with status $status: $(cat "$log")"
}

# Masters an image of the file set with the xorriso -as mkisofs options $2..., reads it back into
# folder $1 with xorriso's -read_fs choice of the tree a kernel mount would show, and checks that
# the read-back holds every name of the file set.
master_and_read() {
  local tree=$1 read_fs=$2 image=$work/disc.iso
  shift 2
  timeout 300 xorriso -as mkisofs "$@" -o "$image" "$work/set" >"$tree.master.log" 2>&1 ||
    fail "mastering with $* failed: $(cat "$tree.master.log")"
  timeout 300 xorriso -read_fs "$read_fs" -osirrox on -indev "$image" -extract / "$tree" >"$tree.read.log" 2>&1 ||
    fail "reading back the image mastered with $* failed: $(cat "$tree.read.log")"
  rm -f "$image"
  diff <(cd "$work/set" && find . | sort) <(cd "$tree" && find . | sort) >"$tree.names.diff" ||
    fail "the image mastered with $* reads back other names than the file set: $(head -n 20 "$tree.names.diff")"
}

step=$(now)
run_viewer copy "$work/set" rw
echo "copy: viewer checked in $(since "$step")"

# Rock Ridge beside Joliet, as the README says to master: Linux shows the Rock Ridge names and modes
step=$(now)
master_and_read "$work/disc-rockridge" any -r -J
echo "Rock Ridge + Joliet: mastered and read back in $(since "$step")"
step=$(now)
run_viewer rockridge "$work/disc-rockridge" ro,nosuid,nodev
echo "Rock Ridge + Joliet: viewer checked in $(since "$step")"
rm -rf --one-file-system "$work/disc-rockridge"

# Joliet alone: Linux shows the Joliet names, and as the disc has no modes, the iso9660 driver
# shows every file and folder r-x, owned by root (without mode=, uid= or gid= mount options)
step=$(now)
master_and_read "$work/disc-joliet" norock -J
chmod -R a=rx "$work/disc-joliet"
chown -R 0:0 "$work/disc-joliet"
echo "Joliet: mastered and read back in $(since "$step")"
step=$(now)
run_viewer joliet "$work/disc-joliet" ro,nosuid,nodev
echo "Joliet: viewer checked in $(since "$step")"
rm -rf --one-file-system "$work/disc-joliet"

# It wrote nothing but its temporary folder and its profile (where the README says)
(cd "$root" && find home/reader tmp "run/user/$reader" -mindepth 1 ! -path 'tmp/.X11-unix*' -printf '%M %U %p\n') > "$work/written"
echo "written by the viewer:"; sed 's/^/  /' "$work/written"
elsewhere=$(awk -v r="run/user/$reader/orvane" '$3 != r && index($3, r "/") != 1 &&
  $3 != "home/reader/.config" && $3 != "home/reader/.config/NORDAXIS" && $3 != "home/reader/.config/NORDAXIS/Orvane.ini"' "$work/written")
[ -z "$elsewhere" ] || fail "the viewer wrote outside its temporary folder and its profile: $elsewhere"
echo "disc check passed in $(since "$started")"

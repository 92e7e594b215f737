# shellcheck shell=bash
# Sourced by make-disc-folder.sh and disc-check.sh: what the viewer folder must keep to be burned
# and handed out. Its names fit Joliet's; every file taken from a Debian package travels with that
# package's copyright file, and the list of what was taken says which package, version and file.

# Joliet records at most 64 characters a name (the folder's names are ASCII: bytes are characters)
disc_joliet_name_max=64
# The list of shipped files, one a line: package, version, file in the folder, file it was copied from
disc_licence_list=licenses/packages.txt

# Prints every name in folder $1 longer than Joliet allows, as "length path"; true when there is none.
disc_long_names() {
  local folder=$1
  (cd "$folder" && find . -mindepth 1 -printf '%f\t%P\n') |
    awk -F '\t' -v max="$disc_joliet_name_max" 'length($1) > max { print length($1), $2; bad = 1 } END { exit bad }'
}

# For each installed file named on standard input, one a line: "file<TAB>package", the Debian
# package (without architecture) that holds it, or nothing after the tab. dpkg names files by
# their path before the /usr merge or after it, and by the link or the file it leads to; one
# dpkg call for all, as each reads the whole database.
disc_packages_of() {
  local path real line package form found
  local -a paths=() forms=()
  local -A owner=()
  mapfile -t paths
  for path in "${paths[@]}"; do
    real=$(readlink -f "$path")
    forms+=("$path" "$real" "${real#/usr}" "/usr${real#/usr}" "${path#/usr}" "/usr${path#/usr}")
  done
  [ ${#forms[@]} -gt 0 ] || return 0
  # dpkg -S fails when any of the forms is unknown, which some always are
  found=$(dpkg -S "${forms[@]}" 2>/dev/null) || true
  while IFS= read -r line; do
    case $line in
      *': /'*)
        package=${line%%: /*}
        package=${package%%,*}
        owner[${line#*: }]=${package%%:*} ;;
    esac
  done <<<"$found"
  for path in "${paths[@]}"; do
    real=$(readlink -f "$path")
    package=""
    for form in "$path" "$real" "${real#/usr}" "/usr${real#/usr}" "${path#/usr}" "/usr${path#/usr}"; do
      package=${owner[$form]:-}
      [ -z "$package" ] || break
    done
    printf '%s\t%s\n' "$path" "$package"
  done
}

# The texts under /usr/share/common-licenses that the copyright files given name, one a line.
disc_common_licences() {
  grep -ho '/usr/share/common-licenses/[A-Za-z0-9.+_-]*[A-Za-z0-9+_-]' "$@" | sed 's|.*/||' | sort -u
}

# Checks the licence texts of folder $1: every file in it but the program, qt.conf and the texts
# themselves is listed in $disc_licence_list with the package that installed it; every listed
# package has its copyright file in licenses/<package>/, and every common licence those files
# name is in licenses/common-licenses/. Where the listed source file is installed here, dpkg must
# name the same package. Prints each fault; true when there is none.
disc_check_licences() {
  local folder=$1 list bad=0 package version file source owner name
  list=$folder/$disc_licence_list
  if [ ! -s "$list" ]; then
    echo "no list of shipped files ($disc_licence_list)"
    return 1
  fi
  local -A listed=() listed_packages=() installed=()
  while IFS=$'\t' read -r package version file source; do
    case $package in '#'* | '') continue ;; esac
    listed[$file]=$package
    listed_packages[$package]=1
    if [ -z "$version" ] || [ -z "$source" ]; then
      echo "$file: the list gives no version or no installed file"
      bad=1
    fi
    if [ ! -f "$folder/$file" ]; then
      echo "listed but not in the folder: $file"
      bad=1
    fi
  done < "$list"
  # Where the sources are installed here, dpkg must name the packages listed
  while IFS=$'\t' read -r source owner; do installed[$source]=$owner; done < <(
    awk -F '\t' '!/^#/ { print $4 }' "$list" | while read -r source; do [ ! -e "$source" ] || echo "$source"; done |
      disc_packages_of)
  while IFS=$'\t' read -r package _ file source; do
    case $package in '#'* | '') continue ;; esac
    [ -n "${installed[$source]+set}" ] || continue
    owner=${installed[$source]}
    if [ "$owner" != "$package" ]; then
      echo "$file: listed as $package's, but $source belongs to '${owner:-no package}'"
      bad=1
    fi
  done < "$list"
  while read -r file; do
    case $file in orvane | qt.conf | licenses/*) continue ;; esac
    if [ -z "${listed[$file]:-}" ]; then
      echo "$file: not in $disc_licence_list, so no package and no licence text for it"
      bad=1
    fi
  done < <(cd "$folder" && find . -type f -printf '%P\n' | sort)
  for package in "${!listed_packages[@]}"; do
    if [ ! -s "$folder/licenses/$package/copyright" ]; then
      echo "no licence text for $package: licenses/$package/copyright is missing or empty"
      bad=1
    fi
  done
  if compgen -G "$folder/licenses/*/copyright" >/dev/null; then
    while read -r name; do
      if [ ! -s "$folder/licenses/common-licenses/$name" ]; then
        echo "a copyright file refers to /usr/share/common-licenses/$name, which is not in licenses/common-licenses/"
        bad=1
      fi
    done < <(disc_common_licences "$folder"/licenses/*/copyright)
  fi
  return "$bad"
}

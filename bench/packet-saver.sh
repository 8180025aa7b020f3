#!/bin/sh
# Does vortelin's job with what a POSIX shell has: run in a directory holding
# VORTELIN.DAT, it renames each of the two packets named there to the first
# free of the nine dated names for today, never replacing a file, and reports
# as vortelin does when standard output is not a terminal (CR LF line ends).
# The exit status is always 0, as vortelin's is.
#
# It reads the four lines as vortelin does as far as a shell reasonably can:
# NUL bytes dropped, a CR (with or without an LF behind it) ends a line,
# letters a-z upper-cased (tr), the directory given a closing backslash, the
# base name cut before its first period, each extension cut to 3 characters.
# "\" and "/" separate the parts of a name and "C:" is the host root.
# Where it falls short of vortelin: names are looked up exactly as spelled,
# not without regard to case; name parts longer than 8+3 characters are not
# cut to their DOS form; an end-of-file mark (^Z) is not honoured and an LF
# inside a line is dropped instead of kept; the rename does not make DOS's
# checks of a name; and the date is read once per run, not per candidate.

line() { printf '%s\r\n' "$1"; }

fail() {
  printf '\r\n\007Error # %s ... Aborting!\r\n\r\n' "$1"
  exit 0
}

# The first three (cut3) or two (cut2) characters of $1, in $cut.
cut3() {
  cut=$1
  case $cut in ????*) rest=${cut#???} && cut=${cut%"$rest"} ;; esac
}
cut2() {
  cut=$1
  case $cut in ???*) rest=${cut#??} && cut=${cut%"$rest"} ;; esac
}

# The host name of the DOS name $1, in $host; fails for a name on a drive
# other than C:, which does not exist.
host_of() {
  s=$1
  host=
  while :; do
    case $s in
      *\\*) host=$host${s%%\\*}/ && s=${s#*\\} ;;
      *) host=$host$s && break ;;
    esac
  done
  case $host in
    C:*) host=${host#C:} ;;
    ?:*) return 1 ;;
  esac
  # "NAME." has an empty extension: it names the entry NAME.
  case $host in *[!.].) host=${host%.} ;; esac
  return 0
}

# Whether $1 can be opened for reading and is not a directory.
present() { [ -e "$1" ] && [ ! -d "$1" ] && [ -r "$1" ]; }

save_packet() {
  ext=$1
  name=$dir$base.$ext
  if [ $((13 + ${#name})) -gt 80 ]; then
    printf 'Packet Name: \r\n%s\r\n' "$name"
  else
    printf 'Packet Name: %s\r\n' "$name"
  fi
  printf 'Changing To: Working ...\r\n'
  if ! host_of "$name" || ! present "$host"; then
    line 'Not Found - Unchanged!'
    return
  fi
  packet=$host
  [ -n "$stamp" ] || stamp=$(date +%m%d%y)
  cut2 "$base" && prefix=$cut
  cut2 "$ext" && short=$cut
  counter=1
  while [ $counter -le 9 ]; do
    if [ $counter = 1 ]; then
      candidate=$dir$prefix$stamp.$ext
    else
      candidate=$dir$prefix$stamp.$short$counter
    fi
    line "$candidate"
    host_of "$candidate"
    if ! present "$host"; then
      # A directory of that name counts as absent, yet nothing may be
      # renamed onto it (mv would move the packet into it).
      [ -d "$host" ] && fail 58
      mv -n -- "$packet" "$host" 2>/dev/null
      [ -e "$packet" ] && fail 58
      [ -e "$host" ] || fail 53
      return
    fi
    counter=$((counter + 1))
  done
  printf '\r\nError!  Exceeded limit of 9 packets for today!  Aborting ...\r\n\r\n'
  exit 0
}

line ''
line '                         VORTELIN - Tarnwick v1.0'
line ''
line '      Copyright (C) 2026 the vortelin authors'
line ''
line '        Report problems to vortelin@tarnwick.example'
line ''
line ''

[ -e VORTELIN.DAT ] || fail 53
[ -d VORTELIN.DAT ] && fail 75
[ -r VORTELIN.DAT ] || fail 75

tr -d '\000\n' <VORTELIN.DAT | tr '\ra-z' '\nA-Z' | {
  IFS= read -r dir || fail 62
  IFS= read -r base || fail 62
  IFS= read -r ext1 || fail 62
  IFS= read -r ext2 || [ -n "$ext2" ] || fail 62
  case $dir in '' | *\\) ;; *) dir=$dir\\ ;; esac
  base=${base%%.*}
  cut3 "$ext1" && ext1=$cut
  cut3 "$ext2" && ext2=$cut
  stamp=

  save_packet "$ext1"
  line ''
  save_packet "$ext2"
  line ''
  line 'Done ...'
  line ''
}
exit 0

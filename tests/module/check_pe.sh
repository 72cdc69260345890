#!/usr/bin/env bash
# Reads the real module with objdump and windres and compares what a host and
# Windows rely on with the expected layout:
#   usage: check_pe.sh OBJDUMP WINDRES MODULE EXPECTED
set -euo pipefail
objdump=$1 windres=$2 module=$3 expected=$4

# One line per fact: the file's format, the PE32 magic, the time stamp, the
# DLL flag, the DLL characteristics (address space randomisation and DEP), no
# TLS (no runtime start-up), relocations present, every imported DLL (KERNEL32
# alone) and function, the export directory's name field, base and each export.
headers() {
  "$objdump" -p "$module" | awk '
    / file format /                { print "format", $NF }
    /^Magic/                       { print "magic", $2, $3 }
    /^\tDLL$/                      { print "characteristic DLL" }
    /^DllCharacteristics/          { flags = 1; next }
    flags && /^\t+[A-Z_]+$/        { print "dll characteristic", $1; next }
    flags                          { flags = 0 }
    /^Entry 2 /                    { print "resources", ($3 == "00000000" ? "none" : "present") }
    /^Entry 5 /                    { print "base relocations", ($3 == "00000000" ? "none" : "present") }
    /^Entry 9 /                    { print "thread storage", ($3 == "00000000" ? "none" : "present") }
    /^\tDLL Name: /                { print "import", $3 }
    /^\t[0-9a-f]+\t +[0-9]+ +[^ ]+$/ { print "import function", $3 }
    /^Name \t/                     { print "export name field", $3 }
    /^Ordinal Base /               { base = $3; print "ordinal base", base }
    /^\[Ordinal\/Name Pointer\] Table/ { names = 1; next }
    names && /^\t\[ *[0-9]+\] /    { n = $0; sub(/^\t\[ */, "", n); split(n, f, /\] /)
                                     print "export", f[1] + base, f[2]; next }
    names                          { names = 0 }
  '
}

# Unsigned little-endian integer of SIZE bytes at OFFSET in the module.
read_uint() { od -An -tu"$2" -j "$1" -N "$2" "$module" | tr -d ' '; }

# The COFF header's time stamp: 0, so two builds give the same bytes.
time_stamp() {
  local pe_header
  pe_header=$(read_uint 60 4)
  echo "time stamp $(read_uint $((pe_header + 8)) 4)"
}

# The version the title text shows ("Brindle Ver. 0.00" gives 0.00); every
# version in the version block must equal it and is shown as "= title".
title_version=$(LC_ALL=C grep -aoE 'Brindle Ver\. [0-9]+\.[0-9]{2}' "$module" | head -n 1 | cut -d' ' -f3)

# The version block's fixed part, found by its signature: file and product
# version as major.minor (two digits), with the two lower words 0.
fixed_version() {
  local signature field ms ls text
  signature=$(LC_ALL=C grep -obUaP '\xbd\x04\xef\xfe' "$module" | head -n 1 | cut -d: -f1)
  if [[ -z $signature ]]; then
    echo "version block none"
    return
  fi
  for field in FILEVERSION:8 PRODUCTVERSION:16; do
    ms=$(read_uint $((signature + ${field#*:})) 4)
    ls=$(read_uint $((signature + ${field#*:} + 4)) 4)
    text=$(printf '%d.%02d.%d.%d' $((ms >> 16)) $((ms & 0xFFFF)) $((ls >> 16)) $((ls & 0xFFFF)))
    [[ $text == "$title_version.0.0" ]] && text="= title"
    echo "version ${field%:*} $text"
  done
}

# The version block's texts as windres reads them back from the module.
version_texts() {
  "$windres" -i "$module" -O rc | awk -v title="\"$title_version\"" '
    /^LANGUAGE /                   { gsub(/,/, ""); print "version language", $2, $3 }
    /^ *FILE(OS|TYPE) /            { print "version", $1, $2 }
    /^ *BLOCK "[0-9A-Fa-f]+"/      { print "version table", $2 }
    /^ *VALUE "Translation"/       { gsub(/,/, ""); print "version translation", $3, $4 }
    /^ *VALUE "[A-Za-z]+", "/      { key = $2; gsub(/[",]/, "", key); value = $0
                                     sub(/^ *VALUE "[A-Za-z]+", /, "", value)
                                     print "version", key, (value == title ? "= title" : value) }
  '
}

layout() {
  headers
  time_stamp
  fixed_version
  version_texts
}

if ! diff -u "$expected" <(layout); then
  echo "FAIL: $module does not have the expected layout (- expected, + found)" >&2
  exit 1
fi
echo "PASS: $module: $(wc -c <"$module") bytes, layout as expected"

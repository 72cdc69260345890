#!/usr/bin/env bash
# Writes docs/writers.md from the table of the writers matrix's last run
# (tests/cli/writers_matrix.sh, the ctest brindle_writers_matrix), which that
# run leaves in its work directory. The run must be green and newer than the
# sources whose answers it shows.
# Usage: scripts/writers_doc.sh [WORK_DIRECTORY]   (default: build/'s)
set -euo pipefail
cd "$(dirname "$0")/.."

work=${1:-build/tests/cli/writers}
table=$work/writers.tsv
result=$work/result.txt
rerun="run the matrix: ctest --preset all -R brindle_writers_matrix"

if [[ ! -f $table || ! -f $result ]]; then
  echo "no run of the writers matrix in $work: $rerun"
  exit 1
fi
# What the table shows comes from brindle (cli/, and the PluginApi it fills),
# the matrix, its header reader and the sweep of the explanation.
changed=$(find cli decoder plugin platform \
  tests/cli/writers_matrix.sh tests/cli/netpbm_header.py tests/cli/explanation_sweep.cpp \
  -newer "$result" -print -quit)
if [[ -n $changed ]]; then
  echo "$changed changed after the matrix's last run: $rerun"
  exit 1
fi
if ! grep -q '^[1-9][0-9]* passed, 0 failed$' "$result"; then
  echo "the matrix's last run did not pass ($(cat "$result")): mend it, then $rerun"
  exit 1
fi

{
  cat <<'EOF_TEXT'
# Files from the writers people use

Made by `scripts/writers_doc.sh` from the table of the test
`brindle_writers_matrix` (`tests/cli/writers_matrix.sh`), which runs in CI.
Each writer below is the Debian 12 package that `scripts/setup.sh` installs;
each wrote one picture at 37 x 23 and one at 7 x 5 pixels (odd widths) from
the same netpbm-made source, 8-bit and 16-bit where it offers both, with and
without a comment where it writes one. Every file went through `brindle`:

- read: `brindle decode` gave, pixel for pixel, netpbm's own 8-bit reading of
  the file (`pamdepth 255`, compared after `bmptopnm` of brindle's BMP);
- refused: `brindle probe` and `brindle decode` named the cause below, and
  where they gave a fix, running it wrote a file the plug-in reads with
  netpbm's pixels of the original.

Headers are shown up to the first pixel byte, with `\n` for a line feed;
libvips's time stamp is shown as `TIME`.

| Writer | Version | Options | Header (37 x 23) | Sizes | Verdict |
|---|---|---|---|---|---|
EOF_TEXT
  sed -E 's/[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]+Z/TIME/' "$table" | awk -F '\t' '
    NR == 1 { next }
    {
      key = $1 FS $3 FS $6 FS $7
      if (!(key in sizes)) { order[++count] = key; first[key] = $0; sizes[key] = $4 }
      else sizes[key] = sizes[key] ", " $4
    }
    END {
      for (i = 1; i <= count; i++) {
        split(first[order[i]], f, FS)
        verdict = f[6] == "accepted" ? "read; " f[7] : "refused: " f[7]
        printf "| %s | %s | %s | `%s` | %s | %s |\n", f[1], f[2], f[3], f[5], sizes[order[i]], verdict
      }
    }'
  echo
  echo "Result of the run: $(cat "$result")"
} >docs/writers.md
echo "docs/writers.md: $(cat "$result")"

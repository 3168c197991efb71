#!/usr/bin/env bash
# The rasteriser's loops start on 32-byte boundaries, so that its speed does
# not hang on where the linker happens to put it (the loop alignment given to
# the raster/ sources in perftest/CMakeLists.txt).
#
#   raster_loop_alignment.sh <kest_core library> <raster source folder>
#
# For the object of every source in the folder, every loop whose body is one
# straight run of instructions (a conditional branch back to an earlier
# instruction, with no branch, call or return between the two: the per-pixel
# loops of the span walks are such loops) must start at an offset that is a
# multiple of 32, in a section aligned to at least 32 bytes so that the offset
# keeps its place against the boundaries once linked. Compilers align no loops
# in unoptimised builds, and sanitizers put calls into every loop; the test is
# registered for optimised builds without sanitizers only.
set -euo pipefail

lib=$(realpath "$1")
srcdir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

objects=0
loops=0
bad=0
for src in "$srcdir"/*.cpp; do
  member=$(basename "$src").o
  (cd "$work" && ar x "$lib" "$member")
  objdump -h "$work/$member" >"$work/sections"
  objdump -d -C --no-show-raw-insn "$work/$member" >"$work/code"
  read -r found misaligned < <(awk -v object="$member" '
    function hex(s,    i, v) {
      v = 0
      for (i = 1; i <= length(s); ++i)
        v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
      return v
    }
    # The section table: "  0 .text  size vma lma offset 2**5".
    FNR == NR {
      if ($1 ~ /^[0-9]+$/ && $NF ~ /^2\*\*[0-9]+$/)
        align[$2] = 2 ^ substr($NF, 4)
      next
    }
    /^Disassembly of section / { section = $4; sub(/:$/, "", section); next }
    /^[0-9a-f]+ <.*>:$/ { routine = $0; sub(/^[0-9a-f]+ </, "", routine); sub(/>:$/, "", routine); next }
    # An instruction: "     2a0:<tab>jne    280 <routine+0x40>".
    /^ *[0-9a-f]+:\t/ {
      text = $0
      sub(/^ *[0-9a-f]+:\t/, "", text)
      address = $1
      sub(/:$/, "", address)
      n = ++count[section]
      at[section, n] = hex(address)
      transfer[section, n] = text ~ /(^| )(j[a-z]*|call[a-z]*|ret[a-z]*|loop[a-z]*)( |$)/
      target[section, n] = -1
      if (text ~ /^j[a-z]+ +[0-9a-f]+ </ && text !~ /^jmp /) {
        split(text, f, / +/)
        target[section, n] = hex(f[2])
      }
      name[section, n] = routine
    }
    END {
      for (sec in count) {
        for (i = 1; i <= count[sec]; ++i) {
          to = target[sec, i]
          if (to < 0 || to >= at[sec, i])
            continue
          straight = 1
          for (j = i - 1; j >= 1 && at[sec, j] > to; --j)
            if (transfer[sec, j])
              straight = 0
          if (!straight || j < 1 || at[sec, j] != to || transfer[sec, j])
            continue
          ++found
          if (to % 32 != 0 || align[sec] < 32) {
            ++misaligned
            printf "%s: the loop at %s+0x%x in %s starts %d bytes past a 32-byte boundary (section aligned to %d)\n",
                   object, sec, to, name[sec, i], to % 32, align[sec] > "/dev/stderr"
          }
        }
      }
      print found + 0, misaligned + 0
    }' "$work/sections" "$work/code")
  objects=$((objects + 1))
  loops=$((loops + found))
  bad=$((bad + misaligned))
done

echo "$loops loops in $objects raster objects, $bad not on a 32-byte boundary"
if [ "$objects" -eq 0 ] || [ "$loops" -eq 0 ]; then
  echo "no loops found: nothing was checked" >&2
  exit 1
fi
[ "$bad" -eq 0 ]

#!/usr/bin/env bash
# Fails when a source file includes a header of a library or of a Kestrane
# folder that sits above its own (or beside it, on the same level), unless
# docs/layers.md lists that file and that folder as an exception. The order
# and the exceptions are read from docs/layers.md, so the document is the rule.
set -euo pipefail
cd "$(dirname "$0")/.."
doc=docs/layers.md
[ -f "$doc" ] || { echo "check-layers: $doc is missing" >&2; exit 2; }

# Every quoted include under src/, as "file<TAB>included path".
includes=$( (grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' src || true) |
    sed -E 's/^([^:]*):[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1\t\2/')
# Every source file too, with no include, so that a file in an unplaced folder fails.
files=$(find src -name '*.cpp' -o -name '*.h' | sed 's/$/\t/')

printf '%s\n%s\n' "$files" "$includes" | awk -F'\t' -v doc="$doc" '
function trim(s) { gsub(/^[ `]+|[ `]+$/, "", s); return s }
# The level of a Kestrane folder: its own line, else a "drivers/*" line.
function folderLevel(f) {
    if (f in klevel) return klevel[f]
    if (f ~ /^drivers\// && ("drivers/*" in klevel)) return klevel["drivers/*"]
    return ""
}
# A path under src/kestrane/ names its folder; drivers/<family> for drivers.
function folderOf(rest,    n, p) {
    n = split(rest, p, "/")
    if (n < 2) return ""
    if (p[1] == "drivers") return n < 3 ? "" : "drivers/" p[2]
    return p[1]
}
BEGIN {
    # Read the order and the exceptions from the document.
    while ((getline line < doc) > 0) {
        if (line ~ /^<!-- layers:[a-z]+ -->$/) { block = line; sub(/^<!-- layers:/, "", block); sub(/ -->$/, "", block); fence = 0; continue }
        if (block != "" && line ~ /^```/) { if (fence) block = ""; fence = !fence; continue }
        if (block != "" && fence && line !~ /^[ \t]*$/) {
            n = split(line, names, /[ \t]+/)
            for (i = 1; i <= n; i++) if (names[i] != "") {
                if (block == "libraries") llevel[names[i]] = lvl + 1
                else if (block == "kestrane") klevel[names[i]] = kvl + 1
            }
            if (block == "libraries") lvl++; else if (block == "kestrane") kvl++
            continue
        }
        if (line ~ /^\| *`src\//) {
            split(line, cell, "|")
            exc[trim(cell[2]) "\t" trim(cell[3])] = 1
        }
    }
    if (lvl == 0 || kvl == 0) { print "check-layers: no order found in " doc > "/dev/stderr"; exit 2 }
}
{
    file = $1; inc = $2
    if (file == "") next
    split(file, fp, "/"); lib = fp[2]
    split(inc, ip, "/"); target = ip[1]
    if (!(lib in llevel)) { if (!(lib in told)) bad[++nb] = "src/" lib ": library is not in the order of " doc; told[lib] = 1; next }
    if (inc == "") {
        from = folderOf(substr(file, length("src/kestrane/") + 1))
        if (lib == "kestrane" && (from == "" || folderLevel(from) == "") && !(("f:" from) in told))
            bad[++nb] = file ": folder \"" from "\" is not in the order of " doc
        told["f:" from] = 1
        next
    }
    if (index(inc, "/") == 0 || !(target in llevel)) { bad[++nb] = file ": includes \"" inc "\", which names no library of the order"; next }
    if (target != lib) {
        if (llevel[target] >= llevel[lib] && !((file "\t" target) in exc))
            bad[++nb] = file ": " lib " includes " inc " (library " target " is not below " lib ")"
        used[file "\t" target] = llevel[target] >= llevel[lib]
        next
    }
    if (lib != "kestrane") next
    from = folderOf(substr(file, length("src/kestrane/") + 1))
    to = folderOf(substr(inc, length("kestrane/") + 1))
    if (from == "" || folderLevel(from) == "") next
    if (to == "" || folderLevel(to) == "") { bad[++nb] = file ": includes " inc ", whose folder is not in the order of " doc; next }
    if (from == to) next
    up = folderLevel(to) >= folderLevel(from)
    used[file "\t" to] = up
    if (up && !((file "\t" to) in exc))
        bad[++nb] = file ": " from " includes " inc " (" to " is not below " from ")"
}
END {
    if (lvl == 0 || kvl == 0) exit 2
    # An exception that no longer stands for an upward include is stale.
    for (e in exc) if (!(e in used) || !used[e]) {
        split(e, ep, "\t")
        bad[++nb] = ep[1] ": listed in " doc " as including " ep[2] ", but no longer does so upwards; drop the line"
    }
    for (i = 1; i <= nb; i++) print "check-layers: " bad[i] > "/dev/stderr"
    if (nb) { print "check-layers: " nb " finding(s) against the order of " doc > "/dev/stderr"; exit 1 }
}'

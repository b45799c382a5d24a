#!/usr/bin/env bash
# doc_links_test.sh SOURCE_DIR
#
# Every relative link in README.md, docs/*.md and tests/README.md names a file
# of the tree and, after a #, a heading of that file (as the forge makes a
# heading's anchor: lower case, punctuation dropped, spaces as hyphens).
# Links in fenced code blocks are not links; web addresses are not checked.
set -euo pipefail
cd "$1"

shopt -s nullglob
pages=(README.md docs/*.md tests/README.md)

# The anchors of a Markdown file, one a line; a repeated heading gets -1, -2...
anchors() {
  awk '
    /^```/ { fenced = !fenced; next }
    fenced || !/^#+ / { next }
    {
      sub(/^#+ +/, "")
      slug = tolower($0)
      gsub(/[^a-z0-9 _-]/, "", slug)
      gsub(/ /, "-", slug)
      if (slug in seen) { print slug "-" seen[slug]; seen[slug]++ } else { print slug; seen[slug] = 1 }
    }' "$1"
}

# The link targets of a Markdown file, one a line.
targets() {
  awk '
    /^```/ { fenced = !fenced; next }
    fenced { next }
    {
      line = $0
      while (match(line, /\]\([^) ]+\)/)) {
        print substr(line, RSTART + 2, RLENGTH - 3)
        line = substr(line, RSTART + RLENGTH)
      }
    }' "$1"
}

broken=0
checked=0
for page in "${pages[@]}"; do
  dir=$(dirname "$page")
  while IFS= read -r target; do
    case $target in
      http://* | https://* | mailto:*) continue ;;
    esac
    checked=$((checked + 1))
    path=${target%%#*}
    anchor=
    [[ $target == *"#"* ]] && anchor=${target#*#}
    if [ -z "$path" ]; then
      file=$page
    else
      file=$dir/$path
    fi
    if [ ! -e "$file" ]; then
      echo "$page: $target: no file $file"
      broken=$((broken + 1))
      continue
    fi
    if [ -n "$anchor" ] && ! anchors "$file" | grep -qxF -- "$anchor"; then
      echo "$page: $target: no heading with the anchor #$anchor in $file"
      broken=$((broken + 1))
    fi
  done < <(targets "$page")
done

echo "$checked relative links checked in ${#pages[@]} pages, $broken broken."
[ "$broken" -eq 0 ]

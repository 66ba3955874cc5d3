#!/usr/bin/env python3
"""Every link between the README, the developer guide and the manual resolves: the file is
there and, for a link to a heading (#anchor), the heading is too, as GitHub names headings.
   check-links.py ROOT FILE.md..."""
import os
import re
import sys

LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
FENCE = re.compile(r"^( {4}|\t|```)")


def anchors(path):
    names, seen = set(), {}
    for line in open(path, encoding="utf-8"):
        m = re.match(r"^#{1,6}\s+(.*?)\s*$", line)
        if not m:
            continue
        # GitHub: lower case, punctuation dropped (letters, digits, spaces, hyphens and
        # underscores kept), spaces to hyphens; repeats get -1, -2...
        slug = re.sub(r"[^\w\- ]", "", m.group(1).strip().lower().replace("`", "")).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        names.add(slug if count == 0 else "%s-%d" % (slug, count))
    return names


def main():
    root, files = sys.argv[1], sys.argv[2:]
    broken = []
    for name in files:
        path = os.path.join(root, name)
        for number, line in enumerate(open(path, encoding="utf-8"), 1):
            if FENCE.match(line):
                continue
            for target in LINK.findall(line):
                if re.match(r"^[a-z]+://", target) or target.startswith("mailto:"):
                    continue
                file_part, _, anchor = target.partition("#")
                where = os.path.normpath(os.path.join(os.path.dirname(path), file_part)) if file_part else path
                if not os.path.exists(where):
                    broken.append("%s:%d: %s: no such file" % (name, number, target))
                elif anchor and where.endswith(".md") and anchor not in anchors(where):
                    broken.append("%s:%d: %s: no such heading" % (name, number, target))
    for b in broken:
        print(b)
    print("%d files, %s" % (len(files), "every link resolves" if not broken else "%d broken links" % len(broken)))
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks one catalog's printf conversions against the English catalog's.

The catalogs are keyed (msgid is the key), so msgfmt cannot compare a
translation with its original. This writes a check catalog whose msgid is
the English text and msgstr the translation, flagged c-format, and runs
`msgfmt --check-format` on it. "%p" and "%v" are replaced by text that can
never complete a conversion, as the program inserts the names literally.
Entries of the English catalog flagged no-c-format are not formats.

usage: check-formats.py MSGFMT ENGLISH.po CATALOG.po CHECK.po
"""
import subprocess
import sys


def parse(path):
    """Answers {key: (text, flags)} with the quoted text kept escaped."""
    entries = {}
    msgid = msgstr = field = None
    flags = set()    # those of the entry being read
    pending = set()  # those read for the next entry

    def finish():
        if msgid and msgstr is not None:
            entries[msgid] = (msgstr, flags)

    with open(path, encoding="utf-8") as po:
        for number, raw in enumerate(po, 1):
            line = raw.strip()
            if not line:
                continue
            if line.startswith("#,"):
                pending.update(f.strip() for f in line[2:].split(","))
            elif line.startswith("#"):
                continue
            elif line.startswith("msgid "):
                finish()
                msgid, msgstr, field = line[6:].strip()[1:-1], None, "msgid"
                flags, pending = pending, set()
            elif line.startswith("msgstr "):
                msgstr, field = line[7:].strip()[1:-1], "msgstr"
            elif line.startswith('"') and field == "msgid":
                msgid += line[1:-1]
            elif line.startswith('"') and field == "msgstr":
                msgstr += line[1:-1]
            elif line.startswith(("msgctxt", "msgid_plural", "msgstr[")):
                sys.exit(f"{path}:{number}: contexts and plural forms are not used in these catalogs")
            else:
                sys.exit(f"{path}:{number}: cannot read this line")
    finish()
    return entries


def literal_names(text):
    return text.replace("%p", "{product}").replace("%v", "{device}")


def main():
    msgfmt, english_path, catalog_path, check_path = sys.argv[1:5]
    english = parse(english_path)
    catalog = parse(catalog_path)
    lines = ['msgid ""', 'msgstr ""', '"Content-Type: text/plain; charset=UTF-8\\n"', ""]
    for key, (text, _) in catalog.items():
        if key not in english:
            sys.exit(f"{catalog_path}: key {key} is not in {english_path}")
        original, flags = english[key]
        if not text or "no-c-format" in flags:
            continue
        lines += ["#, c-format", f'msgctxt "{key}"', f'msgid "{literal_names(original)}"',
                  f'msgstr "{literal_names(text)}"', ""]
    with open(check_path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines))
    result = subprocess.run([msgfmt, "--check-format", "-o", "/dev/null", check_path])
    if result.returncode != 0:
        sys.exit(f"{catalog_path}: conversions differ from {english_path} (see {check_path})")


if __name__ == "__main__":
    main()

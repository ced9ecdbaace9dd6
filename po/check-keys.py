#!/usr/bin/env python3
"""Checks the English catalog against the code that reads it.

Every "IDS_" key that the program's sources name must have an English text,
and every key the code formats must take exactly the arguments its callers
pass: their number from the calls, their kinds from the table below. The
failure keys (native code + 500) that the wizard can show must be present.
Usage: check-keys.py <en.po> <source folder>...
"""
import re
import sys
from pathlib import Path

# Argument kinds the callers pass: u = unsigned number, s = text.
CALLER_ARGUMENTS = {
    "IDS_SEARCH_IN_PROGRESS": "us",
    "IDS_SEARCH_COMPLETE": "us",
    "IDS_CANNOT_PARSE_XML": "s",
    "IDS_INVALID_PARAMETER": "s",
    "IDS_ERR_CPE_NOT_REACHED": "s",
    "IDS_COM_ERROR": "s",
    "IDS_ERR_CS_NOT_REACHED": "s",
    "IDS_CANNOT_READ_ANSWER": "u",
    "IDS_CANNOT_READ_CPE_ANSWER": "u",
    "IDS_PREFS_UNREADABLE": "ss",
}

# Failure keys: the program's own errors, HTTP error statuses, and the
# libcurl results a transfer to an HTTPS peer commonly ends with.
REQUIRED_NUMBERS = ["500"] + [str(500 + s) for s in range(401, 418)] + [str(500 + s) for s in range(500, 506)] + \
    [str(500 + c) for c in (1, 3, 6, 7, 18, 23, 28, 35, 42, 47, 52, 55, 56, 58, 60, 77)]

CONVERSION = re.compile(r"%(?:(\d+)\$)?[-+ #0]*\d*(?:\.\d+)?(?:hh|h|ll|l|z)?([a-zA-Z%])")
KINDS = {"s": "s", "u": "u", "d": "u", "i": "u", "x": "u", "X": "u"}


def read_catalog(path):
    entries, key, field = {}, None, None
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        line = line.strip()
        match = re.match(r'^(msgid|msgstr)\s+"(.*)"$', line)
        if match:
            field = match.group(1)
            value = bytes(match.group(2), "utf-8").decode("unicode_escape")
            if field == "msgid":
                key = value
            else:
                entries[key] = value
        elif line.startswith('"') and field == "msgstr":
            entries[key] += bytes(line[1:-1], "utf-8").decode("unicode_escape")
    entries.pop("", None)
    return entries


def conversions(text):
    kinds = []
    for match in CONVERSION.finditer(text):
        letter = match.group(2)
        if letter in "%pv":  # a literal percent, or the product and device names
            continue
        kinds.append(KINDS.get(letter, "?" + letter))
    return "".join(kinds)


def call_arguments(source, start):
    """Counts the top-level arguments after the key of a call that opens before start."""
    depth, count, i, quoted = 1, 0, start, False
    while i < len(source) and depth > 0:
        c = source[i]
        if quoted:
            if c == "\\":
                i += 1
            elif c == '"':
                quoted = False
        elif c == '"':
            quoted = True
        elif c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 1:
            count += 1
        i += 1
    return count


def main():
    catalog = read_catalog(sys.argv[1])
    problems = []
    named = set()
    for folder in sys.argv[2:]:
        for path in sorted(Path(folder).rglob("*.cpp")) + sorted(Path(folder).rglob("*.h")):
            if "/tests/" in str(path):
                continue
            source = path.read_text(encoding="utf-8", errors="replace")
            for key in re.findall(r'"(IDS_[A-Z0-9_]+)"', source):
                named.add(key)
                if key not in catalog:
                    problems.append(f"{path}: {key} has no English text")
            for match in re.finditer(r'FormatString\(\s*"(IDS_[A-Z0-9_]+)"', source):
                key = match.group(1)
                count = call_arguments(source, match.end())
                expected = CALLER_ARGUMENTS.get(key)
                if expected is None:
                    problems.append(f"{path}: {key} is formatted, but its argument kinds are not listed here")
                elif len(expected) != count:
                    problems.append(f"{path}: {key} is called with {count} arguments, listed with {len(expected)}")
    for key, kinds in CALLER_ARGUMENTS.items():
        if key in catalog and conversions(catalog[key]) != kinds:
            problems.append(f"en.po: {key} converts '{conversions(catalog[key])}', its callers pass '{kinds}'")
    for key, text in catalog.items():
        if key not in CALLER_ARGUMENTS and conversions(text):
            problems.append(f"en.po: {key} has conversions but is never formatted")
    for number in REQUIRED_NUMBERS:
        if number not in catalog:
            problems.append(f"en.po: failure key {number} has no text")
    for problem in problems:
        print(problem)
    print(f"{len(named)} keys named by the code, {len(catalog)} texts; {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

"""Applies a patch carried for HiGHS to its freshly extracted source, run by
highs_from_source.cmake (CMake cannot, and the build needs no patch program).

    highs_patch.py SOURCE PATCH

PATCH is a unified diff whose paths are relative to SOURCE after their first component
("a/highs/...", as git writes them). It is applied strictly: each hunk must find its old lines
exactly at the line it names, with no fuzz and no offset, so that a source other than the one
the patch was written for is refused. Every file is checked before any is written: a patch that
does not apply changes nothing.

Exit status 0 when the patch applied; 1, with the reason on standard output, when it did not.
"""

from __future__ import annotations

import os
import re
import sys

_HUNK = re.compile(r"@@ -(\d+)(?:,(\d+))? \+(\d+)(?:,(\d+))? @@")


class Refused(Exception):
    pass


def _parse(text: str) -> dict[str, list[tuple[int, list[str]]]]:
    """The hunks of each file: its old start line and its lines, each with its ' ', '-' or '+'."""
    files: dict[str, list[tuple[int, list[str]]]] = {}
    lines = text.splitlines(keepends=True)
    i = 0
    current: list[tuple[int, list[str]]] | None = None
    while i < len(lines):
        line = lines[i]
        if line.startswith("--- ") and i + 1 < len(lines) and lines[i + 1].startswith("+++ "):
            path = lines[i + 1][4:].strip().split("\t")[0]
            path = path.split("/", 1)[1] if "/" in path else ""
            if not path or os.path.isabs(path) or ".." in path.split("/"):
                raise Refused(f"{lines[i + 1][4:].strip()}: not a path inside the source")
            current = files.setdefault(path, [])
            i += 2
            continue
        match = _HUNK.match(line)
        if match and current is not None:
            old_count = int(match.group(2) or 1)
            new_count = int(match.group(4) or 1)
            body: list[str] = []
            i += 1
            while (old_count > 0 or new_count > 0) and i < len(lines):
                kind = lines[i][:1]
                if kind not in (" ", "-", "+"):
                    raise Refused(f"hunk at line {match.group(1)} of {path}: cut short")
                old_count -= kind != "+"
                new_count -= kind != "-"
                body.append(lines[i])
                i += 1
            if old_count or new_count:
                raise Refused(f"hunk at line {match.group(1)} of {path}: cut short")
            current.append((int(match.group(1)), body))
            continue
        i += 1
    if not any(files.values()):
        raise Refused("the patch holds no hunk")
    return files


def _patched(path: str, original: list[str], hunks: list[tuple[int, list[str]]]) -> list[str]:
    result: list[str] = []
    at = 0  # lines of the original taken so far
    for start, body in hunks:
        begin = start - 1 if any(line[0] != "+" for line in body) else start
        old = [line[1:] for line in body if line[0] != "+"]
        if begin < at or original[begin:begin + len(old)] != old:
            raise Refused(f"{path}: hunk at line {start} does not match the source")
        result += original[at:begin]
        result += [line[1:] for line in body if line[0] != "-"]
        at = begin + len(old)
    return result + original[at:]


def apply(source: str, patch_path: str) -> None:
    with open(patch_path, encoding="utf-8") as file:
        files = _parse(file.read())
    written: dict[str, list[str]] = {}
    for path, hunks in files.items():
        target = os.path.join(source, path)
        try:
            with open(target, encoding="utf-8", newline="") as file:
                original = file.read().splitlines(keepends=True)
        except OSError as error:
            raise Refused(f"{path}: {error.strerror}") from None
        written[target] = _patched(path, original, hunks)
    for target, lines in written.items():
        with open(target, "w", encoding="utf-8", newline="") as file:
            file.writelines(lines)


def main(arguments: list[str]) -> int:
    if len(arguments) != 2:
        raise SystemExit("usage: highs_patch.py SOURCE PATCH")
    try:
        apply(arguments[0], arguments[1])
    except (Refused, OSError) as error:
        print(f"{arguments[1]}: {error}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

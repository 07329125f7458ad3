"""Checks of the HiGHS build cache, run by highs_from_source.cmake (CMake can read neither a
file's owner nor its mode).

    highs_cache.py guard PATH...           PATH itself: ours and writable by us alone
    highs_cache.py guard --tree PATH...    the same for PATH and everything below it, which
                                           holds no links; a missing PATH passes
    highs_cache.py record ROOT RECORD TREE...
        makes the trees (below ROOT) writable by their owner only and writes the SHA-256 of
        every file in them to RECORD
    highs_cache.py verify ROOT RECORD TREE...
        whether the trees hold exactly the files RECORD lists, with the same SHA-256

Exit status 0 when the check holds; 1, with the reason on standard output, when it does not.
"""

from __future__ import annotations

import hashlib
import json
import os
import stat
import sys
from collections.abc import Iterator

_OTHERS_WRITE = stat.S_IWGRP | stat.S_IWOTH


def _raise(error: OSError) -> None:
    raise error


def _walk(top: str) -> Iterator[str]:
    """top and everything below it, directories before their contents, without following links;
    a directory that cannot be listed is an error, never an empty one."""
    yield top
    if os.path.isdir(top) and not os.path.islink(top):
        for directory, subdirectories, files in os.walk(top, onerror=_raise):
            subdirectories.sort()
            for name in subdirectories + sorted(files):
                yield os.path.join(directory, name)


def _refusal(path: str, status: os.stat_result) -> str | None:
    if status.st_uid != os.geteuid():
        return f"{path} is owned by user id {status.st_uid}, not by this user ({os.geteuid()})"
    if status.st_mode & _OTHERS_WRITE:
        return f"{path} can be written by others than its owner (mode {stat.S_IMODE(status.st_mode):04o})"
    return None


def guard(paths: list[str], tree: bool) -> str | None:
    for top in paths:
        if not tree:
            if reason := _refusal(top, os.stat(top)):
                return reason
            continue
        if not os.path.lexists(top):
            continue  # nothing there for anyone to have written
        for path in _walk(top):
            status = os.lstat(path)
            if stat.S_ISLNK(status.st_mode):
                return f"{path} is a symbolic link"
            if reason := _refusal(path, status):
                return reason
    return None


def _digests(root: str, trees: list[str]) -> dict[str, str]:
    digests: dict[str, str] = {}
    for tree in trees:
        for path in _walk(os.path.join(root, tree)):
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as file:
                    digests[os.path.relpath(path, root)] = hashlib.file_digest(file, "sha256").hexdigest()
    return digests


def record(root: str, record_path: str, trees: list[str]) -> None:
    for tree in trees:
        for path in _walk(os.path.join(root, tree)):
            status = os.lstat(path)
            if not stat.S_ISLNK(status.st_mode) and status.st_mode & _OTHERS_WRITE:
                os.chmod(path, stat.S_IMODE(status.st_mode) & ~_OTHERS_WRITE)
    text = json.dumps(_digests(root, trees), indent=0, sort_keys=True)
    # Replaced whole, so that an interrupted run leaves no record rather than half of one.
    partial = record_path + ".partial"
    with open(partial, "w", encoding="utf-8") as file:
        file.write(text + "\n")
    os.chmod(partial, 0o644)
    os.replace(partial, record_path)


def verify(root: str, record_path: str, trees: list[str]) -> str | None:
    try:
        with open(record_path, encoding="utf-8") as file:
            recorded = json.load(file)
    except (OSError, ValueError) as error:
        return f"its record {record_path} cannot be read ({error})"
    if not isinstance(recorded, dict):
        return f"its record {record_path} is not a record of files"
    present = _digests(root, trees)
    differences = [f"{path} missing" for path in sorted(recorded.keys() - present.keys())]
    differences += [f"{path} added" for path in sorted(present.keys() - recorded.keys())]
    differences += [f"{path} changed" for path in sorted(recorded.keys() & present.keys())
                    if recorded[path] != present[path]]
    if not differences:
        return None
    shown = ", ".join(differences[:3])
    return shown if len(differences) <= 3 else f"{shown} and {len(differences) - 3} more"


def main(arguments: list[str]) -> int:
    try:
        reason = run(arguments[0], arguments[1:])
    except OSError as error:
        reason = f"{error.filename}: {error.strerror}" if error.filename else str(error)
    if reason is None:
        return 0
    print(reason)
    return 1


def run(command: str, rest: list[str]) -> str | None:
    if command == "guard":
        tree = rest[:1] == ["--tree"]
        reason = guard(rest[1:] if tree else rest, tree)
    elif command == "record":
        record(rest[0], rest[1], rest[2:])
        reason = None
    elif command == "verify":
        reason = verify(rest[0], rest[1], rest[2:])
    else:
        raise SystemExit(f"highs_cache.py: unknown command {command!r}")
    return reason


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

"""Attributes perf samples to the code that caused them: `perf script | perf_summary.py`.

Each sample's leaf (malloc, a page fault, PyFloat_AsDouble, ...) is charged to the
innermost frame of our own code on its stack (the module, the adapter or the runtime),
so that shared helpers show up under the function that called them.
"""

from __future__ import annotations

import re
import sys
from collections import Counter

OWN_CODE = re.compile(r"^(quorlix::|nax::|copt_highs::|COPT_)")
FRAME = re.compile(r"^\s*[0-9a-f]+\s+(.+?)\s+\((.*)\)$")


def _symbol(raw: str) -> str:
    name = raw.split("+0x")[0]
    name = re.sub(r"\(anonymous namespace\)::", "", name)
    name = re.sub(r"<.*>", "<>", name)  # template arguments make names unreadable
    return re.sub(r"\(.*", "", name)


def samples(lines):
    stack: list[str] = []
    for line in lines:
        if not line.strip():
            if stack:
                yield stack
            stack = []
            continue
        match = FRAME.match(line)
        if match:
            stack.append(_symbol(match.group(1)))
    if stack:
        yield stack


def main() -> None:
    owners: Counter[str] = Counter()
    pairs: Counter[tuple[str, str]] = Counter()
    total = 0
    for stack in samples(sys.stdin):
        total += 1
        owner = next((frame for frame in stack if OWN_CODE.match(frame)), "(outside our code)")
        owners[owner] += 1
        pairs[(owner, stack[0])] += 1
    print(f"{total} samples; self time of our functions, with what they called:")
    for owner, count in owners.most_common(25):
        print(f"{100 * count / total:6.2f}%  {owner}")
        for (pair_owner, leaf), n in pairs.most_common():
            if pair_owner == owner and leaf != owner and n / total >= 0.005:
                print(f"           {100 * n / total:6.2f}%  {leaf}")


if __name__ == "__main__":
    main()

"""The result table: rows of one measurement each, printed as text or Markdown, or kept as JSON."""

from __future__ import annotations

from dataclasses import asdict, dataclass


@dataclass
class Row:
    section: str
    what: str
    ours: str
    against: str
    baseline: str
    ratio: float | None
    target: str
    met: bool | None


HEADERS = ("measurement", "ours", "against", "baseline", "ratio", "target", "met")


def seconds(value: float | None) -> str:
    if value is None:
        return "-"
    return f"{value:.3f} s" if value >= 0.1 else f"{value * 1e3:.1f} ms"


def nanoseconds(value: float | None) -> str:
    if value is None:
        return "-"
    return f"{value:.1f} ns" if value >= 10 else f"{value:.2f} ns"


def megabytes(kb: float | None) -> str:
    return "-" if kb is None else f"{kb / 1024:.0f} MB"


def _cells(row: Row) -> tuple[str, ...]:
    ratio = "-" if row.ratio is None else f"{row.ratio:.2f}"
    met = {True: "yes", False: "NO", None: "-"}[row.met]
    return (row.what, row.ours, row.against, row.baseline, ratio, row.target, met)


def _sections(rows: list[Row]) -> list[tuple[str, list[Row]]]:
    grouped: list[tuple[str, list[Row]]] = []
    for row in rows:
        if not grouped or grouped[-1][0] != row.section:
            grouped.append((row.section, []))
        grouped[-1][1].append(row)
    return grouped


def text_table(rows: list[Row]) -> str:
    widths = [len(h) for h in HEADERS]
    for row in rows:
        widths = [max(w, len(c)) for w, c in zip(widths, _cells(row))]

    def line(cells) -> str:
        return "  ".join(c.ljust(w) if k == 0 else c.rjust(w) for k, (c, w) in enumerate(zip(cells, widths))).rstrip()

    out = [line(HEADERS)]
    for section, members in _sections(rows):
        out.append("")
        out.append(section)
        out.extend(line(_cells(row)) for row in members)
    return "\n".join(out)


def markdown_table(rows: list[Row]) -> str:
    out = ["| " + " | ".join(HEADERS) + " |", "|" + "---|" * len(HEADERS)]
    for section, members in _sections(rows):
        out.append(f"| **{section}** |" + " |" * (len(HEADERS) - 1))
        out.extend("| " + " | ".join(_cells(row)) + " |" for row in members)
    return "\n".join(out)


def as_json(rows: list[Row]) -> list[dict]:
    return [asdict(row) for row in rows]

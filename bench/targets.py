"""Turns raw results into table rows, each with its ratio and its target."""

from __future__ import annotations

import math
import statistics

from report import Row, megabytes, nanoseconds, seconds

PEER_NAMES = {
    "highspy-arrays": "highspy addVars/addRows",
    "highspy-expr": "highspy expressions",
    "pulp": "PuLP + HiGHS",
    "ortools": "OR-Tools pywraplp (build only)",
}


def _usable(result: dict | None) -> bool:
    return bool(result) and "error" not in result and "timeout" not in result


def _failed(result: dict | None) -> str:
    if result and "timeout" in result:
        return f"> {result['timeout']:.0f} s"
    return "failed"


def _ratio(ours: float, baseline: float) -> float | None:
    return ours / baseline if baseline > 0 else None


def percall_rows(result: dict | None) -> list[Row]:
    section = "Per call (ns per call, net of the loop)"
    if not _usable(result):
        return [Row(section, "per-call overhead", _failed(result), "-", "-", None, "-", None)]
    rows = []
    calls = {
        "get_var_value": ("get_var_value(i)", "f(i)", "<= 1.0 (aim 0.7)", 1.0),
        "get_objective_value": ("get_objective_value()", "f()", "-", None),
        "add_variable": ("add_variable()", "f()", "-", None),
    }
    for key, (what, against, target, limit) in calls.items():
        entry = result[key]
        ratio = _ratio(entry["ours_ns"], entry["plain_ns"])
        met = None if limit is None or ratio is None else ratio <= limit
        rows.append(Row(section, what, nanoseconds(entry["ours_ns"]), against, nanoseconds(entry["plain_ns"]),
                        ratio, target, met))
        if "floor_ns" in entry:
            rows.append(Row(section, "floor: bare C method value_at(i)", nanoseconds(entry["floor_ns"]), against,
                            nanoseconds(entry["plain_ns"]), _ratio(entry["floor_ns"], entry["plain_ns"]), "-", None))
    return rows


def readout_rows(result: dict | None) -> list[Row]:
    section = "Reading a solution (ns per value)"
    if not _usable(result):
        return [Row(section, "get_var_values()", _failed(result), "-", "-", None, "-", None)]
    against = f"array('d').tolist(), n={result['n']}"
    ratio = _ratio(result["all_ns"], result["tolist_ns"])
    return [
        Row(section, "get_var_values()", nanoseconds(result["all_ns"]), against, nanoseconds(result["tolist_ns"]),
            ratio, "<= 1.5", None if ratio is None else ratio <= 1.5),
        Row(section, "get_var_values(ids), ids a list", nanoseconds(result["listed_ns"]), against,
            nanoseconds(result["tolist_ns"]), _ratio(result["listed_ns"], result["tolist_ns"]), "-", None),
    ]


def conversion_rows(result: dict | None, library: str) -> list[Row]:
    section = f"Conversion (ns per element, on the {library})"
    if not _usable(result):
        return [Row(section, "argument conversion", _failed(result), "-", "-", None, "-", None)]
    rows = []
    for label, entry in result.items():
        ours = entry["ours_ns"]
        if "bare_ns" in entry:
            ratio = _ratio(ours, entry["bare_ns"])
            is_list = label.endswith("list")
            target = "<= 1.5" if is_list else "-"
            met = (ratio is not None and ratio <= 1.5) if is_list else None
            rows.append(Row(section, label, nanoseconds(ours), "bare C loop", nanoseconds(entry["bare_ns"]),
                            ratio, target, met))
        else:
            rows.append(Row(section, label, nanoseconds(ours), "malloc+memcpy", nanoseconds(entry["memcpy_ns"]),
                            _ratio(ours, entry["memcpy_ns"]), "<= 1 ns", ours <= 1.0))
    return rows


def conversion_floor(ours: dict, conversion: dict | None) -> float | None:
    """Seconds that converting every input element costs at the bare C loop's speed.

    Floats and indices at their own measured rates; characters and the walk over each
    row's two lists at the float rate (a lower bound: both cost more than a float).
    """
    if not _usable(conversion):
        return None
    float_ns = conversion["float list"]["bare_ns"]
    index_ns = conversion["index list"]["bare_ns"]
    cols, rows, nnz = ours["cols"], ours["rows"], ours["nnz"]
    floats = 2 * cols + nnz + 2 * rows + cols  # bounds, coefficients, constants and rhs, objective
    indices = nnz + cols  # row terms, objective terms
    others = ours.get("typed_cols", 0) + rows + 2 * rows  # types, senses, the row lists themselves
    return (floats * float_ns + indices * index_ns + others * float_ns) * 1e-9


def build_rows(model: str, native: dict | None, ours: dict | None, csr: dict | None,
               peers: dict[str, dict | None], conversion: dict | None) -> list[Row]:
    section = f"Batch building, {model} (seconds)"
    if not _usable(ours):
        return [Row(section, "quorlix_copt", _failed(ours), "-", "-", None, "-", None)]
    t = ours["seconds"]
    rows = []
    if _usable(native):
        ratio = _ratio(t, native["seconds"])
        rows.append(Row(section, "quorlix_copt", seconds(t), "C++, same calls", seconds(native["seconds"]), ratio,
                        "<= 1.3 (aim 1.1)", ratio is not None and ratio <= 1.3))
        floor = conversion_floor(ours, conversion)
        if floor is not None:
            total = native["seconds"] + floor
            rows.append(Row(section, "floor: C++ + bare C conversion of every element", seconds(total),
                            "C++, same calls", seconds(native["seconds"]), _ratio(total, native["seconds"]), "-",
                            None))
            ratio = _ratio(t, total)
            rows.append(Row(section, "quorlix_copt", seconds(t), "the floor", seconds(total), ratio, "<= 1.4",
                            ratio is not None and ratio <= 1.4))
        if _usable(csr):
            ratio = _ratio(csr["seconds"], native["seconds"])
            rows.append(Row(section, "quorlix_copt, CSR and NumPy arrays", seconds(csr["seconds"]), "C++, same calls",
                            seconds(native["seconds"]), ratio, "<= 1.1", ratio is not None and ratio <= 1.1))
        else:
            rows.append(Row(section, "quorlix_copt, CSR and NumPy arrays", _failed(csr), "C++, same calls",
                            seconds(native["seconds"]), None, "<= 1.1", None))
    else:
        rows.append(Row(section, "quorlix_copt", seconds(t), "C++, same calls", _failed(native), None, "-", None))
    for peer, result in peers.items():
        name = PEER_NAMES[peer]
        if _usable(result):
            ratio = _ratio(t, result["seconds"])
            rows.append(Row(section, "quorlix_copt", seconds(t), name, seconds(result["seconds"]), ratio,
                            "< 1 (ahead)", ratio is not None and ratio < 1))
            if "handoff_seconds" in result:
                total = result["seconds"] + result["handoff_seconds"]
                ratio = _ratio(t, total)
                rows.append(Row(section, "quorlix_copt", seconds(t), "OR-Tools build + Solve hand-off",
                                seconds(total), ratio, "< 1 (ahead)", ratio is not None and ratio < 1))
        else:
            ahead = bool(result) and "timeout" in result and t < result["timeout"]
            rows.append(Row(section, "quorlix_copt", seconds(t), name, _failed(result), None, "< 1 (ahead)",
                            True if ahead else None))
    return rows


def _median_chunk_ns(result: dict, chunks: list[float]) -> float:
    """ns per call of the median of a few chunks: one chunk alone is at the mercy of the machine."""
    return statistics.median(chunks) / result["chunk"] * 1e9


def scaling_rows(n: int, scaling: dict, loop: dict | None, native_loop: dict | None) -> list[Row]:
    section = "Scaling"
    rows = []
    for label, pick, target in (("quorlix_copt", 1, "<= 2.2"), ("C++, same calls", 0, "-")):
        small, large = scaling[n][pick], scaling[2 * n][pick]
        what = f"{label}: lp N={n} -> {2 * n}, per doubling of the size"
        if _usable(small) and _usable(large):
            # Doubling N makes the LP four times larger: two doublings of the size.
            per_doubling = math.sqrt(large["seconds"] / small["seconds"])
            met = per_doubling <= 2.2 if target != "-" else None
            rows.append(Row(section, what, seconds(large["seconds"]), f"N={n}", seconds(small["seconds"]),
                            per_doubling, target, met))
        else:
            rows.append(Row(section, what, _failed(large if _usable(small) else small), "-", "-", None, target, None))
    for label, result, target in (("quorlix_copt add_constraint", loop, "<= 1.1"),
                                  ("C++ one-row COPT_AddRows", native_loop, "-")):
        if not _usable(result):
            rows.append(Row(section, label, _failed(result), "-", "-", None, target, None))
            continue
        chunks = result["chunk_seconds"]
        calls = result["chunk"] * len(chunks)
        edge = max(1, min(3, len(chunks) // 2))
        first, last = _median_chunk_ns(result, chunks[:edge]), _median_chunk_ns(result, chunks[-edge:])
        ratio = _ratio(last, first)
        met = (ratio is not None and ratio <= 1.1) if target != "-" else None
        rows.append(Row(section, f"{label} x{calls}: last vs first {edge * result['chunk']} calls",
                        nanoseconds(last), "first calls", nanoseconds(first), ratio, target, met))
    if _usable(loop) and _usable(native_loop):
        ours = sum(loop["chunk_seconds"]) / (loop["chunk"] * len(loop["chunk_seconds"])) * 1e9
        theirs = sum(native_loop["chunk_seconds"]) / (native_loop["chunk"] * len(native_loop["chunk_seconds"])) * 1e9
        rows.append(Row(section, "add_constraint per call, whole loop", nanoseconds(ours), "C++ one-row COPT_AddRows",
                        nanoseconds(theirs), _ratio(ours, theirs), "-", None))
    return rows


def memory_rows(model: str, native: dict | None, ours: dict | None, csr: dict | None) -> list[Row]:
    section = f"Memory, {model} (peak resident)"
    if not (_usable(native) and _usable(ours)):
        return [Row(section, "peak while building", _failed(ours if _usable(native) else native), "-", "-", None,
                    "-", None)]
    lists = ours["lists_kb"]
    ratio = _ratio(ours["peak_kb"] - lists, native["peak_kb"])
    added = ours["peak_kb"] - lists - ours["rss_base_kb"]
    native_added = native["peak_kb"] - native["rss_before_kb"]
    csr_rows = []
    if _usable(csr):
        csr_added = csr["peak_kb"] - csr["lists_kb"] - csr["rss_base_kb"]
        csr_ratio = _ratio(csr_added, native_added)
        csr_rows.append(Row(section, "CSR arrays: added by the build", megabytes(csr_added), "C++, added by the calls",
                            megabytes(native_added), csr_ratio, "<= 1.1", csr_ratio is not None and csr_ratio <= 1.1))
    return [
        Row(section, "quorlix_copt peak less the input lists", megabytes(ours["peak_kb"] - lists), "C++ peak",
            megabytes(native["peak_kb"]), ratio, "<= 1.2", ratio is not None and ratio <= 1.2),
        Row(section, "added by the build (peak less lists and start)", megabytes(added), "C++, added by the calls",
            megabytes(native_added), _ratio(added, native_added), "-", None),
        Row(section, "input lists (not counted above)", megabytes(lists), "-", "-", None, "-", None),
        *csr_rows,
    ]


def _fastest_solve(results: list[dict | None]) -> dict | None:
    solved = [r for r in results if _usable(r) and "solve_seconds" in r]
    return min(solved, key=lambda r: r["solve_seconds"], default=None)


def solve_rows(model: str, ours_results: list[dict | None], highspy_results: list[dict | None]) -> list[Row]:
    section = f"Solve, {model} (seconds)"
    ours, highspy = _fastest_solve(ours_results), _fastest_solve(highspy_results)
    if ours is None or highspy is None:
        return [Row(section, "optimize()", "failed", "highspy run()", "-", None, "<= 1.05", None)]
    ratio = _ratio(ours["solve_seconds"], highspy["solve_seconds"])
    same = ours["objective"] is not None and math.isclose(ours["objective"], highspy["objective"], rel_tol=1e-9)
    what = f"optimize() (objective {ours['objective']}, {'same' if same else 'DIFFERENT'})"
    return [Row(section, what, seconds(ours["solve_seconds"]), "highspy run()", seconds(highspy["solve_seconds"]),
                ratio, "<= 1.05", ratio is not None and ratio <= 1.05)]

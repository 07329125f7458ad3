"""This process's memory figures from /proc (Linux)."""

from __future__ import annotations


def status_kb(key: str) -> int:
    """A figure of /proc/self/status in kB: "VmRSS" (resident now) or "VmHWM" (peak)."""
    with open("/proc/self/status") as status:
        for line in status:
            name, _, value = line.partition(":")
            if name == key:
                return int(value.split()[0])
    raise KeyError(key)


def reset_peak() -> None:
    """Restarts the peak ("VmHWM") from the current resident size."""
    with open("/proc/self/clear_refs", "w") as clear_refs:
        clear_refs.write("5")

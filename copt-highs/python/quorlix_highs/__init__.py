"""The COPT-compatible runtime on HiGHS that is installed with quorlix_copt.

Point the module at it when COPT itself is not installed::

    import quorlix_highs
    from quorlix_copt import Model

    model = Model(dll_path=quorlix_highs.home())

or set ``COPT_HOME`` to the directory that ``python -m quorlix_highs`` prints.
"""

from pathlib import Path

__all__ = ["home"]


def home() -> str:
    """Return the directory to use as ``dll_path`` or ``COPT_HOME``.

    It holds ``lib/libcopt.so`` (and the HiGHS library beside it). Raises
    ``FileNotFoundError`` when the runtime was not built into this installation.
    """
    directory = Path(__file__).resolve().parent
    library = directory / "lib" / "libcopt.so"
    if not library.is_file():
        raise FileNotFoundError(f"the HiGHS runtime is not installed: {library} is missing; run 'pip install .'")
    return str(directory)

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

    It holds ``lib/libcopt.so``, with HiGHS linked inside. Raises
    ``FileNotFoundError`` when the runtime was not built into this installation.
    """
    # An editable install keeps this file in the checkout and the built library
    # in site-packages; the package's __path__ names both.
    directories = [Path(entry).resolve() for entry in __path__]
    for directory in directories:
        if (directory / "lib" / "libcopt.so").is_file():
            return str(directory)
    library = directories[0] / "lib" / "libcopt.so"
    raise FileNotFoundError(f"the HiGHS runtime is not installed: {library} is missing; run 'pip install .'")

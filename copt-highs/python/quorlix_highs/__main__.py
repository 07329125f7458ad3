"""Print the directory to use as ``COPT_HOME`` or ``dll_path``."""

import quorlix_highs

print(quorlix_highs.home())

"""One module per way of building a benchmark model; each has `build(model)`.

`build` makes the model in its library and hands it to that library's solver; it returns
`(handle, seconds)` where seconds covers the building calls only (creating the empty
solver object and making the input lists are not timed). A builder whose inputs are not
the lists themselves has `prepare(model)`, made before the build with the lists, and
`build` takes what it returns. Builders that can solve also
have `solve(handle) -> (seconds, objective value)`.
"""

BUILDERS = {
    "quorlix": "builders.quorlix",
    "quorlix-csr": "builders.quorlix_csr",
    "quorlix-block": "builders.quorlix_block",
    "highspy-arrays": "builders.highspy_arrays",
    "highspy-prepared": "builders.highspy_prepared",
    "highspy-expr": "builders.highspy_expr",
    "pulp": "builders.pulp_highs",
    "ortools": "builders.ortools_linear",
}

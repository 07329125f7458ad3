// Model.add_constraints_csr: a batch of ranged rows in compressed sparse row
// form, read in place when it is already in COPT's layout.
#include <string>

#include "errors.hpp"
#include "length_checks.hpp"
#include "model_type.hpp"
#include "new_ids.hpp"
#include "typed_array.hpp"

namespace quorlix::model {
namespace {

// indptr: from 0, never decreasing, ending at the number of entries.
bool check_indptr(const IntArray& indptr, std::size_t entries) {
    const auto starts = indptr.values();
    // First, because starts[0] and starts.back() below need at least one entry.
    if (starts.empty()) return refuse_shape("indptr", "indptr has length 0, expected at least 1");
    if (indptr.first_too_large())
        return refuse_shape("indptr", "indptr has the entry " + std::to_string(*indptr.first_too_large()) +
                                          ", beyond COPT's int range");
    if (starts[0] != 0) return refuse_shape("indptr", "indptr starts at " + std::to_string(starts[0]) + ", expected 0");
    // Equal neighbours are allowed and mean an empty row. For 5 entries {0, 2, 5} passes, as rows
    // of 2 and 3, while {0, 3, 2} is refused at entry 2, "from 3 to 2".
    for (std::size_t i = 1; i < starts.size(); ++i)
        if (starts[i] < starts[i - 1])
            return refuse_shape("indptr", "indptr decreases at entry " + std::to_string(i) + ", from " +
                                              std::to_string(starts[i - 1]) + " to " + std::to_string(starts[i]));
    // The cast can't meet a negative number: the entries start at 0 and never decrease.
    if (static_cast<std::size_t>(starts.back()) != entries)
        return refuse_shape("indptr", "indptr ends at " + std::to_string(starts.back()) + ", expected " +
                                          std::to_string(entries) + ", the length of indices");
    return true;
}

PyObject* add_constraints_csr(CoptOptimizer& optimizer, const IntArray& indptr, const IntArray& indices,
                              const RealArray& values, const RealArray& lbs, const RealArray& ubs,
                              std::optional<std::vector<std::string>> names) {
    // Must come before n is computed: with an empty indptr, size() - 1 would wrap around to a huge
    // row count.
    if (!check_indptr(indptr, indices.size())) return nullptr;
    // indptr has one entry more than there are rows, so {0, 2, 5} gives n = 2, and lbs, ubs and
    // names need 2 items each.
    const std::size_t n = indptr.size() - 1;
    if (!ensure_length(values.size(), indices.size(), "values") || !ensure_length(lbs.size(), n, "lbs") ||
        !ensure_length(ubs.size(), n, "ubs") || (names && !ensure_length(names->size(), n, "names")))
        return nullptr;
    // Tested before the too-large case, so indices with both faults raise OverflowError.
    if (indices.first_negative()) {
        // What an index list raises for the same item.
        PyErr_SetString(PyExc_OverflowError, "can't convert negative int to unsigned");
        add_parameter_note("indices");
        return nullptr;
    }
    // No column reaches past INT_MAX, so such an index is past the end.
    if (indices.first_too_large())
        return to_py_runtime_error(nax::InvalidVariableIndex{*indices.first_too_large()});
    // The view is built from the arrays' own values, so they have to stay alive and unchanged
    // until the adapter returns.
    const nax::copt::CsrRowsView rows{indptr.values(), indices.values(), values.values(), lbs.values(), ubs.values()};
    NewIds answer(NewIds::Shape::Range);
    // Only the first id is returned, which is enough for a range: the new rows are numbered
    // consecutively from it.
    auto first = optimizer.add_csr_constraints(rows, std::move(names), &answer);
    if (!first) return to_py_runtime_error(std::move(first.error()));
    return answer.release();
}

}  // namespace

std::span<const PyMethodDef> csr_constraint_methods() {
    // Exclusive, because the call adds rows to the model.
    static const PyMethodDef methods[] = {
        Glue::method<"add_constraints_csr", AccessKind::Exclusive, add_constraints_csr, "indptr", "indices", "values",
                     "lbs", "ubs", "names">(),
    };
    return methods;
}

}  // namespace quorlix::model

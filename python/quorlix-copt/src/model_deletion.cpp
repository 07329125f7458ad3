// Model.delete_vars and Model.delete_constraints. The adapter checks the ids
// (IndexError for one past the end, ValueError for one listed twice) before
// COPT is called; afterwards the remaining ids move down in order, as COPT
// renumbers them, and the last solution is discarded.
#include "errors.hpp"
#include "model_type.hpp"

namespace quorlix::model {
namespace {

PyObject* done(const nax::OpStatus& status) {
    if (!status) return raise_error(status.error());
    Py_RETURN_NONE;
}

PyObject* delete_vars(CoptOptimizer& optimizer, std::vector<std::uint64_t> var_ids) {
    return done(optimizer.delete_variables(std::move(var_ids)));
}

PyObject* delete_constraints(CoptOptimizer& optimizer, std::vector<std::uint64_t> con_ids) {
    return done(optimizer.delete_constraints(std::move(con_ids)));
}

}  // namespace

std::span<const PyMethodDef> deletion_methods() {
    using enum AccessKind;
    static const PyMethodDef methods[] = {
        Glue::method<"delete_vars", Exclusive, delete_vars, "var_ids">(),
        Glue::method<"delete_constraints", Exclusive, delete_constraints, "con_ids">(),
    };
    return methods;
}

}  // namespace quorlix::model

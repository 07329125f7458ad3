// Changes of what a model holds (bounds, types, right-hand sides, matrix and
// objective coefficients), its MIP start, and writing it to a file.
//
// An id past the end raises IndexError before anything else, a list of another
// length than its ids ValueError; the adapter then checks the values, and only
// then calls COPT. A change discards the last solution; the MIP start and
// writing keep it.
#include "errors.hpp"
#include "id_checks.hpp"
#include "length_checks.hpp"
#include "model_type.hpp"

namespace quorlix::model {
namespace {

using Bound = std::optional<double>;
using Bounds = std::optional<std::vector<double>>;

PyObject* done(const nax::Status& status) {
    if (!status) return to_py_runtime_error(status.error());
    Py_RETURN_NONE;
}

PyObject* set_var_bounds(CoptOptimizer& optimizer, Index var_id, Bound lb, Bound ub) {
    if (!check_id(var_id, optimizer.num_variables(), kVariables)) return nullptr;
    return done(optimizer.set_variable_bounds(var_id, lb, ub));
}

PyObject* set_vars_bounds(CoptOptimizer& optimizer, std::vector<std::uint64_t> var_ids, Bounds lbs, Bounds ubs) {
    if (!check_ids(var_ids, optimizer.num_variables(), kVariables)) return nullptr;
    if ((lbs && !ensure_length(lbs->size(), var_ids.size(), "lbs")) ||
        (ubs && !ensure_length(ubs->size(), var_ids.size(), "ubs")))
        return nullptr;
    return done(optimizer.set_variables_bounds(std::move(var_ids), std::move(lbs), std::move(ubs)));
}

PyObject* set_var_type(CoptOptimizer& optimizer, Index var_id, char32_t vtype) {
    if (!check_id(var_id, optimizer.num_variables(), kVariables)) return nullptr;
    return done(optimizer.set_variable_type(var_id, vtype));
}

PyObject* set_constraint_bounds(CoptOptimizer& optimizer, Index con_id, Bound lb, Bound ub) {
    if (!check_id(con_id, optimizer.num_constraints(), kConstraints)) return nullptr;
    return done(optimizer.set_constraint_bounds(con_id, lb, ub));
}

PyObject* set_coefficient(CoptOptimizer& optimizer, Index con_id, Index var_id, double value) {
    if (!check_id(con_id, optimizer.num_constraints(), kConstraints) ||
        !check_id(var_id, optimizer.num_variables(), kVariables))
        return nullptr;
    return done(optimizer.set_coefficient(con_id, var_id, value));
}

PyObject* set_objective_coefficient(CoptOptimizer& optimizer, Index var_id, double value) {
    if (!check_id(var_id, optimizer.num_variables(), kVariables)) return nullptr;
    return done(optimizer.set_objective_coefficient(var_id, value));
}

PyObject* set_mip_start(CoptOptimizer& optimizer, std::vector<std::uint64_t> var_ids, std::vector<double> values) {
    if (!check_ids(var_ids, optimizer.num_variables(), kVariables)) return nullptr;
    if (!ensure_length(values.size(), var_ids.size(), "values")) return nullptr;
    return done(optimizer.set_mip_start(std::move(var_ids), std::move(values)));
}

PyObject* write(CoptOptimizer& optimizer, PathText path) {
    const auto format = nax::copt::model_file_format(path.text);
    if (!format) {
        PyErr_SetString(PyExc_ValueError, "write: the file name must end in .mps or .lp");
        return nullptr;
    }
    auto called = optimizer.write(path.text, *format);
    if (!called) return to_py_runtime_error(std::move(called.error()));
    // COPT's failure to write the file is the OSError of any failed write, with COPT's text.
    if (!*called) return to_py_os_error(std::move(called->error()));
    Py_RETURN_NONE;
}

}  // namespace

std::span<const PyMethodDef> change_methods() {
    using enum AccessKind;
    static const PyMethodDef methods[] = {
        Glue::method<"set_var_bounds", Exclusive, set_var_bounds, "var_id", "lb", "ub">(),
        Glue::method<"set_vars_bounds", Exclusive, set_vars_bounds, "var_ids", "lbs", "ubs">(),
        Glue::method<"set_var_type", Exclusive, set_var_type, "var_id", "vtype">(),
        Glue::method<"set_constraint_bounds", Exclusive, set_constraint_bounds, "con_id", "lb", "ub">(),
        Glue::method<"set_coefficient", Exclusive, set_coefficient, "con_id", "var_id", "value">(),
        Glue::method<"set_objective_coefficient", Exclusive, set_objective_coefficient, "var_id", "value">(),
        Glue::method<"set_mip_start", Exclusive, set_mip_start, "var_ids", "values">(),
        // Writing reads the model only; nothing of it changes.
        Glue::method<"write", Shared, write, "path">(),
    };
    return methods;
}

}  // namespace quorlix::model

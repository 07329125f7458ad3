// Changes of what a model holds (bounds, types, right-hand sides, matrix and
// objective coefficients), its MIP start, writing it to a file and reading one.
//
// The adapter checks the ids (an id past the end raises IndexError before
// anything else), then the lengths of the lists (ValueError), then the values,
// and only then calls COPT. A change discards the last solution; the MIP start
// and writing keep it.
#include "errors.hpp"
#include "model_type.hpp"

namespace quorlix::model {
namespace {

using Bound = std::optional<double>;
using Bounds = std::optional<std::vector<double>>;

PyObject* done(const nax::OpStatus& status) {
    if (!status) return raise_error(status.error());
    Py_RETURN_NONE;
}

PyObject* set_var_bounds(CoptOptimizer& optimizer, Index var_id, Bound lb, Bound ub) {
    return done(optimizer.set_variable_bounds(var_id, lb, ub));
}

PyObject* set_vars_bounds(CoptOptimizer& optimizer, std::vector<std::uint64_t> var_ids, Bounds lbs, Bounds ubs) {
    return done(optimizer.set_variables_bounds(std::move(var_ids), std::move(lbs), std::move(ubs)));
}

PyObject* set_var_type(CoptOptimizer& optimizer, Index var_id, char32_t vtype) {
    return done(optimizer.set_variable_type(var_id, vtype));
}

PyObject* set_constraint_bounds(CoptOptimizer& optimizer, Index con_id, Bound lb, Bound ub) {
    return done(optimizer.set_constraint_bounds(con_id, lb, ub));
}

PyObject* set_coefficient(CoptOptimizer& optimizer, Index con_id, Index var_id, double value) {
    return done(optimizer.set_coefficient(con_id, var_id, value));
}

PyObject* set_objective_coefficient(CoptOptimizer& optimizer, Index var_id, double value) {
    return done(optimizer.set_objective_coefficient(var_id, value));
}

PyObject* set_mip_start(CoptOptimizer& optimizer, std::vector<std::uint64_t> var_ids, std::vector<double> values) {
    return done(optimizer.set_mip_start(std::move(var_ids), std::move(values)));
}

PyObject* write(CoptOptimizer& optimizer, PathText path) {
    const auto format = nax::copt::model_file_format(path.text);
    if (!format) {
        PyErr_SetString(PyExc_ValueError, "write: the file name must end in .mps or .lp");
        return nullptr;
    }
    return done(optimizer.write(path.text, *format));
}

// The file's model becomes the model's: only an empty model takes it, so that no id changes meaning.
PyObject* read(CoptOptimizer& optimizer, PathText path) {
    const auto format = nax::copt::model_file_format(path.text);
    if (!format) {
        PyErr_SetString(PyExc_ValueError, "read: the file name must end in .mps or .lp");
        return nullptr;
    }
    if (optimizer.num_variables() > 0 || optimizer.num_constraints() > 0) {
        PyErr_SetString(PyExc_ValueError,
                        "read: the model already has variables or constraints; read the file into a new Model");
        return nullptr;
    }
    return done(optimizer.read(path.text, *format));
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
        Glue::method<"read", Exclusive, read, "path">(),
    };
    return methods;
}

}  // namespace quorlix::model

// Model's reads of the last solve beyond one value: all variable values,
// reduced costs, row duals and row activities, and COPT attributes by name.
//
// List getters refuse an id past the end before anything else (the adapter's
// check, IndexError), then answer
// None without a solution; single getters answer None for both, without a COPT
// call. What the solve did not fetch is fetched by the adapter on first use.
//
// Shared access is enough although a fetch fills the adapter's cache: the fill
// runs no Python code, and a filled part stays unchanged until a change of the
// model, which needs exclusive access, discards it.
#include <span>

#include "errors.hpp"
#include "float_list.hpp"
#include "model_type.hpp"

namespace quorlix::model {
namespace {

using Indices = std::optional<std::vector<std::uint64_t>>;

// The ids' check of variables or constraints, a member of the adapter.
using IdCheck = nax::OpStatus (CoptOptimizer::*)(std::span<const std::uint64_t>) const;

// The list getter over one part of the solution; `fetch` gives it
// (Result<SolutionValues>). Absent ids mean all.
template <class Fetch>
PyObject* list_of(const CoptOptimizer& optimizer, const Indices& ids, IdCheck check, Fetch&& fetch) {
    if (ids) {
        if (auto in_range = (optimizer.*check)(*ids); !in_range) return raise_error(in_range.error());
    }
    auto values = fetch();
    if (!values) return to_py_runtime_error(std::move(values.error()));
    if (!*values) Py_RETURN_NONE;
    return float_list(**values, ids);
}

// The single getter: None without a solution or past the end, else the value.
template <class Fetch>
PyObject* one_of(const CoptOptimizer& optimizer, Index id, std::uint64_t count, Fetch&& fetch) {
    if (!optimizer.var_values() || id >= count) Py_RETURN_NONE;
    auto values = fetch();
    if (!values) return to_py_runtime_error(std::move(values.error()));
    return PyFloat_FromDouble((**values)[id]);
}

PyObject* get_var_values(CoptOptimizer& optimizer, Indices var_ids) {
    return list_of(optimizer, var_ids, &CoptOptimizer::check_variable_ids,
                   [&] { return nax::Result<nax::copt::SolutionValues>(optimizer.var_values()); });
}

PyObject* get_reduced_costs(CoptOptimizer& optimizer, Indices var_ids) {
    return list_of(optimizer, var_ids, &CoptOptimizer::check_variable_ids, [&] { return optimizer.reduced_costs(); });
}

PyObject* get_reduced_cost(CoptOptimizer& optimizer, Index var_id) {
    return one_of(optimizer, var_id, optimizer.num_variables(), [&] { return optimizer.reduced_costs(); });
}

PyObject* get_constraint_duals(CoptOptimizer& optimizer, Indices con_ids) {
    return list_of(optimizer, con_ids, &CoptOptimizer::check_constraint_ids,
                   [&] { return optimizer.row_duals(); });
}

PyObject* get_constraint_dual(CoptOptimizer& optimizer, Index con_id) {
    return one_of(optimizer, con_id, optimizer.num_constraints(), [&] { return optimizer.row_duals(); });
}

PyObject* get_constraint_values(CoptOptimizer& optimizer, Indices con_ids) {
    return list_of(optimizer, con_ids, &CoptOptimizer::check_constraint_ids,
                   [&] { return optimizer.row_activities(); });
}

PyObject* get_constraint_value(CoptOptimizer& optimizer, Index con_id) {
    return one_of(optimizer, con_id, optimizer.num_constraints(), [&] { return optimizer.row_activities(); });
}

PyObject* get_model_attr(CoptOptimizer& optimizer, std::string name) {
    auto value = optimizer.get_model_attr(name);
    if (!value) return to_py_runtime_error(std::move(value.error()));
    if (const int* integer = std::get_if<int>(&*value)) return PyLong_FromLong(*integer);
    return PyFloat_FromDouble(std::get<double>(*value));
}

}  // namespace

std::span<const PyMethodDef> solution_methods() {
    using enum AccessKind;
    static const PyMethodDef methods[] = {
        Glue::method<"get_var_values", Shared, get_var_values, "var_ids">(),
        Glue::method<"get_reduced_costs", Shared, get_reduced_costs, "var_ids">(),
        Glue::method<"get_reduced_cost", Shared, get_reduced_cost, "var_id">(),
        Glue::method<"get_constraint_duals", Shared, get_constraint_duals, "con_ids">(),
        Glue::method<"get_constraint_dual", Shared, get_constraint_dual, "con_id">(),
        Glue::method<"get_constraint_values", Shared, get_constraint_values, "con_ids">(),
        Glue::method<"get_constraint_value", Shared, get_constraint_value, "con_id">(),
        Glue::method<"get_model_attr", Shared, get_model_attr, "name">(),
    };
    return methods;
}

}  // namespace quorlix::model

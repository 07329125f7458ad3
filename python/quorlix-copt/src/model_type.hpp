// The class Model: the Python owner of one CoptOptimizer. Its method table is
// declared in model_type.cpp; the implementations live in one file per group
// (variables, constraints and objective, solve and queries, solution reads).
//
// An implementation receives the optimizer and its converted arguments, the
// binding, thread check and access already done (method_glue.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert.hpp"
#include "nax/copt/optimizer.hpp"
#include "native_object.hpp"
#include "py.hpp"

namespace quorlix {

inline constexpr char kModelTypeName[] = "quorlix_copt::model::Model";

using ModelObject = NativeObject<nax::copt::CoptOptimizer>;

// The class, created once per process; nullptr with the error set on failure.
[[nodiscard]] PyObject* model_type();

// A new list of ints from identifiers.
template <class Id>
[[nodiscard]] PyObject* id_list(const std::vector<Id>& ids) {
    Ref list(PyList_New(static_cast<Py_ssize_t>(ids.size())));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        PyObject* item = PyLong_FromUnsignedLongLong(ids[i].value);
        if (!item) return nullptr;
        PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item);
    }
    return list.release();
}

namespace model {

using nax::copt::CoptOptimizer;
using Index = std::uint64_t;

// model_variables.cpp
PyObject* add_variable(CoptOptimizer& optimizer, std::optional<std::string> name, std::optional<char32_t> vtype,
                       std::optional<double> lb, std::optional<double> ub);
PyObject* add_variables(CoptOptimizer& optimizer, Index n, std::optional<std::vector<std::string>> names,
                        std::optional<std::vector<char32_t>> vtypes, std::optional<std::vector<double>> lbs,
                        std::optional<std::vector<double>> ubs);

// model_constraints.cpp
PyObject* add_constraint(CoptOptimizer& optimizer, TermVariables vars, std::vector<double> coeffs, double constant,
                         char32_t sense, double rhs, std::optional<std::string> name);
PyObject* add_constraints(CoptOptimizer& optimizer, BatchVariables fs_vars, RaggedDoubles fs_coeffs,
                          std::vector<double> fs_consts, std::vector<char32_t> senses, std::vector<double> rhss,
                          std::optional<std::vector<std::string>> names);
PyObject* set_objective(CoptOptimizer& optimizer, TermVariables vars, std::vector<double> coeffs, double constant,
                        std::int32_t sense);

// model_solve.cpp
PyObject* update(CoptOptimizer& optimizer);
PyObject* optimize(CoptOptimizer& optimizer);
PyObject* get_var_value(CoptOptimizer& optimizer, Index var_id);
PyObject* get_objective_value(CoptOptimizer& optimizer);
PyObject* set_optimizer_attr(CoptOptimizer& optimizer, std::string attr, PyObject* value);

// model_solution.cpp
using Indices = std::optional<std::vector<std::uint64_t>>;
PyObject* get_var_values(CoptOptimizer& optimizer, Indices var_ids);
PyObject* get_reduced_costs(CoptOptimizer& optimizer, Indices var_ids);
PyObject* get_reduced_cost(CoptOptimizer& optimizer, Index var_id);
PyObject* get_constraint_duals(CoptOptimizer& optimizer, Indices con_ids);
PyObject* get_constraint_dual(CoptOptimizer& optimizer, Index con_id);
PyObject* get_constraint_values(CoptOptimizer& optimizer, Indices con_ids);
PyObject* get_constraint_value(CoptOptimizer& optimizer, Index con_id);

}  // namespace model
}  // namespace quorlix

// Model.add_constraint, Model.add_constraints and Model.set_objective: linear
// functions given as parallel index and coefficient lists plus a constant.
#include "constraint_terms.hpp"
#include "errors.hpp"
#include "length_checks.hpp"
#include "model_type.hpp"
#include "new_ids.hpp"

namespace quorlix::model {
namespace {

// Terms and sense are converted first, and each conversion leaves a Python error set when it
// returns nothing. The adapter is called only once both have succeeded, so refused input adds no
// row.
PyObject* add_constraint(CoptOptimizer& optimizer, TermVariables vars, std::vector<double> coeffs, double constant,
                         char32_t sense, double rhs, std::optional<std::string> name) {
    auto function = linear_function(std::move(vars), coeffs, constant, "coefficients");
    if (!function) return nullptr;
    auto set = scalar_set(sense, rhs);
    if (!set) return nullptr;
    NewIds answer(NewIds::Shape::One);
    // The new id reaches Python through answer, which the adapter is given; the returned id serves
    // only to tell success from failure.
    auto id = optimizer.add_constraint(std::move(*function), *set, std::move(name), &answer);
    if (!id) return to_py_runtime_error(std::move(id.error()));
    return answer.release();
}

PyObject* add_constraints(CoptOptimizer& optimizer, BatchVariables fs_vars, RaggedDoubles fs_coeffs,
                          std::vector<double> fs_consts, std::vector<char32_t> senses, std::vector<double> rhss,
                          std::optional<std::vector<std::string>> names) {
    nax::LinearFunctionArrays functions;
    functions.variables = std::move(fs_vars.variables);
    functions.ends = std::move(fs_vars.ends);
    functions.constants = std::move(fs_consts);
    // The row count that every other list is measured against.
    const std::size_t n = functions.size();
    // Has to pass before the loops below, which index the coefficient rows, senses and right-hand
    // sides up to n without further tests.
    if (!ensure_length(fs_coeffs.rows(), n, "constraint coefficient rows", false) ||
        !ensure_length(functions.constants.size(), n, "constraint constants", false) ||
        !ensure_length(senses.size(), n, "constraint senses", false) ||
        !ensure_length(rhss.size(), n, "constraint right-hand sides", false) ||
        (names && !ensure_length(names->size(), n, "constraint names", false)))
        return nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        // With ends {2, 5}, row 0 has 2 variables and row 1 has 5 - 2 = 3, so the coefficient rows
        // must have 2 and 3 entries. Comparing the totals alone would let rows of 3 and 2 through
        // and pair coefficients with the wrong variables.
        const std::size_t begin = functions.begin_of(i);
        if (!ensure_length(fs_coeffs.row_size(i), functions.ends[i] - begin, "constraint coefficients", false))
            return nullptr;
    }
    // Row by row as long as the variables: their ends are the coefficients' too.
    functions.coefficients = std::move(fs_coeffs.values);
    // Only the values were taken; this drops the rest, which nothing below reads.
    fs_coeffs = {};
    std::vector<nax::ScalarSetType> sets;
    sets.reserve(n);
    // One bad sense or right-hand side refuses the whole batch, as no row has been handed to the
    // adapter yet.
    for (std::size_t i = 0; i < n; ++i) {
        auto set = scalar_set(senses[i], rhss[i]);
        if (!set) return nullptr;
        sets.push_back(*set);
    }
    NewIds answer(NewIds::Shape::List);
    auto ids = optimizer.add_linear_constraints(std::move(functions), std::move(sets), std::move(names), &answer);
    if (!ids) return to_py_runtime_error(std::move(ids.error()));
    return answer.release();
}

PyObject* set_objective(CoptOptimizer& optimizer, TermVariables vars, std::vector<double> coeffs, double constant,
                        std::int32_t sense) {
    auto function = linear_function(std::move(vars), coeffs, constant, "objective coefficients");
    if (!function) return nullptr;
    // 1 maximizes and any other integer minimizes; get_objective_sense answers in the same coding,
    // 1 or 0.
    const auto objective_sense = sense == 1 ? nax::ObjectiveSense::Maximize : nax::ObjectiveSense::Minimize;
    // This also clears a quadratic part, so set_quadratic_objective has to be called after it, not
    // before.
    auto done = optimizer.set_objective(std::move(*function), objective_sense);
    if (!done) return to_py_runtime_error(std::move(done.error()));
    Py_RETURN_NONE;
}

}  // namespace

std::span<const PyMethodDef> constraint_methods() {
    using enum AccessKind;
    // The strings are the Python parameter names, in the order of the C++ parameters that follow
    // the optimizer.
    static const PyMethodDef methods[] = {
        Glue::method<"add_constraint", Exclusive, add_constraint, "vars", "coeffs", "constant", "sense", "rhs",
                     "name">(),
        Glue::method<"add_constraints", Exclusive, add_constraints, "fs_vars", "fs_coeffs", "fs_consts", "senses",
                     "rhss", "names">(),
        Glue::method<"set_objective", Exclusive, set_objective, "vars", "coeffs", "constant", "sense">(),
    };
    return methods;
}

}  // namespace quorlix::model

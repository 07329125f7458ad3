// Model.add_variable, Model.add_variables and Model.add_variable_block.
#include "char_array.hpp"
#include "errors.hpp"
#include "model_type.hpp"
#include "new_ids.hpp"
#include "typed_array.hpp"

namespace quorlix::model {
namespace {

// The adapter calls answer.ready with the new id before COPT takes the variable, so the int
// already exists when release hands it over. On failure an int already made is dropped with
// answer.
PyObject* add_variable(CoptOptimizer& optimizer, std::optional<std::string> name, std::optional<char32_t> vtype,
                       std::optional<double> lb, std::optional<double> ub) {
    NewIds answer(NewIds::Shape::One);
    auto id = optimizer.add_variable(std::move(name), vtype, lb, ub, &answer);
    if (!id) return to_py_runtime_error(std::move(id.error()));
    return answer.release();
}

// Moves each converted list into the adapter's own argument type. An argument left out stays
// nullopt, while an empty list still engages its optional.
PyObject* add_variables(CoptOptimizer& optimizer, Index n, std::optional<std::vector<std::string>> names,
                        std::optional<std::vector<char32_t>> vtypes, std::optional<std::vector<double>> lbs,
                        std::optional<std::vector<double>> ubs) {
    std::optional<nax::NameType> name_arg;
    if (names) name_arg.emplace(std::move(*names));
    std::optional<nax::BoundsType> lb_arg;
    if (lbs) lb_arg.emplace(std::move(*lbs));
    std::optional<nax::BoundsType> ub_arg;
    if (ubs) ub_arg.emplace(std::move(*ubs));
    // With first 5 and n 3, ready builds the list [5, 6, 7].
    NewIds answer(NewIds::Shape::List);
    auto ids = optimizer.add_variables(n, std::move(name_arg), std::move(vtypes), std::move(lb_arg), std::move(ub_arg),
                                       &answer);
    if (!ids) return to_py_runtime_error(std::move(ids.error()));
    return answer.release();
}

// The span owns nothing and is valid only while the array lives, so the result must not outlast
// the argument. No array gives nullopt, which differs from an empty span.
std::optional<std::span<const double>> values_of(const std::optional<RealArray>& array) {
    if (!array) return std::nullopt;
    return array->values();
}

// The order of the tests matters: points() is the fallback once single() and bytes() have both
// come back empty.
nax::copt::ColumnTypes types_of(const std::optional<CharArray>& types) {
    if (!types) return std::monostate{};
    if (types->single()) return *types->single();
    if (types->bytes()) return *types->bytes();
    return types->points();
}

// The arrays reach the adapter as they are (see RealArray and CharArray).
PyObject* add_variable_block(CoptOptimizer& optimizer, Index n, const std::optional<RealArray>& lbs,
                             const std::optional<RealArray>& ubs, const std::optional<CharArray>& vtypes,
                             std::optional<std::vector<std::string>> names, const std::optional<RealArray>& obj) {
    const nax::copt::ColumnBlockView block{values_of(lbs), values_of(ubs), types_of(vtypes), values_of(obj)};
    // ready(5, 3) makes range(5, 8), so a large block costs no int per id.
    NewIds answer(NewIds::Shape::Range);
    auto first = optimizer.add_variable_block(n, block, std::move(names), &answer);
    if (!first) return to_py_runtime_error(std::move(first.error()));
    return answer.release();
}

}  // namespace

std::span<const PyMethodDef> variable_methods() {
    using enum AccessKind;
    static const PyMethodDef methods[] = {
        Glue::method<"add_variable", Exclusive, add_variable, "name", "vtype", "lb", "ub">(),
        Glue::method<"add_variables", Exclusive, add_variables, "n", "names", "vtypes", "lbs", "ubs">(),
        Glue::method<"add_variable_block", Exclusive, add_variable_block, "n", "lbs", "ubs", "vtypes", "names",
                     "obj">(),
    };
    // The span only points into the array, which is static so that it outlives this call.
    return methods;
}

}  // namespace quorlix::model

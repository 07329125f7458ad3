// Model.add_variable and Model.add_variables.
#include "errors.hpp"
#include "model_type.hpp"
#include "new_ids.hpp"

namespace quorlix::model {
namespace {

PyObject* add_variable(CoptOptimizer& optimizer, std::optional<std::string> name, std::optional<char32_t> vtype,
                       std::optional<double> lb, std::optional<double> ub) {
    NewIds answer(NewIds::Shape::One);
    auto id = optimizer.add_variable(std::move(name), vtype, lb, ub, &answer);
    if (!id) return to_py_runtime_error(std::move(id.error()));
    return answer.release();
}

PyObject* add_variables(CoptOptimizer& optimizer, Index n, std::optional<std::vector<std::string>> names,
                        std::optional<std::vector<char32_t>> vtypes, std::optional<std::vector<double>> lbs,
                        std::optional<std::vector<double>> ubs) {
    std::optional<nax::NameType> name_arg;
    if (names) name_arg.emplace(std::move(*names));
    std::optional<nax::BoundsType> lb_arg;
    if (lbs) lb_arg.emplace(std::move(*lbs));
    std::optional<nax::BoundsType> ub_arg;
    if (ubs) ub_arg.emplace(std::move(*ubs));
    NewIds answer(NewIds::Shape::List);
    auto ids = optimizer.add_variables(n, std::move(name_arg), std::move(vtypes), std::move(lb_arg), std::move(ub_arg),
                                       &answer);
    if (!ids) return to_py_runtime_error(std::move(ids.error()));
    return answer.release();
}

}  // namespace

std::span<const PyMethodDef> variable_methods() {
    using enum AccessKind;
    static const PyMethodDef methods[] = {
        Glue::method<"add_variable", Exclusive, add_variable, "name", "vtype", "lb", "ub">(),
        Glue::method<"add_variables", Exclusive, add_variables, "n", "names", "vtypes", "lbs", "ubs">(),
    };
    return methods;
}

}  // namespace quorlix::model

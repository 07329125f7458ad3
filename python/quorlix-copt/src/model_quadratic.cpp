// Model.set_quadratic_objective: the objective's quadratic part, beside the
// linear part and constant that set_objective sets (and whose call clears it).
#include "errors.hpp"
#include "model_type.hpp"

namespace quorlix::model {
namespace {

PyObject* set_quadratic_objective(CoptOptimizer& optimizer, std::vector<std::uint64_t> var1s,
                                  std::vector<std::uint64_t> var2s, std::vector<double> coeffs) {
    auto done = optimizer.set_quadratic_objective(std::move(var1s), std::move(var2s), std::move(coeffs));
    if (!done) return raise_error(done.error());
    Py_RETURN_NONE;
}

}  // namespace

std::span<const PyMethodDef> quadratic_methods() {
    using enum AccessKind;
    static const PyMethodDef methods[] = {
        Glue::method<"set_quadratic_objective", Exclusive, set_quadratic_objective, "var1s", "var2s", "coeffs">(),
    };
    return methods;
}

}  // namespace quorlix::model

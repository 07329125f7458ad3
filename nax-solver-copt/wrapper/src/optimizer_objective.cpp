/*
 * Replaces the model's objective with a linear function, a constant and a sense. The terms are
 * first summed into one coefficient per column and checked, so a bad function is refused before
 * COPT is called. Then the quadratic part is cleared and the coefficients, constant and sense are
 * sent, and the copy kept in this object is updated last, once every call has succeeded.
 */
#include <climits>
#include <cmath>
#include <numeric>
#include <string>

#include "function_terms.hpp"
#include "nax/copt/optimizer.hpp"
#include "nax/copt/utils.hpp"
#include "nax/text/format.hpp"

namespace nax::copt {
namespace {

std::unexpected<NaxError> not_finite(const char* what, double value) {
    std::string message = what;
    message += " must be finite, got ";
    append_double(message, value);
    return invalid_input(std::move(message));
}

}  // namespace

Status CoptOptimizer::set_objective(ScalarFunctionType function, ObjectiveSense sense) {
    const std::uint64_t nv = num_variables_;
    std::vector<double> dense;
    double constant = 0.0;
    {
        // This object is built over function, so its scope closes before function is moved into
        // objective_ at the end.
        const FunctionTerms terms(function);
        constant = terms.constant();
        if (!std::isfinite(constant)) return not_finite("objective constant", constant);
        // Repeated variables add up: with 4 columns, the terms (1, 2.0), (3, 1.0) and (1, 0.5)
        // give {0, 2.5, 0, 1}.
        dense.assign(nv, 0.0);
        for (const LinearTerm& term : terms.terms()) {
            if (term.variable >= nv) return std::unexpected<NaxError>(InvalidVariableIndex{term.variable});
            if (!std::isfinite(term.coefficient)) return not_finite("objective coefficient", term.coefficient);
            double& entry = dense[term.variable];
            entry += term.coefficient;
            // Finite terms can still overflow when summed, as 1e308 + 1e308 does, so the running
            // sum is checked as well.
            if (!std::isfinite(entry)) return not_finite("summed objective coefficient", entry);
        }
    }

    if (auto cleared = clear_quadratic_objective(); !cleared) return cleared;
    // A model without columns skips the coefficients but still receives its constant and sense.
    if (nv > 0) {
        // Every column is sent, so coefficients of an earlier objective are cleared.
        if (nv - 1 > static_cast<std::uint64_t>(INT_MAX))
            return invalid_input("objective variable index exceeds COPT's c_int range");
        auto count = checked_c_int(nv, "objective coefficient count");
        if (!count) return std::unexpected(std::move(count.error()));
        std::vector<int> indices(nv);
        std::iota(indices.begin(), indices.end(), 0);
        auto set = call("COPT_SetColObj", &CoptApi::COPT_SetColObj, *count, indices.data(), dense.data());
        if (!set) return std::unexpected(std::move(set.error()));
    }
    if (auto set = call("COPT_SetObjConst", &CoptApi::COPT_SetObjConst, constant); !set)
        return std::unexpected(std::move(set.error()));
    const int copt_sense = sense == ObjectiveSense::Minimize ? 1 : -1;
    if (auto set = call("COPT_SetObjSense", &CoptApi::COPT_SetObjSense, copt_sense); !set)
        return std::unexpected(std::move(set.error()));

    // delete_variables later rewrites this copy with the renumbered variables.
    objective_ = std::move(function);
    objective_sense_ = sense;
    invalidate_solution();
    return {};
}

}  // namespace nax::copt

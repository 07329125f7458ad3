// The quadratic part of the objective: COPT_SetQuadObj, and COPT_DelQuadObj
// where set_objective replaces the whole objective.
#include <climits>
#include <cmath>
#include <string>

#include "list_length.hpp"
#include "nax/copt/optimizer.hpp"
#include "nax/copt/utils.hpp"
#include "nax/text/format.hpp"

namespace nax::copt {
namespace {

// The texts of the linear objective's coefficients, for the quadratic ones.
Status check_coefficient(double value) {
    std::string message = "quadratic objective coefficient must be ";
    if (!std::isfinite(value))
        message += "finite, got ";
    else if (std::fabs(value) >= NAX_COPT_INFINITY)
        message += "below 1e30 in magnitude, got ";
    else
        return {};
    append_double(message, value);
    return invalid_input(std::move(message));
}

}  // namespace

OpStatus CoptOptimizer::set_quadratic_objective(std::vector<std::uint64_t> var1s, std::vector<std::uint64_t> var2s,
                                                std::vector<double> coeffs) {
    const std::size_t n = var1s.size();
    if (auto fits = check_length(var2s.size(), n, "var2s"); !fits) return fits;
    if (auto fits = check_length(coeffs.size(), n, "coeffs"); !fits) return fits;
    auto count = checked_c_int(n, "quadratic term count");
    if (!count) return std::unexpected(std::move(count.error()));
    std::vector<int> rows(n);
    std::vector<int> cols(n);
    for (std::size_t k = 0; k < n; ++k) {
        for (const std::uint64_t var : {var1s[k], var2s[k]})
            if (var >= num_variables_) return std::unexpected<NaxError>(InvalidVariableIndex{var});
        rows[k] = static_cast<int>(var1s[k]);
        cols[k] = static_cast<int>(var2s[k]);
        if (auto ok = check_coefficient(coeffs[k]); !ok) return std::unexpected(std::move(ok.error()));
    }
    // COPT_DelQuadObj too, so that set_objective can always clear what this sets.
    auto set = optional_entry(*api_, &CoptApi::COPT_SetQuadObj, "COPT_SetQuadObj");
    if (!set) return std::unexpected(std::move(set.error()));
    if (auto del = optional_entry(*api_, &CoptApi::COPT_DelQuadObj, "COPT_DelQuadObj"); !del)
        return std::unexpected(std::move(del.error()));
    // A failed call may have left part of the terms in place: set_objective then still clears them.
    if (n > 0) quadratic_objective_ = true;
    if (auto done = copt_call(*api_, "COPT_SetQuadObj", *set, prob_.get(), *count, rows.data(), cols.data(),
                              coeffs.data());
        !done)
        return std::unexpected(std::move(done.error()));
    quadratic_objective_ = n > 0;
    invalidate_solution();
    return {};
}

Status CoptOptimizer::clear_quadratic_objective() {
    if (!quadratic_objective_) return {};
    if (auto done = call_optional("COPT_DelQuadObj", &CoptApi::COPT_DelQuadObj); !done) return done;
    quadratic_objective_ = false;
    return {};
}

}  // namespace nax::copt

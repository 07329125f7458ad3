// What the solve's callback can do in one call: read the information of its
// context, hand the search a solution, add a lazy constraint, stop the solve.
// CoptOptimizer::callback_context makes one for each call of the callback; it
// is valid only during that call, since `cbdata` is COPT's for that call.
//
// How it differs from the C API:
//  - inputs are checked as the model's own methods check them, before COPT is
//    called (ids first, IndexError-kind; then lengths; then values);
//  - an array of one value per column is read whole and the ids asked for are
//    picked from it;
//  - a solution is given by ids and values; the columns left out reach COPT as
//    kUnsetSolutionValue;
//  - a lazy constraint is a linear function and a set, as add_constraint takes
//    them, turned into COPT's sense and right-hand side.
//
//   nax::copt::CoptCallbackContext call = optimizer.callback_context(prob, cbdata, cbctx);
//   auto best = call.real_info("BestObj");
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "nax/copt/api.hpp"
#include "nax/core/functions.hpp"
#include "nax/core/op_error.hpp"
#include "nax/core/sets.hpp"

namespace nax::copt {

// A column a handed-in solution leaves out: not a number, which no library can
// take for a value of its own.
inline constexpr double kUnsetSolutionValue = std::numeric_limits<double>::quiet_NaN();

class CoptCallbackContext {
public:
    CoptCallbackContext(const CoptApi& api, copt_prob* prob, void* cbdata, int context, std::uint64_t num_variables,
                        std::uint64_t num_constraints)
        : api_(&api), prob_(prob), cbdata_(cbdata), context_(context), num_variables_(num_variables),
          num_constraints_(num_constraints) {}

    // The COPT_CBCONTEXT_ code of the call.
    [[nodiscard]] int context() const { return context_; }
    [[nodiscard]] std::uint64_t num_variables() const { return num_variables_; }

    // OutOfRange "variable index 5 is out of range (the model has 3 variables)"
    // for the first id past the end, as the model's own check.
    [[nodiscard]] OpStatus check_variable_ids(std::span<const std::uint64_t> ids) const;

    // COPT_GetCallbackInfo of a double ("BestObj", "BestBnd", "MipCandObj", ...).
    [[nodiscard]] Result<double> real_info(const char* name) const;
    // COPT_GetCallbackInfo of an int ("HasIncumbent").
    [[nodiscard]] Result<int> int_info(const char* name) const;
    // COPT_GetCallbackInfo of one double per column ("Incumbent", "MipCandidate",
    // "RelaxSolution"): the values at `ids`, in their order, or all of them.
    [[nodiscard]] OpResult<std::vector<double>> column_info(const char* name,
                                                            const std::optional<std::vector<std::uint64_t>>& ids) const;
    // COPT_AddCallbackSolution: the objective COPT reports, or nothing when it
    // reports infinity (1e30 or more in size: the solution is not feasible).
    [[nodiscard]] OpResult<std::optional<double>> add_solution(std::span<const std::uint64_t> ids,
                                                               std::span<const double> values) const;
    // COPT_AddCallbackLazyConstr with sense 'L', 'G' or 'E' for AtMost, AtLeast
    // or Equal; checked as add_constraint checks a row (as the row it would be).
    [[nodiscard]] OpStatus add_lazy_constraint(const LinearFunction& function, const ScalarSetType& set) const;
    // COPT_Interrupt on the problem being solved.
    [[nodiscard]] Status interrupt() const;

private:
    const CoptApi* api_;
    copt_prob* prob_;
    void* cbdata_;
    int context_;
    std::uint64_t num_variables_;
    std::uint64_t num_constraints_;
};

}  // namespace nax::copt

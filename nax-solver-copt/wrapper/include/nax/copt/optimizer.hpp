// The COPT adapter: one object owns one native COPT problem in a shared
// environment and implements ModelLike and Optimizer on it.
//
// How it differs from the C API:
//  - every input is checked before COPT is called; a failed call changes
//    nothing on this side (counters, cached solution);
//  - bounds are clamped into [-1e30, 1e30]; NaN never reaches COPT;
//  - a batch of variables or constraints is one COPT call;
//  - the objective is always replaced whole;
//  - the last solve's status, column values and objective value are cached.
//
//   auto opt = nax::copt::CoptOptimizer::New(env);
//   auto ids = opt->add_variables(2, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
//   auto code = opt->optimize();
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "nax/copt/api.hpp"
#include "nax/copt/env.hpp"
#include "nax/solver_api/optimizer.hpp"

namespace nax::copt {

// Unknown statuses give kTerminationOther; limits with a solution at hand give kTerminationLimit.
inline constexpr std::uint32_t kTerminationOther = 0;
inline constexpr std::uint32_t kTerminationOptimal = 1;
inline constexpr std::uint32_t kTerminationInfeasible = 2;
inline constexpr std::uint32_t kTerminationUnbounded = 3;
inline constexpr std::uint32_t kTerminationLimit = 4;

[[nodiscard]] std::uint32_t termination_code(int copt_status, bool has_solution);

// Checks one type character and gives COPT's column type for it.
[[nodiscard]] Result<char> map_variable_type(char32_t vtype);

// `n` values from an optional bounds argument; refuses a wrong length and NaN.
[[nodiscard]] Result<std::vector<double>> expand_bounds(std::optional<BoundsType> bounds, std::uint64_t n,
                                                        const char* label, double default_value);

class CoptOptimizer : public ModelLike<CoptOptimizer> {
public:
    // COPT_CreateProb under the environment's lock; on failure `env` is released.
    [[nodiscard]] static Result<CoptOptimizer> New(SharedCoptEnv env);

    CoptOptimizer(CoptOptimizer&& other) noexcept;
    CoptOptimizer& operator=(CoptOptimizer&&) = delete;
    CoptOptimizer(const CoptOptimizer&) = delete;
    CoptOptimizer& operator=(const CoptOptimizer&) = delete;
    ~CoptOptimizer();  // COPT_DeleteProb, then the environment handle, then the table handle

    // COPT_AddCols, once per batch.
    [[nodiscard]] Result<std::vector<VarId>> add_variables(std::uint64_t n, std::optional<NameType> names,
                                                           std::optional<VarTypeList> vtypes,
                                                           std::optional<BoundsType> lbs,
                                                           std::optional<BoundsType> ubs);
    // COPT_AddRows, once per batch.
    [[nodiscard]] Result<std::vector<ConstrId>> add_constraints(std::vector<ScalarFunctionType> functions,
                                                                std::vector<ScalarSetType> sets,
                                                                std::optional<NameList> names);
    // The same for a flat batch of linear functions, without one allocation per function.
    [[nodiscard]] Result<std::vector<ConstrId>> add_linear_constraints(LinearFunctionBatch functions,
                                                                std::vector<ScalarSetType> sets,
                                                                std::optional<NameList> names);
    // COPT_SetColObj (dense, every column), COPT_SetObjConst, COPT_SetObjSense.
    [[nodiscard]] Status set_objective(ScalarFunctionType function, ObjectiveSense sense);
    // COPT_SetIntParam or COPT_SetDblParam, on the problem.
    [[nodiscard]] Status set_optimizer_attr(OptimizerAttr attr, AttrValue value);
    // COPT_Update.
    [[nodiscard]] Status update();
    // COPT_Solve, then the attributes and (with a solution) the column values.
    [[nodiscard]] Result<std::uint32_t> optimize();

    // Inline: this is the hottest per-call path from Python.
    [[nodiscard]] std::optional<double> get_var_value(std::uint64_t index) const {
        if (!solution_ || index >= solution_->size()) return std::nullopt;
        return (*solution_)[index];
    }
    [[nodiscard]] std::optional<double> get_objective_value() const { return objective_value_; }

    void invalidate_solution();

    [[nodiscard]] std::uint64_t num_variables() const { return num_variables_; }
    [[nodiscard]] std::uint64_t num_constraints() const { return num_constraints_; }
    [[nodiscard]] std::optional<std::uint32_t> status() const { return status_; }

private:
    template <class Functions>
    Result<std::vector<ConstrId>> add_rows(Functions functions, const std::vector<ScalarSetType>& sets,
                                           std::optional<NameList> names);

    CoptOptimizer(std::shared_ptr<const CoptApi> api, SharedCoptEnv env, copt_prob* prob)
        : api_(std::move(api)), env_(std::move(env)), prob_(prob) {}

    // Declaration order is not release order: the destructor releases explicitly.
    std::shared_ptr<const CoptApi> api_;
    SharedCoptEnv env_;
    copt_prob* prob_ = nullptr;
    std::uint64_t num_variables_ = 0;
    std::uint64_t num_constraints_ = 0;
    std::optional<ScalarFunctionType> objective_;
    std::optional<ObjectiveSense> objective_sense_;
    std::optional<std::uint32_t> status_;
    std::optional<std::vector<double>> solution_;
    std::optional<double> objective_value_;
};

static_assert(Optimizer<CoptOptimizer>);

}  // namespace nax::copt

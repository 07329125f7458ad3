#include "solve.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "extreme_values.hpp"
#include "lazy_constraints.hpp"
#include "model_changes.hpp"
#include "quadratic_objective.hpp"
#include "solve_control.hpp"

namespace copt_highs {
namespace {

void copy_out(const std::vector<double>& from, double* to, int count) {
    if (to != nullptr) std::copy_n(from.begin(), count, to);
}

bool is_empty_model(const copt_prob_s& prob) {
    return prob.highs.getModelStatus() == HighsModelStatus::kModelEmpty;
}

// Without columns every row's activity is 0.
bool some_row_excludes_zero(const copt_prob_s& prob) {
    const HighsLp& lp = prob.highs.getLp();
    for (int i = 0; i < prob.num_rows; ++i)
        if (lp.row_lower_[static_cast<std::size_t>(i)] > 0.0 || lp.row_upper_[static_cast<std::size_t>(i)] < 0.0)
            return true;
    return false;
}

Failure no_solution() {
    return Failure{RetCode::not_available, "no solution is available (HasSol is 0)"};
}

// The next solve starts from the basis of the last one only when that one
// ended optimal: from the basis of an unbounded or infeasible end, HiGHS's
// simplex (which then skips presolve) can stop at an optimum that is not there.
// So it can from any basis when the model's values are too far apart, or
// beyond HiGHS's defaults (where it also fails without a status): such a model
// always starts afresh, as if built anew (extreme_values.hpp). With such
// values, HiGHS's MIP search also reads LP solutions and cut rows that are not
// there (a crash) in its RENS heuristic and when it spreads the search over
// more workers, so both are off for such a model. Presolve does not merge
// duplicate columns when an integer column has a far bound (their postsolve
// would run past any time limit).
void choose_start(copt_prob_s& prob) {
    const HighsLp& lp = prob.highs.getLp();
    const LargestValues largest = prob.largest.of(lp);
    const bool extreme =
        beyond_highs_defaults(largest) || too_far_apart_for_a_warm_start(largest, prob.highs.getOptions());
    if (extreme || !prob.last_solve_optimal) prob.highs.clearSolver();
    prob.highs.setOptionValue("mip_heuristic_run_rens", !extreme);
    prob.highs.setOptionValue("parallel", extreme ? "off" : "choose");
    const HighsInt no_merged_columns = HighsInt{1} << kPresolveRuleParallelRowsAndCols;
    prob.highs.setOptionValue("presolve_rule_off", integer_column_with_a_far_bound(lp) ? no_merged_columns : 0);
}

// Ends the solve's interrupt window on every path, after its log is flushed.
struct SolveWindow {
    explicit SolveWindow(copt_prob_s& prob) : prob(prob) { begin_solve(prob); }
    SolveWindow(const SolveWindow&) = delete;
    SolveWindow& operator=(const SolveWindow&) = delete;
    ~SolveWindow() { end_solve(prob); }
    copt_prob_s& prob;
};

}  // namespace

// HiGHS keeps one worker pool per calling thread, sized by the first solve on
// that thread, and refuses a later solve that asks for another number of
// threads. The pool is rebuilt when that number changes; resetting touches the
// calling thread's pool only, and this runs between solves on that thread, so
// no task of the pool is running.
void fit_worker_pool(const copt_prob_s& prob) {
    thread_local int pool_threads = -1;  // the "threads" option the pool was built for; -1: no pool yet
    const int wanted = prob.highs.getOptions().threads;
    if (pool_threads != -1 && pool_threads != wanted) Highs::resetThreadScheduler(true);
    pool_threads = wanted;
}

Outcome<void> solve(copt_prob_s& prob) {
    const SolveWindow window(prob);
    // HiGHS would refuse a MIQP and report an indefinite QP optimal.
    if (auto solvable = check_quadratic_solvable(prob); !solvable) return solvable;
    choose_start(prob);
    if (auto handed = hand_over_mip_start(prob); !handed) return handed;
    // HiGHS stays silent outside solves, so that building a model prints nothing.
    fit_worker_pool(prob);
    prob.highs.setOptionValue("output_flag", prob.logging == 1);
    prob.highs.setOptionValue("log_to_console", prob.log_to_console == 1);
    const auto start = std::chrono::steady_clock::now();
    const HighsStatus status = run_search(prob);
    prob.last_solve_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    prob.highs.setOptionValue("output_flag", false);
    std::fflush(stdout);
    flush_log(prob);
    const HighsModelStatus model_status = last_model_status(prob);
    // The basis of a run with lazy rows is not one of the user's model.
    prob.last_solve_optimal = model_status == HighsModelStatus::kOptimal && kept_result(prob) == nullptr;
    prob.empty_model_infeasible = model_status == HighsModelStatus::kModelEmpty && some_row_excludes_zero(prob);
    if (model_status == HighsModelStatus::kMemoryLimit)
        return refuse(RetCode::out_of_memory, "HiGHS ran out of memory while solving");
    // An error that left no conclusion is a failed solve, not a status to report.
    if (status == HighsStatus::kError &&
        (model_status == HighsModelStatus::kNotset || model_status == HighsModelStatus::kModelError ||
         model_status == HighsModelStatus::kLoadError))
        return refuse(RetCode::solver_failure,
                      "HiGHS could not solve the model: " + prob.highs.modelStatusToString(model_status));
    return {};
}

int solve_status(const copt_prob_s& prob) noexcept {
    switch (last_model_status(prob)) {
        case HighsModelStatus::kModelEmpty: return prob.empty_model_infeasible ? 2 : 1;
        case HighsModelStatus::kOptimal: return 1;
        case HighsModelStatus::kInfeasible: return 2;
        case HighsModelStatus::kUnbounded: return 3;
        case HighsModelStatus::kUnboundedOrInfeasible: return 4;
        case HighsModelStatus::kPresolveError:
        case HighsModelStatus::kSolveError:
        case HighsModelStatus::kPostsolveError: return 5;
        case HighsModelStatus::kSolutionLimit: return 6;
        case HighsModelStatus::kIterationLimit: return 7;
        case HighsModelStatus::kTimeLimit: return 8;
        case HighsModelStatus::kUnknown: return 9;
        case HighsModelStatus::kInterrupt:
        case HighsModelStatus::kHighsInterrupt: return 10;
        case HighsModelStatus::kMemoryLimit: return 11;
        case HighsModelStatus::kObjectiveBound:
        case HighsModelStatus::kObjectiveTarget: return 12;
        case HighsModelStatus::kNotset:
        case HighsModelStatus::kLoadError:
        case HighsModelStatus::kModelError: return 0;
    }
    return 0;
}

bool has_solution(const copt_prob_s& prob) noexcept {
    if (is_empty_model(prob)) return !prob.empty_model_infeasible;
    if (const KeptResult* kept = kept_result(prob); kept != nullptr) return kept->has_solution;
    // HiGHS may keep a feasible point of an unbounded model, but it is no
    // solution: there is no optimum for it to stand for.
    const HighsModelStatus status = prob.highs.getModelStatus();
    if (status == HighsModelStatus::kUnbounded || status == HighsModelStatus::kUnboundedOrInfeasible) return false;
    const HighsInfo& info = prob.highs.getInfo();
    return info.valid && info.primal_solution_status == kSolutionStatusFeasible &&
           prob.highs.getSolution().value_valid;
}

double solution_objective(const copt_prob_s& prob) noexcept {
    if (is_empty_model(prob)) return prob.highs.getLp().offset_;
    if (const KeptResult* kept = kept_result(prob); kept != nullptr) return kept->objective;
    return prob.highs.getInfo().objective_function_value;
}

Outcome<void> get_solution(const copt_prob_s& prob, double* values) {
    return get_lp_solution(prob, values, nullptr, nullptr, nullptr);
}

Outcome<void> get_lp_solution(const copt_prob_s& prob, double* values, double* slack, double* row_dual,
                              double* reduced_cost) {
    if (values == nullptr && prob.num_cols > 0) return refuse(RetCode::null_argument, "the value array is null");
    if (!has_solution(prob)) return std::unexpected(no_solution());
    if (is_empty_model(prob)) {
        // No columns, and every row's activity and dual is 0.
        if (slack != nullptr) std::fill_n(slack, prob.num_rows, 0.0);
        if (row_dual != nullptr) std::fill_n(row_dual, prob.num_rows, 0.0);
        return {};
    }
    if (const KeptResult* kept = kept_result(prob); kept != nullptr) {
        if (row_dual != nullptr || reduced_cost != nullptr)
            return refuse(RetCode::not_available, "dual values are not available for a model with integer columns");
        copy_out(kept->col_value, values, prob.num_cols);
        copy_out(kept->row_value, slack, prob.num_rows);
        return {};
    }
    const HighsSolution& solution = prob.highs.getSolution();
    if ((row_dual != nullptr || reduced_cost != nullptr) && !solution.dual_valid)
        return refuse(RetCode::not_available, prob.num_integer_cols > 0
                                                  ? "dual values are not available for a model with integer columns"
                                                  : "dual values are not available for this solve");
    copy_out(solution.col_value, values, prob.num_cols);
    copy_out(solution.row_value, slack, prob.num_rows);
    copy_out(solution.row_dual, row_dual, prob.num_rows);
    copy_out(solution.col_dual, reduced_cost, prob.num_cols);
    return {};
}

}  // namespace copt_highs

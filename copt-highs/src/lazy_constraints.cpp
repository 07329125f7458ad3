#include "lazy_constraints.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "callbacks.hpp"
#include "lp_data/HighsLpUtils.h"
#include "solve_control.hpp"

namespace copt_highs {
namespace {

// Makes the search visible to HiGHS's events for the solve, and nothing else afterwards.
struct ActiveSearch {
    ActiveSearch(copt_prob_s& prob, MipSearch& search) : prob(prob) {
        prob.search = &search;
        start_mip_events(prob);
    }
    ActiveSearch(const ActiveSearch&) = delete;
    ActiveSearch& operator=(const ActiveSearch&) = delete;
    ~ActiveSearch() {
        stop_mip_events(prob);
        prob.search = nullptr;
    }
    copt_prob_s& prob;
};

bool better(const MipSearch& search, double a, double b) { return search.maximize ? a > b : a < b; }

bool highs_has_solution(const Highs& highs) {
    const HighsInfo& info = highs.getInfo();
    return info.valid && info.primal_solution_status == kSolutionStatusFeasible && highs.getSolution().value_valid;
}

// The lazy rows not yet in HiGHS join it, after the user's rows and the earlier lazy ones.
bool add_waiting_rows(MipSearch& search) {
    const LazyRows& lazy = search.lazy;
    const int first = search.rows_in_highs;
    const int count = lazy.count() - first;
    if (count == 0) return true;
    const int base = lazy.starts[static_cast<std::size_t>(first)];
    std::vector<HighsInt> starts;
    starts.reserve(static_cast<std::size_t>(count));
    for (int r = first; r < lazy.count(); ++r) starts.push_back(lazy.starts[static_cast<std::size_t>(r)] - base);
    const auto nonzeros = static_cast<HighsInt>(lazy.indices.size()) - base;
    search.prob.largest.forget();  // the next solve scans the model without these rows
    if (search.prob.highs.addRows(count, lazy.lower.data() + first, lazy.upper.data() + first, nonzeros,
                                  starts.data(), lazy.indices.data() + base, lazy.values.data() + base) ==
        HighsStatus::kError)
        return false;
    search.rows_in_highs = lazy.count();
    return true;
}

// The next run starts from the best accepted solution.
void start_from_incumbent(MipSearch& search) {
    if (!search.has_incumbent) return;
    HighsSolution start;
    start.col_value = search.incumbent;
    start.value_valid = true;
    search.prob.highs.setSolution(start);
}

double gap_of(double objective, double bound) {
    if (objective == bound) return 0.0;
    if (objective == 0.0) return kHighsInf;
    return std::fabs(objective - bound) / std::fabs(objective);
}

// Takes what the solve found from HiGHS (or the best accepted solution, when
// HiGHS's incumbent is a rejected candidate), then removes the lazy rows.
void keep_result(MipSearch& search, HighsModelStatus status, std::int64_t nodes, std::int64_t iterations,
                 bool from_incumbent) {
    copt_prob_s& prob = search.prob;
    Highs& highs = prob.highs;
    KeptResult& kept = prob.kept;
    const HighsInfo& info = highs.getInfo();
    kept.active = true;
    kept.status = status;
    kept.node_count = nodes;
    kept.simplex_iterations = iterations;
    kept.dual_bound = info.valid ? info.mip_dual_bound : (search.maximize ? kHighsInf : -kHighsInf);
    if (from_incumbent) {
        kept.has_solution = search.has_incumbent;
        kept.objective = search.incumbent_objective;
        kept.col_value = search.incumbent;
        // HiGHS may have pruned with a rejected candidate: the bound is no better than it.
        if (search.rejected && better(search, kept.dual_bound, search.best_rejected_objective))
            kept.dual_bound = search.best_rejected_objective;
    } else {
        kept.has_solution = highs_has_solution(highs);
        kept.objective = info.objective_function_value;
        if (kept.has_solution) kept.col_value = highs.getSolution().col_value;
    }
    kept.gap = kept.has_solution ? gap_of(kept.objective, kept.dual_bound) : kHighsInf;
    if (search.rows_in_highs > 0) highs.deleteRows(prob.num_rows, prob.num_rows + search.rows_in_highs - 1);
    if (kept.has_solution && calculateRowValuesQuad(highs.getLp(), kept.col_value, kept.row_value) != HighsStatus::kOk)
        kept.has_solution = false;
    // HiGHS invalidates a solution it holds on every change to the model; the
    // kept result lives as long as this one does (a point within the column
    // bounds when the solve found none).
    std::vector<double> marker = kept.has_solution ? kept.col_value : std::vector<double>();
    if (!kept.has_solution) {
        const HighsLp& lp = highs.getLp();
        for (HighsInt j = 0; j < lp.num_col_; ++j)
            marker.push_back(std::clamp(0.0, lp.col_lower_[static_cast<std::size_t>(j)],
                                        std::max(lp.col_lower_[static_cast<std::size_t>(j)],
                                                 lp.col_upper_[static_cast<std::size_t>(j)])));
    }
    HighsSolution held;
    held.col_value = std::move(marker);
    held.value_valid = true;
    highs.setSolution(held);
}

}  // namespace

HighsStatus run_search(copt_prob_s& prob) {
    prob.pool.clear();
    prob.kept = KeptResult{};
    if (prob.num_integer_cols == 0) {
        const HighsStatus status = prob.highs.run();
        if (highs_has_solution(prob.highs))
            prob.pool.offer(prob.highs.getInfo().objective_function_value, prob.highs.getSolution().col_value,
                            prob.highs.getLp().sense_ == ObjSense::kMaximize, 0.0);
        return status;
    }

    MipSearch search(prob);
    const ActiveSearch active(prob, search);
    const double time_limit = prob.highs.getOptions().time_limit;
    const auto start = std::chrono::steady_clock::now();
    std::int64_t nodes = 0;
    std::int64_t iterations = 0;
    bool out_of_time = false;
    HighsStatus status;
    for (;;) {
        status = prob.highs.run();
        if (const HighsInfo& info = prob.highs.getInfo(); info.valid) {
            nodes += info.mip_node_count;
            iterations += info.simplex_iteration_count;
        }
        if (!search.rejected && judge_final_solution(search)) break;
        if (stop_requested(prob) || status == HighsStatus::kError) break;
        // Restarted only from the stop the rejection asked for, or an optimum found before it.
        const HighsModelStatus ended = prob.highs.getModelStatus();
        if (ended != HighsModelStatus::kInterrupt && ended != HighsModelStatus::kOptimal) break;
        if (std::isfinite(time_limit)) {
            const double remaining =
                time_limit - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (remaining <= 0.0) {
                out_of_time = true;
                break;
            }
            // HiGHS's run clock adds up over its runs.
            prob.highs.setOptionValue("time_limit", prob.highs.getRunTime() + remaining);
        }
        if (!add_waiting_rows(search)) break;
        search.rejected = false;
        start_from_incumbent(search);
    }
    if (std::isfinite(time_limit)) prob.highs.setOptionValue("time_limit", time_limit);

    HighsModelStatus status_kept = prob.highs.getModelStatus();
    if (out_of_time) status_kept = HighsModelStatus::kTimeLimit;
    if (search.rejected && stop_requested(prob)) status_kept = HighsModelStatus::kInterrupt;
    judge_handed_solutions(search);
    // The best accepted solution is reported when HiGHS's own is a rejected
    // candidate, or worse than a solution handed in that HiGHS never took.
    const bool highs_has = highs_has_solution(prob.highs);
    const double highs_objective = prob.highs.getInfo().objective_function_value;
    const double margin = (search.maximize ? 1 : -1) * 1e-9 * std::max(1.0, std::fabs(highs_objective));
    const bool incumbent_better = search.any_handed && search.has_incumbent &&
                                  (!highs_has || better(search, search.incumbent_objective, highs_objective + margin));
    const bool from_incumbent = search.rejected || incumbent_better;
    if (search.rows_in_highs > 0 || from_incumbent)
        keep_result(search, status_kept, nodes, iterations, from_incumbent);
    // The solution the solve reports is in the pool too (presolve may solve a MIP alone).
    if (const KeptResult* kept = kept_result(prob); kept != nullptr) {
        if (kept->has_solution) prob.pool.offer(kept->objective, kept->col_value, search.maximize, search.tolerance);
    } else if (highs_has) {
        prob.pool.offer(highs_objective, prob.highs.getSolution().col_value, search.maximize, search.tolerance);
    }
    return status;
}

const KeptResult* kept_result(const copt_prob_s& prob) noexcept {
    return prob.kept.active && prob.highs.getSolution().value_valid ? &prob.kept : nullptr;
}

HighsModelStatus last_model_status(const copt_prob_s& prob) noexcept {
    const KeptResult* kept = kept_result(prob);
    return kept != nullptr ? kept->status : prob.highs.getModelStatus();
}

}  // namespace copt_highs

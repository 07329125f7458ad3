// The solve's callback (COPT_SetCallback) on HiGHS's MIP events, and what the
// callback can do while it runs (COPT_GetCallbackInfo, COPT_AddCallbackSolution,
// COPT_AddCallbackLazyConstr).
//
// Contexts and the HiGHS events behind them:
//  - mip_solution: HiGHS's MIP solution event, for every feasible candidate
//    (improving or not, the MIP start included) before HiGHS stores it, and the
//    runtime's own event for a solution handed in (HiGHS checks those alone);
//  - incumbent: raised by the runtime when it accepts a solution better than
//    every one accepted before: with a mip_solution callback from the
//    candidates it accepts (HiGHS's improving-solution event also fires for
//    candidates the callback rejects), else from HiGHS's improving-solution
//    event; for a handed-in solution (HiGHS raises no event for it) always;
//  - mip_node: HiGHS's MIP interrupt check, which is periodic rather than per
//    node (with several MIP workers HiGHS skips some), and at most every
//    kNodeCallInterval, so that an idle callback is not called thousands of
//    times a second;
//  - mip_relaxation: refused, since HiGHS hands out no node relaxations.
//
// HiGHS forbids stopping from inside its solution events, so a callback that
// returns nonzero or calls COPT_Interrupt stops the solve at the next interrupt
// check, and is not called again; a mip_solution call that stops it rejects its
// candidate (the judgement was cut short), so the solve reports "interrupted"
// with the best accepted solution. No runtime mutex is held while the callback runs.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <vector>

#include "Highs.h"
#include "copt_abi/entry_points.h"
#include "problem.hpp"
#include "return_codes.hpp"

namespace copt_highs {

inline constexpr std::chrono::milliseconds kNodeCallInterval{10};

// Lazy constraints the callback added, as HiGHS rows (lower, upper, entries).
struct LazyRows {
    std::vector<int> starts;
    std::vector<int> indices;
    std::vector<double> values;
    std::vector<double> lower;
    std::vector<double> upper;
    [[nodiscard]] int count() const noexcept { return static_cast<int>(lower.size()); }
    // Where the entries of `row` end.
    [[nodiscard]] int end(int row) const noexcept {
        return row + 1 < count() ? starts[static_cast<std::size_t>(row) + 1] : static_cast<int>(indices.size());
    }
};

struct HandedSolution {
    std::vector<double> values;
    double objective;
};

// The state of one COPT_Solve's MIP search, on the solving thread's stack.
struct MipSearch {
    explicit MipSearch(copt_prob_s& prob);
    copt_prob_s& prob;
    // The callback as the solve began: COPT_SetCallback inside it serves the next solve.
    COPT_CallbackFn* callback;
    int contexts;
    void* userdata;
    bool maximize;
    double tolerance;  // HiGHS's mip_feasibility_tolerance
    // The callback is called while this holds (until it stops the solve).
    bool calling;
    // The best solution accepted so far (the incumbent the callback sees).
    bool has_incumbent = false;
    double incumbent_objective = 0.0;
    std::vector<double> incumbent;
    // HiGHS's best bound at its last event.
    double dual_bound;
    // Rows added by the callback; the first `rows_in_highs` are in the HiGHS
    // model (after the user's rows), the others wait for the next run.
    LazyRows lazy;
    int rows_in_highs = 0;
    // A candidate was rejected in this run: the run stops at the next
    // interrupt check and starts again with the new rows. Read by interrupt
    // checks on the MIP's worker threads too.
    std::atomic<bool> rejected{false};
    double best_rejected_objective = 0.0;
    // Solutions handed in by the callback, in order, until HiGHS asks for
    // one (it takes one at a time).
    std::deque<HandedSolution> handed;
    bool any_handed = false;
    std::chrono::steady_clock::time_point next_node_call{};
};

// The data behind the callback's `cbdata` for one call.
struct CallbackCall {
    MipSearch& search;
    int context;
    const HighsCallbackOutput* out;
    const double* candidate = nullptr;  // mip_solution only
    double candidate_objective = 0.0;
    bool violated = false;  // a lazy constraint added in this call cuts the candidate off
};

// COPT_SetCallback: null `callback` removes it (contexts ignored).
[[nodiscard]] Outcome<void> set_callback(copt_prob_s& prob, COPT_CallbackFn* callback, int contexts,
                                         void* userdata);

// HiGHS's MIP events of a solve with a search, from the problem's HiGHS callback.
void on_mip_event(MipSearch& search, int type, const HighsCallbackOutput* out, HighsCallbackInput* in);

// After a run with a mip_solution callback: HiGHS's solution, unless it is
// the incumbent already, is judged as a candidate (a guard: every solution
// HiGHS keeps passes its solution event). False when rejected.
[[nodiscard]] bool judge_final_solution(MipSearch& search);

// After the last run: the solutions handed in that HiGHS never asked for are
// judged as candidates, for the pool and the incumbent.
void judge_handed_solutions(MipSearch& search);

// The HiGHS events a search needs, started and stopped around its runs.
void start_mip_events(copt_prob_s& prob);
void stop_mip_events(copt_prob_s& prob);

// The entry points on `cbdata`: refused unless it is the data of a call in progress.
[[nodiscard]] int get_callback_info(void* cbdata, const char* name, void* value) noexcept;
[[nodiscard]] int add_callback_solution(void* cbdata, const double* solution, double* objective) noexcept;
[[nodiscard]] int add_callback_lazy_constraint(void* cbdata, int count, const int* indices, const double* values,
                                               char sense, double rhs) noexcept;

// True when `values` meet every bound, row and integrality of the HiGHS model
// within HiGHS's MIP feasibility tolerance (as HiGHS checks a solution); the
// objective with its constant into *objective.
[[nodiscard]] bool is_feasible(const Highs& highs, const std::vector<double>& values, double* objective);

}  // namespace copt_highs

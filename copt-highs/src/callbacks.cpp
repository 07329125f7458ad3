/*
 * Runs the user's callback on HiGHS's MIP events and answers the calls it makes back. on_mip_event
 * routes each event with the solve's MipSearch: candidates go through judge, which rejects them or
 * passes them to accept for the pool and the incumbent, interrupt checks raise mip_node calls, and
 * solution queries take from the queue of handed-in solutions. User calls go through invoke, which
 * registers the CallbackCall for just that time, and the entry points on `cbdata` refuse data that
 * is not registered. start_mip_events has to precede the run; the two judge_ functions deal with
 * what is left afterwards.
 */
#include "callbacks.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "lp_data/HighsLpUtils.h"
#include "model_building.hpp"
#include "solve_control.hpp"
#include "sparse_block.hpp"
#include "text.hpp"
#include "util/HighsCDouble.h"
#include "util/HighsUtils.h"

namespace copt_highs {
namespace {

// Two masks let set_callback tell an unknown bit from a known context that cannot be served, with
// a different error for each.
constexpr int kServedContexts = COPT_CBCONTEXT_MIPSOL | COPT_CBCONTEXT_MIPNODE | COPT_CBCONTEXT_INCUMBENT;
constexpr int kAllContexts = kServedContexts | COPT_CBCONTEXT_MIPRELAX;

// Expects a single context, not a combination: whatever is not one of the first three is named as
// the incumbent context.
const char* context_name(int context) {
    switch (context) {
        case COPT_CBCONTEXT_MIPRELAX: return "mip_relaxation (COPT_CBCONTEXT_MIPRELAX)";
        case COPT_CBCONTEXT_MIPSOL: return "mip_solution (COPT_CBCONTEXT_MIPSOL)";
        case COPT_CBCONTEXT_MIPNODE: return "mip_node (COPT_CBCONTEXT_MIPNODE)";
        default: return "incumbent (COPT_CBCONTEXT_INCUMBENT)";
    }
}

// The calls in progress: `cbdata` is accepted only while its call runs, and
// no call ends while another thread uses its data.
class LiveCalls {
public:
    void add(CallbackCall* call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
    }
    void remove(CallbackCall* call) noexcept {
        std::lock_guard lock(mutex_);
        std::erase(calls_, call);
    }
    // Runs `body` with the mutex held, so remove, and with it the end of invoke, waits until the
    // body is done. That keeps the CallbackCall, which lives on the solving side's stack, from
    // vanishing while another thread uses it. The mutex is not recursive: `body` must not call
    // add, remove or with_live.
    template <class Body>
    int with_live(void* cbdata, Body&& body) noexcept {
        std::lock_guard lock(mutex_);
        // The pointer is only compared with the registered ones, and dereferenced once found, so a
        // stale `cbdata` is refused without being read.
        const auto found = std::ranges::find(calls_, static_cast<CallbackCall*>(cbdata));
        if (cbdata == nullptr) return fail(RetCode::null_argument, "the callback data is null");
        if (found == calls_.end())
            return fail(RetCode::invalid_argument, "the callback data is not that of a callback call in progress");
        // An exception leaving this noexcept function would end the process, so it becomes a
        // return code here.
        try {
            return body(**found);
        } catch (const std::bad_alloc&) {
            return fail(RetCode::out_of_memory, "out of memory");
        } catch (...) {
            return fail(RetCode::internal_error, "internal error in the HiGHS runtime");
        }
    }

private:
    std::mutex mutex_;
    std::vector<CallbackCall*> calls_;
};

// Never destroyed: a thread may call in while the process exits.
LiveCalls& live_calls() {
    static LiveCalls* const calls = new LiveCalls();
    return *calls;
}

// Strict, so a tie does not replace the incumbent: when minimizing, 5 is better than 7, but 5 is
// not better than 5.
bool better(const MipSearch& search, double a, double b) { return search.maximize ? a > b : a < b; }

// Not once the solve was asked to stop (from the callback, or by COPT_Interrupt
// from anywhere): it stops as fast as without a callback.
bool wants(const MipSearch& search, int context) {
    // `calling` starts out false when there is no callback. The callers of invoke test wants
    // first, which is what keeps invoke from calling a null pointer.
    return search.calling && (search.contexts & context) != 0 && !stop_requested(search.prob);
}

// Calls the user's callback; a nonzero return or COPT_Interrupt inside it stops the solve.
void invoke(MipSearch& search, CallbackCall& call) {
    copt_prob_s& prob = search.prob;
    // The call is live only between add and remove. It must be removed before returning, since the
    // object belongs to the caller's stack frame.
    live_calls().add(&call);
    const int returned = search.callback(&prob, &call, call.context, search.userdata);
    live_calls().remove(&call);
    if (returned != 0) request_interrupt(prob);
    // Read after request_interrupt, so that a nonzero return and COPT_Interrupt from inside the
    // callback both end further calls.
    if (stop_requested(prob)) search.calling = false;
}

// The sum is kept in HiGHS's extended precision, so that cancellation between large terms does not
// decide the outcome. The tolerance is absolute: with an upper bound of 1 and a tolerance of 1e-6,
// an activity of 1.0000005 passes and 1.00001 is violated.
bool row_violated(const LazyRows& rows, int row, const double* values, double tolerance) {
    HighsCDouble activity = 0.0;
    const auto r = static_cast<std::size_t>(row);
    for (int k = rows.starts[r], end = rows.end(row); k < end; ++k)
        activity += rows.values[static_cast<std::size_t>(k)] * values[rows.indices[static_cast<std::size_t>(k)]];
    const double a = static_cast<double>(activity);
    return a < rows.lower[r] - tolerance || a > rows.upper[r] + tolerance;
}

// A rejected candidate is never accepted, reported or pooled; the run stops
// at the next interrupt check.
void reject(MipSearch& search, double objective) {
    // On the first rejection best_rejected_objective still holds its initial 0.0, so the flag is
    // tested before comparing. Without that test, a first rejection at 12 in a minimization would
    // lose against 0 and not be recorded.
    if (!search.rejected || better(search, objective, search.best_rejected_objective))
        search.best_rejected_objective = objective;
    // Set last, so that a thread that sees the first rejection through the atomic flag also finds
    // its objective written.
    search.rejected = true;
}

void accept(MipSearch& search, const double* values, double objective, const HighsCallbackOutput* out) {
    const std::span<const double> solution(values, static_cast<std::size_t>(search.prob.num_cols));
    // The pool is offered each accepted solution, before the return below drops those that do not
    // improve on the incumbent.
    search.prob.pool.offer(objective, solution, search.maximize, search.tolerance);
    if (search.has_incumbent && !better(search, objective, search.incumbent_objective)) return;
    search.has_incumbent = true;
    search.incumbent_objective = objective;
    // The incumbent is stored in full before the callback runs, so that BestObj and Incumbent read
    // inside it already give the new solution.
    search.incumbent.assign(solution.begin(), solution.end());
    if (!wants(search, COPT_CBCONTEXT_INCUMBENT)) return;
    CallbackCall call{search, COPT_CBCONTEXT_INCUMBENT, out};
    invoke(search, call);
}

// True when every value is within the tolerance of the incumbent's.
bool is_incumbent(const MipSearch& search, const double* values) {
    // Without an incumbent the stored vector is empty and the loop would report a match, so this
    // case has to be decided first.
    if (!search.has_incumbent) return false;
    for (std::size_t j = 0; j < search.incumbent.size(); ++j)
        if (std::fabs(search.incumbent[j] - values[j]) > search.tolerance) return false;
    return true;
}

// A candidate of HiGHS, or a solution handed in: cut off by a waiting lazy
// row, or put to the callback; accepted unless a lazy constraint added for it
// cuts it off. True when accepted.
bool judge(MipSearch& search, const double* values, double objective, const HighsCallbackOutput* out) {
    // Rows below rows_in_highs are already part of the HiGHS model; only the waiting ones need a
    // test here. With five lazy rows of which three are in the model, rows 3 and 4 are checked.
    for (int row = search.rows_in_highs; row < search.lazy.count(); ++row)
        if (row_violated(search.lazy, row, values, search.tolerance)) {
            reject(search, objective);
            return false;
        }
    // The start of a run after a restart is the solution accepted before.
    if (!is_incumbent(search, values) && (search.contexts & COPT_CBCONTEXT_MIPSOL) != 0) {
        // Once the solve is stopping, no candidate can be put to the callback.
        if (!wants(search, COPT_CBCONTEXT_MIPSOL)) {
            reject(search, objective);
            return false;
        }
        // The call only borrows `values`, and does not outlive this block.
        CallbackCall call{search, COPT_CBCONTEXT_MIPSOL, out, values, objective};
        invoke(search, call);
        // A call that stopped the solve was cut short: the lazy constraints it
        // would have added may cut the candidate off.
        if (call.violated || !search.calling) {
            reject(search, objective);
            return false;
        }
    }
    // Also reached without asking the callback: for the incumbent itself, and for handed-in
    // solutions when the callback does not listen to mip_solution.
    accept(search, values, objective, out);
    return true;
}

void on_candidate(MipSearch& search, const HighsCallbackOutput* out) {
    // The functions below read num_cols values through a bare pointer, so a solution of another
    // length is ignored.
    if (out == nullptr || out->mip_solution.size() != static_cast<std::size_t>(search.prob.num_cols)) return;
    // The verdict is not passed back to HiGHS. A rejection is remembered in `search.rejected`, and
    // acts at the next interrupt check.
    judge(search, out->mip_solution.data(), out->objective_function_value, out);
}

// Without a mip_solution callback no candidate can be rejected: each
// improving solution of HiGHS is accepted as it comes.
void on_improving(MipSearch& search, const HighsCallbackOutput* out) {
    if (out == nullptr || out->mip_solution.size() != static_cast<std::size_t>(search.prob.num_cols)) return;
    accept(search, out->mip_solution.data(), out->objective_function_value, out);
}

void on_interrupt_check(MipSearch& search, const HighsCallbackOutput* out) {
    if (!wants(search, COPT_CBCONTEXT_MIPNODE)) return;
    const auto now = std::chrono::steady_clock::now();
    // next_node_call starts at the clock's epoch, so the first interrupt check is not held back.
    if (now < search.next_node_call) return;
    CallbackCall call{search, COPT_CBCONTEXT_MIPNODE, out};
    invoke(search, call);
    // The clock is read again after the call, so the interval runs from the callback's end. One
    // that takes 50 ms is followed by at least 10 ms without a mip_node call; counted from its
    // start, the next check would call it again at once.
    search.next_node_call = std::chrono::steady_clock::now() + kNodeCallInterval;
}

// HiGHS asks for a solution: the first one handed in that the candidate check accepts.
void on_solution_query(MipSearch& search, const HighsCallbackOutput* out, HighsCallbackInput* in) {
    if (in == nullptr) return;
    while (!search.handed.empty()) {
        // Taken off the queue before it is judged, so a rejected solution is not tried again at
        // the next query. With three waiting and the first rejected, the second goes to HiGHS and
        // the third stays for a later query.
        const HandedSolution next = std::move(search.handed.front());
        search.handed.pop_front();
        if (!judge(search, next.values.data(), next.objective, out)) continue;
        in->setSolution(static_cast<HighsInt>(next.values.size()), next.values.data());
        return;
    }
}

// HiGHS's infinities become COPT's infinity value with the same sign; other values pass through
// unchanged.
double to_copt(double value) {
    if (value >= kHighsInf) return NAX_COPT_INFINITY;
    if (value <= -kHighsInf) return -NAX_COPT_INFINITY;
    return value;
}

// The best bound: HiGHS's, but no better than a rejected candidate HiGHS may have pruned with.
double best_bound(const CallbackCall& call) {
    const MipSearch& search = call.search;
    double bound = search.dual_bound;
    if (search.rejected && better(search, bound, search.best_rejected_objective))
        bound = search.best_rejected_objective;
    return to_copt(bound);
}

Failure only_in(std::string_view what, int context) {
    return Failure{RetCode::not_available,
                   std::string(what) + " is available only in the " + context_name(context) + " context"};
}

Failure no_relaxation(std::string_view what) {
    return Failure{RetCode::not_available,
                   std::string(what) + " belongs to the " + context_name(COPT_CBCONTEXT_MIPRELAX) +
                       " context, which the HiGHS runtime cannot serve: HiGHS hands out no node relaxations"};
}

// `to` must have room for one double per column. The test on n matters because an empty vector may
// hand out a null pointer, which memcpy must not be given even for zero bytes.
int copy_columns(const CallbackCall& call, const double* from, void* to) {
    const auto n = static_cast<std::size_t>(call.search.prob.num_cols);
    if (n > 0) std::memcpy(to, from, sizeof(double) * n);
    return 0;
}

// The name decides what `value` must point to: an int for HasIncumbent, an array of num_cols
// doubles for Incumbent and MipCandidate, and a single double for BestObj, BestBnd and MipCandObj.
// The caller's type cannot be checked here.
int info(CallbackCall& call, std::string_view name, void* value) {
    const MipSearch& search = call.search;
    auto* real = static_cast<double*>(value);
    // Without an incumbent this is the worst objective for the sense: plus infinity when
    // minimizing, minus infinity when maximizing. Callers need not ask for HasIncumbent first.
    if (name == "BestObj") {
        *real = search.has_incumbent ? search.incumbent_objective
                                     : (search.maximize ? -NAX_COPT_INFINITY : NAX_COPT_INFINITY);
        return 0;
    }
    if (name == "BestBnd") {
        *real = best_bound(call);
        return 0;
    }
    if (name == "HasIncumbent") {
        *static_cast<int*>(value) = search.has_incumbent ? 1 : 0;
        return 0;
    }
    if (name == "Incumbent") {
        if (!search.has_incumbent)
            return fail(RetCode::not_available, "Incumbent is not available: HasIncumbent is 0");
        return copy_columns(call, search.incumbent.data(), value);
    }
    if (name == "MipCandidate" || name == "MipCandObj") {
        // Outside a mip_solution call `candidate` is null and its objective a mere default, so
        // both names are refused there.
        if (call.context != COPT_CBCONTEXT_MIPSOL) return fail(only_in(name, COPT_CBCONTEXT_MIPSOL));
        if (name == "MipCandObj") {
            *real = call.candidate_objective;
            return 0;
        }
        return copy_columns(call, call.candidate, value);
    }
    // These names are known but cannot be served, hence a different error from that for an unknown
    // name.
    if (name == "RelaxSolution" || name == "RelaxSolObj") return fail(no_relaxation(name));
    return fail(RetCode::unknown_name, "unknown callback information '" + std::string(name) + "'");
}

}  // namespace

// Members are initialized in the order the struct declares them, so `callback` is set before
// `calling` tests it, and `maximize` before dual_bound reads it; keep that order when adding
// fields. The bound starts at its weakest, minus infinity for a minimization, until the first
// event brings HiGHS's.
MipSearch::MipSearch(copt_prob_s& prob)
    : prob(prob), callback(prob.callback), contexts(prob.callback_contexts), userdata(prob.callback_userdata),
      maximize(prob.highs.getLp().sense_ == ObjSense::kMaximize),
      tolerance(prob.highs.getOptions().mip_feasibility_tolerance), calling(callback != nullptr),
      dual_bound(maximize ? kHighsInf : -kHighsInf) {}

Outcome<void> set_callback(copt_prob_s& prob, COPT_CallbackFn* callback, int contexts, void* userdata) {
    if (callback == nullptr) {
        prob.callback = nullptr;
        prob.callback_contexts = 0;
        prob.callback_userdata = nullptr;
        return {};
    }
    // Unknown bits are tested before the relaxation context, so 16 or 0 is an invalid argument,
    // while a valid combination that includes COPT_CBCONTEXT_MIPRELAX is not available. Either
    // refusal leaves the callback set earlier in place.
    if ((contexts & ~kAllContexts) != 0 || contexts == 0)
        return refuse(RetCode::invalid_argument,
                      "callback contexts " + std::to_string(contexts) +
                          " are not a combination of the COPT_CBCONTEXT_ codes 1, 2, 4 and 8");
    if ((contexts & COPT_CBCONTEXT_MIPRELAX) != 0)
        return refuse(RetCode::not_available, std::string("the HiGHS runtime cannot serve the callback context ") +
                                                  context_name(COPT_CBCONTEXT_MIPRELAX) +
                                                  ": HiGHS hands out no node relaxations");
    prob.callback = callback;
    prob.callback_contexts = contexts;
    prob.callback_userdata = userdata;
    return {};
}

void on_mip_event(MipSearch& search, int type, const HighsCallbackOutput* out, HighsCallbackInput* in) {
    // Updated before the dispatch, so that a callback raised by this event works from the bound
    // that came with it.
    if (out != nullptr) search.dual_bound = out->mip_dual_bound;
    switch (type) {
        case kCallbackMipSolution: on_candidate(search, out); break;
        case kCallbackMipImprovingSolution: on_improving(search, out); break;
        case kCallbackMipInterrupt: on_interrupt_check(search, out); break;
        case kCallbackMipUserSolution: on_solution_query(search, out, in); break;
        default: break;
    }
}

bool judge_final_solution(MipSearch& search) {
    const Highs& highs = search.prob.highs;
    const HighsInfo& info = highs.getInfo();
    // With nothing to judge, the answer is true, because false stands for a rejection.
    if ((search.contexts & COPT_CBCONTEXT_MIPSOL) == 0 || !info.valid ||
        info.primal_solution_status != kSolutionStatusFeasible || !highs.getSolution().value_valid)
        return true;
    const std::vector<double>& values = highs.getSolution().col_value;
    // The incumbent was judged and pooled already; the short circuit keeps it from being offered
    // again. No HiGHS event is under way, hence the null event data.
    return is_incumbent(search, values.data()) || judge(search, values.data(), info.objective_function_value, nullptr);
}

void judge_handed_solutions(MipSearch& search) {
    // Each solution is removed only after judge returns, because judge reads its values in place.
    // The verdict needs no handling here: judge itself has updated pool, incumbent and rejection.
    for (; !search.handed.empty(); search.handed.pop_front())
        judge(search, search.handed.front().values.data(), search.handed.front().objective, nullptr);
}

bool judges_candidates(const copt_prob_s& prob) {
    return prob.callback != nullptr && (prob.callback_contexts & COPT_CBCONTEXT_MIPSOL) != 0;
}

// Every candidate costs HiGHS a transformation to the user's space once its
// solution event is on (about 1% more instructions on the bench MIPs), its
// improving solutions almost nothing: the event is on only for a mip_solution callback.
void start_mip_events(copt_prob_s& prob) {
    prob.highs.startCallback(judges_candidates(prob) ? kCallbackMipSolution : kCallbackMipImprovingSolution);
    // Only mip_node calls may hand in solutions, so HiGHS is made to ask for them only when that
    // context is wanted.
    if (prob.callback != nullptr && (prob.callback_contexts & COPT_CBCONTEXT_MIPNODE) != 0)
        prob.highs.startCallback(kCallbackMipUserSolution);
    // "mip_node" and the stop after a rejected candidate come at HiGHS's MIP
    // interrupt checks (started with the problem; this keeps them for a callback).
    if (prob.callback != nullptr) prob.highs.startCallback(kCallbackMipInterrupt);
}

// Stops all three events whichever of them were started. The interrupt event stays on, since it
// belongs to the problem and not to the search.
void stop_mip_events(copt_prob_s& prob) {
    prob.highs.stopCallback(kCallbackMipSolution);
    prob.highs.stopCallback(kCallbackMipImprovingSolution);
    prob.highs.stopCallback(kCallbackMipUserSolution);
}

// *objective is written for an infeasible point too, as long as the values are finite. With a NaN
// or infinite value the function returns early and leaves it untouched.
bool is_feasible(const Highs& highs, const std::vector<double>& values, double* objective) {
    const HighsLp& lp = highs.getLp();
    const double tolerance = highs.getOptions().mip_feasibility_tolerance;
    HighsCDouble sum = lp.offset_;
    bool feasible = true;
    for (HighsInt j = 0; j < lp.num_col_; ++j) {
        const auto at = static_cast<std::size_t>(j);
        const double v = values[at];
        if (!std::isfinite(v)) return false;
        sum += lp.col_cost_[at] * v;
        // Only noted, not returned at once, so that the loop still completes the objective sum.
        if (v < lp.col_lower_[at] - tolerance || v > lp.col_upper_[at] + tolerance) feasible = false;
        // `integrality_` is empty for a model without integer columns, so it must be tested before
        // indexing. With a tolerance of 1e-6, 2.9999999 counts as integer and 2.99 does not.
        if (!lp.integrality_.empty() && lp.integrality_[at] == HighsVarType::kInteger && fractionality(v) > tolerance)
            feasible = false;
    }
    *objective = static_cast<double>(sum);
    if (!feasible || lp.num_row_ == 0) return feasible;
    std::vector<double> activity;
    if (calculateRowValuesQuad(lp, values, activity) == HighsStatus::kError) return false;
    for (HighsInt i = 0; i < lp.num_row_; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (activity[at] < lp.row_lower_[at] - tolerance || activity[at] > lp.row_upper_[at] + tolerance) return false;
    }
    return true;
}

int get_callback_info(void* cbdata, const char* name, void* value) noexcept {
    // The name and address are checked inside with_live, so a `cbdata` that is not live is
    // reported before them.
    return live_calls().with_live(cbdata, [&](CallbackCall& call) {
        if (name == nullptr) return fail(RetCode::null_argument, "the callback information name is null");
        if (value == nullptr) return fail(RetCode::null_argument, "the address for the value is null");
        return info(call, name, value);
    });
}

int add_callback_solution(void* cbdata, const double* solution, double* objective) noexcept {
    return live_calls().with_live(cbdata, [&](CallbackCall& call) {
        if (call.context != COPT_CBCONTEXT_MIPNODE)
            return fail(only_in("COPT_AddCallbackSolution", COPT_CBCONTEXT_MIPNODE));
        MipSearch& search = call.search;
        const auto n = static_cast<std::size_t>(search.prob.num_cols);
        if (solution == nullptr && n > 0) return fail(RetCode::null_argument, "the solution array is null");
        // Copied, because the solution waits in the queue after the callback's own array may be
        // gone.
        std::vector<double> values(solution, solution + n);
        double value = 0.0;
        // A value left out (NaN) is not completed: the solution is not feasible.
        if (!is_feasible(search.prob.highs, values, &value)) {
            // An infeasible solution is not an error: the call returns 0, and only the infinite
            // objective, positive for either sense, tells the caller.
            if (objective != nullptr) *objective = NAX_COPT_INFINITY;
            return 0;
        }
        if (objective != nullptr) *objective = value;
        search.handed.push_back(HandedSolution{std::move(values), value});
        search.any_handed = true;
        return 0;
    });
}

int add_callback_lazy_constraint(void* cbdata, int count, const int* indices, const double* values, char sense,
                                 double rhs) noexcept {
    return live_calls().with_live(cbdata, [&](CallbackCall& call) {
        if (call.context != COPT_CBCONTEXT_MIPSOL)
            return fail(only_in("COPT_AddCallbackLazyConstr", COPT_CBCONTEXT_MIPSOL));
        MipSearch& search = call.search;
        copt_prob_s& prob = search.prob;
        const int row = prob.num_rows + search.lazy.count();  // the row it would be, for messages
        // All checks come before the first change to `lazy`, so a refused constraint leaves no
        // partial row behind.
        if (count < 0)
            return fail(RetCode::invalid_argument,
                        numbered("row", row) + " has a negative entry count " + std::to_string(count));
        if (sense != 'L' && sense != 'G' && sense != 'E') {
            // Unsigned, so that a char above 127 is shown as a positive code. 'X' is quoted as it
            // is, while a newline appears as code 10.
            const auto code = static_cast<unsigned char>(sense);
            const std::string shown =
                code >= 0x20 && code < 0x7f ? std::string("'") + sense + "'" : "code " + std::to_string(code);
            return fail(RetCode::invalid_argument,
                        numbered("row", row) + " has unknown sense " + shown + "; expected 'L', 'G' or 'E'");
        }
        if (std::isnan(rhs)) return fail(RetCode::invalid_argument, numbered("row", row) + " has a NaN bound");
        // 'E' passes through both checks, since its right-hand side serves as lower and upper
        // bound; 'L' and 'G' need just one.
        if (sense != 'L')
            if (auto ok = check_lower_bound_reachable("row", row, rhs); !ok) return fail(ok.error());
        if (sense != 'G')
            if (auto ok = check_upper_bound_reachable("row", row, rhs); !ok) return fail(ok.error());
        const int begin = 0;
        auto block = make_sparse_block(prob, SparseShape{"row", "column", row, prob.num_cols}, 1, &begin, &count,
                                       indices, values);
        if (!block) return fail(block.error());
        LazyRows& lazy = search.lazy;
        // The start is recorded before the entries are appended: with 7 entries stored so far, the
        // new row starts at 7. LazyRows::end takes this start as the end of the previous row.
        lazy.starts.push_back(static_cast<int>(lazy.indices.size()));
        const int nonzeros = block->num_nonzeros();
        if (nonzeros > 0) {
            lazy.indices.insert(lazy.indices.end(), block->indices(), block->indices() + nonzeros);
            lazy.values.insert(lazy.values.end(), block->values(), block->values() + nonzeros);
        }
        // Each sense becomes a range: with a right-hand side of 4, 'L' gives minus infinity to 4,
        // 'G' gives 4 to infinity and 'E' gives 4 to 4.
        lazy.lower.push_back(sense == 'L' ? -kHighsInf : to_highs_bound(rhs));
        lazy.upper.push_back(sense == 'G' ? kHighsInf : to_highs_bound(rhs));
        // Needs the row complete with both bounds, so it comes last. The flag is only ever raised:
        // one violated row rejects the candidate, even if later rows of the same call are
        // satisfied.
        if (row_violated(lazy, lazy.count() - 1, call.candidate, search.tolerance)) call.violated = true;
        return 0;
    });
}

}  // namespace copt_highs

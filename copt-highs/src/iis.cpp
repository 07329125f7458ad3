/*
 * Finds an irreducible infeasible subsystem (IIS) of a problem's linear constraints and answers
 * which sides of which columns and rows belong to it. compute_iis searches a copy of the
 * constraints in a separate Highs object and stores the membership flags in prob.iis together with
 * that copy. Later queries go through has_iis, which compares the copy with the model HiGHS now
 * holds, so a change of the constraints retires the result without any notice from the code that
 * made it.
 */
#include "iis.hpp"

#include <algorithm>
#include <string>

#include "lp_data/HighsIis.h"
#include "solve.hpp"
#include "text.hpp"

namespace copt_highs {
namespace {

// What decides feasibility, column-wise, with the objective and names left out.
HighsLp constraints_of(const HighsLp& lp) {
    HighsLp copy = lp;
    // Fixes the layout that same_constraints relies on: start, index and value arrays can be
    // compared only when both matrices are stored column-wise.
    copy.a_matrix_.ensureColwise();
    copy.col_cost_.assign(copy.col_cost_.size(), 0.0);
    copy.offset_ = 0.0;
    copy.sense_ = ObjSense::kMinimize;
    copy.col_names_.clear();
    copy.row_names_.clear();
    copy.model_name_.clear();
    return copy;
}

bool same_constraints(const HighsLp& a, const HighsLp& b) {
    // The comparison is exact, doubles included: a bound changed and then set back to the same
    // value counts as current again. The integer types take part too, since an IIS is found for
    // LPs only.
    return a.num_col_ == b.num_col_ && a.num_row_ == b.num_row_ && a.col_lower_ == b.col_lower_ &&
           a.col_upper_ == b.col_upper_ && a.row_lower_ == b.row_lower_ && a.row_upper_ == b.row_upper_ &&
           a.integrality_ == b.integrality_ && a.a_matrix_.start_ == b.a_matrix_.start_ &&
           a.a_matrix_.index_ == b.a_matrix_.index_ && a.a_matrix_.value_ == b.a_matrix_.value_;
}

bool still_current(const copt_prob_s& prob) {
    if (!prob.iis) return false;
    const HighsLp& lp = prob.highs.getLp();
    // Compared where they are, without a copy, when HiGHS holds them column-wise.
    if (lp.a_matrix_.isColwise()) return same_constraints(lp, prob.iis->constraints);
    return same_constraints(constraints_of(lp), prob.iis->constraints);
}

// Each member's sides: HiGHS says which bounds of a column or row in the IIS
// take part (a free column takes part with neither).
void mark(const std::vector<HighsInt>& index, const std::vector<HighsInt>& bound, std::vector<char>& lower,
          std::vector<char>& upper) {
    for (std::size_t k = 0; k < index.size(); ++k) {
        const auto i = static_cast<std::size_t>(index[k]);
        // A boxed member sets both flags; a status that is none of the three sets neither, so the
        // member shows 0 on both sides.
        lower[i] = bound[k] == kIisBoundStatusLower || bound[k] == kIisBoundStatusBoxed;
        upper[i] = bound[k] == kIisBoundStatusUpper || bound[k] == kIisBoundStatusBoxed;
    }
}

}  // namespace

Outcome<void> compute_iis(copt_prob_s& prob) {
    if (prob.num_integer_cols > 0)
        return refuse(RetCode::not_supported,
                      "the model has integer columns: the HiGHS runtime finds irreducible infeasible subsystems of "
                      "LPs only");
    auto record = std::make_unique<IisRecord>();
    record->constraints = constraints_of(prob.highs.getLp());
    const auto cols = static_cast<std::size_t>(prob.num_cols);
    const auto rows = static_cast<std::size_t>(prob.num_rows);
    record->col_lower.assign(cols, 0);
    record->col_upper.assign(cols, 0);
    record->row_lower.assign(rows, 0);
    record->row_upper.assign(rows, 0);

    // A separate object, so that the search leaves the model and solution in the problem's own
    // HiGHS alone. The options are copied first, as the settings that follow must override them.
    Highs search;
    search.passOptions(prob.highs.getOptions());
    search.setOptionValue("output_flag", false);
    // With the problem's "threads", in the worker pool its solves use.
    fit_worker_pool(prob);
    search.setOptionValue("iis_strategy", kIisStrategyFromLp + kIisStrategyIrreducible);
    search.setOptionValue("iis_time_limit", prob.highs.getOptions().time_limit);
    if (search.passModel(record->constraints) == HighsStatus::kError)
        return refuse(RetCode::solver_failure, "HiGHS could not take the model for the IIS search");
    HighsIis iis;
    const HighsStatus status = search.getIis(iis);
    const HighsModelStatus model_status = search.getModelStatus();
    // HiGHS finds a row that excludes 0, or a column or row whose bounds cross, before anything
    // else; without such, a model without rows is feasible (HiGHS answers an empty set, status
    // unknown), and so is one without columns (HiGHS calls it "empty" and gives no IIS).
    const bool no_members = iis.col_index_.empty() && iis.row_index_.empty();
    const bool feasible = iis.status_ == kIisModelStatusFeasible ||
                          (iis.valid_ && no_members && prob.num_rows == 0) ||
                          model_status == HighsModelStatus::kModelEmpty;
    // A feasible model is no failure: its record is stored too, with infeasible left as created
    // and every flag 0.
    if (!feasible) {
        if (iis.status_ == kIisModelStatusTimeLimit)
            return refuse(RetCode::solver_failure, "the IIS search stopped at the time limit");
        if (status == HighsStatus::kError || !iis.valid_ || iis.status_ != kIisModelStatusIrreducible)
            return refuse(RetCode::solver_failure,
                          "HiGHS found no irreducible infeasible subsystem (IIS status: " +
                              iis.iisModelStatusToString(iis.status_) +
                              ", model status: " + search.modelStatusToString(model_status) + ")");
        record->infeasible = true;
        mark(iis.col_index_, iis.col_bound_, record->col_lower, record->col_upper);
        mark(iis.row_index_, iis.row_bound_, record->row_lower, record->row_upper);
    }
    // Reached only when nothing was refused, so a failed search leaves an earlier record in place.
    prob.iis = std::move(record);
    return {};
}

// Costs a comparison of the whole constraint matrix, on top of a copy when HiGHS holds it
// row-wise.
bool has_iis(const copt_prob_s& prob) { return still_current(prob) && prob.iis->infeasible; }

Outcome<void> get_iis_membership(const copt_prob_s& prob, IisSide side, int num, const int* list, int* members) {
    const bool of_columns = side == IisSide::col_lower || side == IisSide::col_upper;
    const int limit = of_columns ? prob.num_cols : prob.num_rows;
    if (num < 0) return refuse(RetCode::invalid_argument, "the count must not be negative");
    if (num > 0 && (list == nullptr || members == nullptr))
        return refuse(RetCode::null_argument, "the index list or the result array is null");
    // All indices are checked before the first write, so a refusal leaves members untouched.
    for (int k = 0; k < num; ++k)
        if (list[k] < 0 || list[k] >= limit)
            return refuse(RetCode::invalid_argument,
                          numbered(of_columns ? "column" : "row", list[k]) + " is out of range (the problem has " +
                              std::to_string(limit) + (of_columns ? " columns)" : " rows)"));
    // Also ensures that the model still has the sizes the flags were made for, so the indices
    // checked above fit them.
    if (!has_iis(prob))
        return refuse(RetCode::not_available,
                      "no IIS is available (HasIIS is 0): COPT_ComputeIIS finds one for an infeasible model, and a "
                      "change of its constraints or bounds retires it");
    const std::vector<char>& flags = side == IisSide::col_lower   ? prob.iis->col_lower
                                     : side == IisSide::col_upper ? prob.iis->col_upper
                                     : side == IisSide::row_lower ? prob.iis->row_lower
                                                                  : prob.iis->row_upper;
    // Results follow the order of the list, repeats allowed: for columns 2, 0 members gets the
    // flag of 2, then that of 0.
    for (int k = 0; k < num; ++k) members[k] = flags[static_cast<std::size_t>(list[k])];
    return {};
}

}  // namespace copt_highs

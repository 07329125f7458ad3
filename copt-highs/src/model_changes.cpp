/*
 * Changes a model HiGHS already holds: bounds, column types, single matrix entries and the MIP
 * start. The calls that take a list first pass it through `listed`, which checks each entry and
 * returns sorted, duplicate-free indices, before HiGHS or the problem's own fields are touched.
 * Bound changes then go through `new_bounds`, which fills in the side not given because HiGHS
 * takes both at once, and `change_bounds`. The flags in `prob.binary_cols`, updated by
 * `set_column_types`, make `set_column_bounds` clamp binary columns. A MIP start is only stored by
 * `add_mip_start`; `hand_over_mip_start` later passes it on and empties the store.
 */
#include "model_changes.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "extreme_values.hpp"
#include "model_building.hpp"
#include "text.hpp"

namespace copt_highs {
namespace {

// A list as HiGHS takes it: increasing indices, each once, with the last value given for it.
template <class Value>
struct Listed {
    // Parallel to `values`: entry k of one belongs to entry k of the other.
    std::vector<int> indices;
    std::vector<Value> values;
};

// Checks the count, the arrays, the index range and, with `check(index, value)`,
// every value given, one that a later entry replaces included, so that a refused
// call is refused whole; `kind` names the indices ("column", "row").
template <class Value, class Check>
Outcome<Listed<Value>> listed(int count, const int* indices, const Value* values, const char* kind, int limit,
                              const Check& check) {
    if (count < 0) return refuse(RetCode::invalid_argument, "negative count " + std::to_string(count));
    Listed<Value> out;
    // A zero count succeeds before the null checks, so null arrays are accepted with it. Callers
    // get an empty list and must handle it.
    if (count == 0) return out;
    if (indices == nullptr) return refuse(RetCode::null_argument, std::string("the ") + kind + " index array is null");
    if (values == nullptr) return refuse(RetCode::null_argument, "the value array is null");
    // The whole list is range-checked before any value is, so a bad index late in the list is
    // reported ahead of a bad value early in it. With a limit of 3, indices 0 to 2 pass.
    for (int k = 0; k < count; ++k)
        if (indices[k] < 0 || indices[k] >= limit)
            return refuse(RetCode::invalid_argument, "entry " + std::to_string(k) + " refers to " + kind + " " +
                                                         std::to_string(indices[k]) + ", but the problem has " +
                                                         std::to_string(limit) + " " + kind + "s");
    for (int k = 0; k < count; ++k)
        if (auto ok = check(indices[k], values[k]); !ok) return std::unexpected(std::move(ok.error()));
    // Positions are sorted instead of the indices, which leaves the caller's arrays alone and
    // keeps each index tied to its value.
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // Stability keeps repeats of an index in the order given; with an unstable sort, an earlier
    // value could end up winning.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return indices[a] < indices[b]; });
    out.indices.reserve(order.size());
    out.values.reserve(order.size());
    // Indices {4, 1, 4} with values {7, 8, 9} give the order {1, 0, 2}: 8 is stored for 1, 7 for
    // 4, and then 9 overwrites the 7, leaving {1, 4} and {8, 9}.
    for (const int k : order) {
        if (!out.indices.empty() && out.indices.back() == indices[k]) {
            out.values.back() = values[k];
            continue;
        }
        out.indices.push_back(indices[k]);
        out.values.push_back(values[k]);
    }
    return out;
}

// One side's new bound: not NaN, and one that some value meets.
Outcome<void> check_bound(const char* kind, Side side, int index, double value) {
    if (std::isnan(value))
        return refuse(RetCode::invalid_argument,
                      numbered(kind, index) + " has a NaN " + (side == Side::lower ? "lower" : "upper") + " bound");
    return side == Side::lower ? check_lower_bound_reachable(kind, index, value)
                               : check_upper_bound_reachable(kind, index, value);
}

// The bounds of one side of columns or rows, every value checked.
Outcome<Listed<double>> listed_bounds(int count, const int* indices, const double* values, const char* kind,
                                      int limit, Side side) {
    return listed(count, indices, values, kind, limit,
                  [kind, side](int index, double value) { return check_bound(kind, side, index, value); });
}

// The listed entries' bounds after the change: the given side replaced, the
// other kept from the current `lower` and `upper`.
struct NewBounds {
    std::vector<double> lower;
    std::vector<double> upper;
};

// The result is indexed by position in the list, not by column or row number. For indices {2, 5},
// side lower and values {1, 3}, the lower bounds are {1, 3} and the upper ones are {upper[2],
// upper[5]}.
NewBounds new_bounds(const Listed<double>& list, Side side, const std::vector<double>& lower,
                     const std::vector<double>& upper) {
    const std::size_t n = list.indices.size();
    NewBounds bounds{std::vector<double>(n), std::vector<double>(n)};
    for (std::size_t k = 0; k < n; ++k) {
        const auto at = static_cast<std::size_t>(list.indices[k]);
        // Only the given value needs converting; the current bounds come from HiGHS's own LP and
        // already use its infinity.
        const double given = to_highs_bound(list.values[k]);
        bounds.lower[k] = side == Side::lower ? given : lower[at];
        bounds.upper[k] = side == Side::upper ? given : upper[at];
    }
    return bounds;
}

// Hands the listed entries' new bounds to HiGHS with `change` (changeColsBounds or
// changeRowsBounds, of the columns' or rows' bounds `lower` and `upper`), telling the kept
// largest values of each bound replaced.
template <class Change>
HighsStatus change_bounds(copt_prob_s& prob, const std::vector<int>& indices, const NewBounds& bounds,
                          const std::vector<double>& lower, const std::vector<double>& upper, Change change) {
    // Each pair joins two layouts: the current bounds are indexed by column or row number, the new
    // ones by position in `indices`.
    return prob.largest.hand_over(indices, change, Replaced{&LargestValues::bound, lower, bounds.lower.data()},
                                  Replaced{&LargestValues::bound, upper, bounds.upper.data()});
}

// An empty flag vector means no column is binary, so it has to be tested before indexing.
bool is_binary(const copt_prob_s& prob, int col) {
    return !prob.binary_cols.empty() && prob.binary_cols[static_cast<std::size_t>(col)];
}

}  // namespace

Outcome<void> set_column_bounds(copt_prob_s& prob, Side side, int count, const int* cols, const double* values) {
    auto list = listed_bounds(count, cols, values, "column", prob.num_cols, side);
    if (!list) return std::unexpected(std::move(list.error()));
    if (list->indices.empty()) return {};
    // This refers to HiGHS's live model, not a copy, so the bounds to keep are copied out before
    // the change is made.
    const HighsLp& lp = prob.highs.getLp();
    NewBounds bounds = new_bounds(*list, side, lp.col_lower_, lp.col_upper_);
    for (std::size_t k = 0; k < list->indices.size(); ++k) {
        if (!is_binary(prob, list->indices[k])) continue;
        // Clamping only tightens: an upper bound of 5 becomes 1 and a lower bound of -2 becomes 0.
        // A lower bound of 3 stays 3 above an upper bound of 1, so the bounds cross and the model
        // is infeasible.
        bounds.lower[k] = std::max(bounds.lower[k], 0.0);
        bounds.upper[k] = std::min(bounds.upper[k], 1.0);
    }
    const auto change = [&] {
        return prob.highs.changeColsBounds(static_cast<HighsInt>(list->indices.size()), list->indices.data(),
                                           bounds.lower.data(), bounds.upper.data());
    };
    // Only an error counts as a refusal; a warning from HiGHS is taken as success.
    if (change_bounds(prob, list->indices, bounds, lp.col_lower_, lp.col_upper_, change) == HighsStatus::kError)
        return std::unexpected(highs_refused("column bounds"));
    return {};
}

Outcome<void> set_row_bounds(copt_prob_s& prob, Side side, int count, const int* rows, const double* values) {
    auto list = listed_bounds(count, rows, values, "row", prob.num_rows, side);
    if (!list) return std::unexpected(std::move(list.error()));
    if (list->indices.empty()) return {};
    const HighsLp& lp = prob.highs.getLp();
    const NewBounds bounds = new_bounds(*list, side, lp.row_lower_, lp.row_upper_);
    const auto change = [&] {
        return prob.highs.changeRowsBounds(static_cast<HighsInt>(list->indices.size()), list->indices.data(),
                                           bounds.lower.data(), bounds.upper.data());
    };
    if (change_bounds(prob, list->indices, bounds, lp.row_lower_, lp.row_upper_, change) == HighsStatus::kError)
        return std::unexpected(highs_refused("row bounds"));
    return {};
}

// The new flags, the change in the integer count and the narrowed bounds are all worked out from
// the LP as it stands; HiGHS is changed next, and the problem's own fields last.
Outcome<void> set_column_types(copt_prob_s& prob, int count, const int* cols, const char* types) {
    // The converted type is dropped here, as this pass only validates; the entries that survive
    // are converted again below.
    auto list = listed(count, cols, types, "column", prob.num_cols, [](int index, char type) -> Outcome<void> {
        auto known = column_type(index, type);
        if (!known) return std::unexpected(std::move(known.error()));
        return {};
    });
    if (!list) return std::unexpected(std::move(list.error()));
    const std::size_t n = list->indices.size();
    std::vector<HighsVarType> integrality(n);
    for (std::size_t k = 0; k < n; ++k) {
        auto type = column_type(list->indices[k], list->values[k]);
        if (!type) return std::unexpected(std::move(type.error()));
        integrality[k] = *type;
    }
    if (n == 0) return {};

    const HighsLp& lp = prob.highs.getLp();
    const bool any_binary = std::ranges::find(list->values, 'B') != list->values.end();
    // Everything that may allocate happens before HiGHS changes.
    std::vector<bool> binary = prob.binary_cols;
    // The flags are created with the first binary column, one per column of the problem, all
    // false.
    if (any_binary && binary.empty()) binary.assign(static_cast<std::size_t>(prob.num_cols), false);
    std::vector<int> narrowed;
    std::vector<double> lower;
    std::vector<double> upper;
    int integer_change = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const int j = list->indices[k];
        const auto at = static_cast<std::size_t>(j);
        // HiGHS leaves `integrality_` empty when all columns are continuous.
        const bool was_integer = !lp.integrality_.empty() && lp.integrality_[at] == HighsVarType::kInteger;
        const bool is_integer = integrality[k] == HighsVarType::kInteger;
        // 'C' to 'I' adds 1, 'I' to 'C' subtracts 1, and 'I' to 'B' adds 0 because both are
        // integer to HiGHS. This relies on each column being listed once; a repeat would be
        // counted twice.
        integer_change += static_cast<int>(is_integer) - static_cast<int>(was_integer);
        // This also clears the flag of a binary column that becomes 'C' or 'I'.
        if (!binary.empty()) binary[at] = list->values[k] == 'B';
        if (list->values[k] != 'B') continue;
        narrowed.push_back(j);
        // The current bounds are intersected with [0, 1]: [-3, 0.5] becomes [0, 0.5], and [2, 8]
        // becomes the crossed [2, 1].
        lower.push_back(std::max(lp.col_lower_[at], 0.0));
        upper.push_back(std::min(lp.col_upper_[at], 1.0));
    }

    // Binary columns' bounds narrow; types are not among the kept values.
    prob.largest.forget();
    // From here on `lp` shows the new types, so the old ones had to be compared before this call.
    if (prob.highs.changeColsIntegrality(static_cast<HighsInt>(n), list->indices.data(), integrality.data()) ==
        HighsStatus::kError)
        return std::unexpected(highs_refused("column types"));
    if (!narrowed.empty() && prob.highs.changeColsBounds(static_cast<HighsInt>(narrowed.size()), narrowed.data(),
                                                         lower.data(), upper.data()) == HighsStatus::kError)
        return std::unexpected(highs_refused("bounds of the binary columns"));
    // Swapping does not allocate, so nothing can fail between HiGHS accepting the change and the
    // flags and count following it.
    prob.binary_cols.swap(binary);
    prob.num_integer_cols += integer_change;
    return {};
}

Outcome<void> set_element(copt_prob_s& prob, int col, int row, double value) {
    if (col < 0 || col >= prob.num_cols)
        return refuse(RetCode::invalid_argument, "column " + std::to_string(col) + " is out of range: the problem has " +
                                                     std::to_string(prob.num_cols) + " columns");
    if (row < 0 || row >= prob.num_rows)
        return refuse(RetCode::invalid_argument, "row " + std::to_string(row) + " is out of range: the problem has " +
                                                     std::to_string(prob.num_rows) + " rows");
    // The negated comparison also catches NaN, for which every `<` is false. A magnitude equal to
    // the limit is refused too.
    if (!(std::fabs(value) < prob.highs.getOptions().large_matrix_value))
        return refuse(RetCode::invalid_argument, numbered("row", row) + " has coefficient " + number(value) +
                                                     " for " + numbered("column", col) +
                                                     "; coefficients must be finite and below 1e30 in magnitude");
    double before = 0.0;
    // The old entry can only be read before the change. If reading fails, the change still goes
    // ahead, but the kept largest values are dropped afterwards.
    const bool read_before = prob.highs.getCoeff(row, col, before) != HighsStatus::kError;
    if (prob.highs.changeCoeff(row, col, value) == HighsStatus::kError) {
        prob.largest.forget();
        return std::unexpected(highs_refused("matrix entry"));
    }
    double after = 0.0;  // as HiGHS holds it: a tiny value is dropped
    if (read_before && prob.highs.getCoeff(row, col, after) != HighsStatus::kError) {
        prob.largest.changed(&LargestValues::matrix, before, after);
        // This runs after the change, so the LP passed in already holds the new entry.
        prob.largest.recount(prob.highs.getLp());
    } else {
        prob.largest.forget();
    }
    return {};
}

// Infinite values pass; only NaN is refused. A zero count stores an empty list and so removes an
// earlier start, while a refused call keeps it.
Outcome<void> add_mip_start(copt_prob_s& prob, int count, const int* cols, const double* values) {
    auto list = listed(count, cols, values, "column", prob.num_cols, [](int index, double value) -> Outcome<void> {
        if (std::isnan(value))
            return refuse(RetCode::invalid_argument, "the MIP start value of " + numbered("column", index) + " is NaN");
        return {};
    });
    if (!list) return std::unexpected(std::move(list.error()));
    prob.mip_start_cols = std::move(list->indices);
    prob.mip_start_values = std::move(list->values);
    return {};
}

Outcome<void> hand_over_mip_start(copt_prob_s& prob) {
    // The start is taken out first, so it is used up on each path below, including when HiGHS
    // refuses it.
    std::vector<int> cols = std::move(prob.mip_start_cols);
    std::vector<double> values = std::move(prob.mip_start_values);
    // A moved-from vector is valid but its contents are unspecified; clearing guarantees it is
    // empty.
    prob.mip_start_cols.clear();
    prob.mip_start_values.clear();
    // Without integer columns the start is dropped and the call succeeds, leaving HiGHS's basis
    // and solution in place.
    if (cols.empty() || prob.num_integer_cols == 0) return {};
    if (prob.highs.setSolution(static_cast<HighsInt>(cols.size()), cols.data(), values.data()) == HighsStatus::kError)
        return std::unexpected(highs_refused("MIP start"));
    return {};
}

}  // namespace copt_highs

/*
 * Turns a caller's arrays of columns, rows and objective data into changes to a problem's HiGHS
 * model. The add functions check bounds, types or senses and names first, then choose between the
 * caller's arrays and mapped copies, build the sparse block, and only then add to HiGHS. The
 * problem's own counts and names follow after HiGHS has accepted, because new ids are numbered
 * from those counts and must match HiGHS's. The objective setters also check everything before
 * they call HiGHS. Bad input comes back as a refusal naming the entry, a HiGHS error as a solver
 * failure.
 */
#include "model_building.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "copt_abi/entry_points.h"
#include "row_slices.hpp"
#include "sparse_block.hpp"
#include "text.hpp"

namespace copt_highs {
namespace {

// NaN is tested first because comparisons with it are false, so it would pass every later test.
// Equal bounds are allowed and fix the value, but a pair such as 1e30 and 1e30 passes the order
// test and is caught by the reachability checks.
Outcome<void> check_bounds(const char* kind, int index, double lower, double upper) {
    if (std::isnan(lower) || std::isnan(upper))
        return refuse(RetCode::invalid_argument, numbered(kind, index) + " has a NaN bound");
    if (lower > upper)
        return refuse(RetCode::invalid_argument, numbered(kind, index) + " has lower bound " + number(lower) +
                                                     " above its upper bound " + number(upper));
    if (auto ok = check_lower_bound_reachable(kind, index, lower); !ok) return ok;
    return check_upper_bound_reachable(kind, index, upper);
}

Outcome<void> check_new_count(const char* kind, int existing, int count) {
    if (count < 0)
        return refuse(RetCode::invalid_argument, std::string("negative ") + kind + " count " + std::to_string(count));
    // Written as a subtraction because existing + count could overflow an int. With 2147483640
    // existing, a count of 7 passes and 8 is refused.
    if (count > INT_MAX - existing)
        return refuse(RetCode::invalid_argument,
                      std::string("the problem cannot hold more than 2147483647 ") + kind + "s");
    return {};
}

// HiGHS takes a cost at or beyond its infinite_cost (COPT's infinity) as
// infinite and fixes the column at a bound while it solves; COPT has no
// infinite costs, so such a cost is refused like a matrix coefficient.
Outcome<void> check_cost(int col, double cost) {
    // The limit itself is excluded: 9e29 passes, 1e30 does not. The finite test also refuses NaN
    // and infinities, whose message needs no hint about the limit.
    if (std::isfinite(cost) && std::fabs(cost) < NAX_COPT_INFINITY) return {};
    std::string message = numbered("column", col) + " has objective coefficient " + number(cost);
    if (std::isfinite(cost)) message += "; objective coefficients must be below 1e30 in magnitude";
    return refuse(RetCode::invalid_argument, std::move(message));
}

// The whole array may be null, meaning no names were given, but an array that is given needs a
// string in every entry. The message uses first + i, the id the column or row would get.
Outcome<void> check_names(const char* kind, int first, int count, const char* const* names) {
    if (names == nullptr) return {};
    for (int i = 0; i < count; ++i)
        if (names[i] == nullptr)
            return refuse(RetCode::null_argument, "the name of " + numbered(kind, first + i) + " is null");
    return {};
}

}  // namespace

// Returns a bare Failure, which callers wrap in std::unexpected to fit their own Outcome type.
Failure highs_refused(const char* what) {
    return Failure{RetCode::solver_failure, std::string("HiGHS refused the ") + what};
}

// COPT treats any magnitude from 1e30 up as infinite, so 1e30 and 5e30 both become kHighsInf,
// while 9e29 stays as it is. NaN would fall through unchanged; the add functions have refused it
// before they map.
double to_highs_bound(double bound) {
    if (bound >= NAX_COPT_INFINITY) return kHighsInf;
    if (bound <= -NAX_COPT_INFINITY) return -kHighsInf;
    return bound;
}

// Only the positive end is refused, since a lower bound of -1e30 or less simply means unbounded
// below. NaN passes this test, so a caller must check for it separately, as check_bounds does.
Outcome<void> check_lower_bound_reachable(const char* kind, long long index, double lower) {
    if (!(lower >= NAX_COPT_INFINITY)) return {};
    return refuse(RetCode::invalid_argument, numbered(kind, index) + " has lower bound " + number(lower) +
                                                 ": a lower bound of +infinity (1e30 or more) admits no value");
}

// Mirror of the lower check: an upper bound of 1e30 or more means unbounded above and passes,
// while exactly -1e30 is refused.
Outcome<void> check_upper_bound_reachable(const char* kind, long long index, double upper) {
    if (!(upper <= -NAX_COPT_INFINITY)) return {};
    return refuse(RetCode::invalid_argument, numbered(kind, index) + " has upper bound " + number(upper) +
                                                 ": an upper bound of -infinity (-1e30 or less) admits no value");
}

// Binary and integer columns get the same HiGHS type. What makes a column binary is kept apart
// from it, in the clipped bounds and the binary_cols flags that add_columns writes.
Outcome<HighsVarType> column_type(int index, char type) {
    switch (type) {
        case 'C': return HighsVarType::kContinuous;
        case 'B':
        case 'I': return HighsVarType::kInteger;
        default: break;
    }
    // A plain char may be negative, so the code goes through unsigned char: byte 0xE9 is reported
    // as code 233. Printable ASCII is shown in quotes instead.
    const auto code = static_cast<unsigned char>(type);
    std::string shown = code >= 0x20 && code < 0x7f ? std::string("'") + type + "'" : "code " + std::to_string(code);
    return refuse(RetCode::invalid_argument,
                  numbered("column", index) + " has unknown type " + shown + "; expected 'C', 'B' or 'I'");
}

namespace {

// HiGHS takes a bound at or beyond its infinite_bound as infinite when it is added; while
// that is COPT's infinity, HiGHS reads COPT's bounds exactly as to_highs_bound maps them.
bool highs_reads_copt_bounds(const copt_prob_s& prob) {
    return prob.highs.getOptions().infinite_bound == NAX_COPT_INFINITY;
}

// What HiGHS gets for one side: the caller's array when HiGHS reads it as it is,
// else the mapped values, each written once.
template <class Map>
const double* side_for_highs(const double* given, bool as_given, int count, std::vector<double>& made, Map map) {
    // The result points either into the caller's array or into made, so made must outlive the
    // HiGHS call that reads it.
    if (as_given) return given;
    made.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) made.push_back(map(i));
    return made.data();
}

}  // namespace

Outcome<void> add_columns(copt_prob_s& prob, int count, const double* objective, const int* begins, const int* counts,
                          const int* rows, const double* values, const char* types, const double* lower,
                          const double* upper, const char* const* names) {
    if (auto ok = check_new_count("column", prob.num_cols, count); !ok) return ok;
    if (count == 0) return {};
    const int first = prob.num_cols;

    // Checks first, reading the caller's arrays only; each array HiGHS needs is then
    // the caller's own or written once.
    std::vector<HighsVarType> integrality;
    bool has_integrality = false;
    int num_integer = 0;
    bool narrows_binary = false;  // a binary column's bounds reach beyond [0, 1]
    bool has_binary = false;
    for (int i = 0; i < count; ++i) {
        if (objective != nullptr) {
            if (auto ok = check_cost(first + i, objective[i]); !ok) return ok;
        }
        // A null bound array means 0 below and infinity above. The mapping lambdas further down
        // repeat these defaults, and the two places must agree, or HiGHS would get bounds that
        // were not checked.
        const double lo = lower != nullptr ? lower[i] : 0.0;
        const double up = upper != nullptr ? upper[i] : kHighsInf;
        if (auto ok = check_bounds("column", first + i, lo, up); !ok) return ok;
        if (types == nullptr) continue;
        auto type = column_type(first + i, types[i]);
        if (!type) return std::unexpected(std::move(type.error()));
        // Made at the first integer column, continuous up to it; each entry written once.
        if (*type != HighsVarType::kContinuous && !has_integrality) {
            has_integrality = true;
            integrality.reserve(static_cast<std::size_t>(count));
            integrality.assign(static_cast<std::size_t>(i), HighsVarType::kContinuous);
        }
        // From the first integer column on, each pass adds one entry, so the vector ends with
        // count entries. Types C, I, C start it at i = 1 with one continuous entry and then push
        // two. If all columns are continuous it stays empty and the integrality call is skipped.
        if (has_integrality) integrality.push_back(*type);
        if (*type == HighsVarType::kContinuous) continue;
        ++num_integer;
        if (types[i] == 'B') {
            has_binary = true;
            narrows_binary |= lo < 0.0 || up > 1.0;
        }
    }
    if (auto ok = check_names("column", first, count, names); !ok) return ok;

    // A binary column reaching outside [0, 1] rules out the caller's arrays for both sides,
    // because its bounds have to be clipped in a copy.
    const bool as_given = highs_reads_copt_bounds(prob) && !narrows_binary;
    auto is_binary = [&](int i) { return types != nullptr && types[i] == 'B'; };
    std::vector<double> costs;
    std::vector<double> lowers;
    std::vector<double> uppers;
    const double* highs_costs = objective;
    if (highs_costs == nullptr) {
        costs.assign(static_cast<std::size_t>(count), 0.0);
        highs_costs = costs.data();
    }
    // A binary column given as [-5, 3] reaches HiGHS as [0, 1]; other columns only have their
    // infinities mapped.
    const double* highs_lower = side_for_highs(lower, lower != nullptr && as_given, count, lowers, [&](int i) {
        const double bound = lower != nullptr ? to_highs_bound(lower[i]) : 0.0;
        return is_binary(i) ? std::max(bound, 0.0) : bound;
    });
    const double* highs_upper = side_for_highs(upper, upper != nullptr && as_given, count, uppers, [&](int i) {
        const double bound = upper != nullptr ? to_highs_bound(upper[i]) : kHighsInf;
        return is_binary(i) ? std::min(bound, 1.0) : bound;
    });
    prob.col_names.reserve(count, names);
    // While the problem has no binary column the flags stay empty. Once there is one, every later
    // batch must add its flags too, even without a binary column of its own, to keep them lined up
    // with the column ids.
    const bool marks_binary = has_binary || !prob.binary_cols.empty();
    if (marks_binary) prob.binary_cols.reserve(static_cast<std::size_t>(first) + static_cast<std::size_t>(count));
    // The last step that can refuse the caller's input before the columns are added.
    auto block = make_sparse_block(prob, SparseShape{"column", "row", first, prob.num_rows}, count, begins, counts,
                                   rows, values);
    if (!block) return std::unexpected(std::move(block.error()));

    // Forgotten before the model changes, so values recorded for the old model do not survive the
    // call, even if HiGHS then reports an error.
    prob.largest.forget();
    if (prob.highs.addCols(count, highs_costs, highs_lower, highs_upper, block->num_nonzeros(), block->starts(),
                           block->indices(), block->values()) == HighsStatus::kError)
        return std::unexpected(highs_refused("columns"));
    const int last = first + count - 1;
    if (has_integrality &&
        prob.highs.changeColsIntegrality(first, last, integrality.data()) == HighsStatus::kError) {
        // The columns are already in HiGHS but not yet counted in num_cols, so they are taken out
        // again to keep the two in step.
        prob.highs.deleteCols(first, last);
        return std::unexpected(highs_refused("column types"));
    }
    prob.col_names.append(count, names);
    if (marks_binary) {
        // Columns added before the first binary one have no flags yet, so they are filled in as
        // false. Three continuous columns followed by a batch of types B, C give false, false,
        // false, true, false.
        prob.binary_cols.resize(static_cast<std::size_t>(first), false);
        for (int i = 0; i < count; ++i) prob.binary_cols.push_back(is_binary(i));
    }
    prob.num_cols += count;
    // Counts binary columns as well; run_search takes its plain LP path only when this total is 0.
    prob.num_integer_cols += num_integer;
    return {};
}

// Without senses, bound and upper are the two sides of each row. With senses, bound is the
// right-hand side, and upper is read only for ranged rows.
Outcome<void> add_rows(copt_prob_s& prob, int count, const int* begins, const int* counts, const int* cols,
                       const double* values, const char* senses, const double* bound, const double* upper,
                       const char* const* names) {
    if (auto ok = check_new_count("row", prob.num_rows, count); !ok) return ok;
    if (count == 0) return {};
    const int first = prob.num_rows;
    if (bound == nullptr)
        return refuse(RetCode::null_argument, senses == nullptr ? "the row lower bounds are null"
                                                                : "the row right-hand sides are null");
    if (senses == nullptr && upper == nullptr) return refuse(RetCode::null_argument, "the row upper bounds are null");

    // A row's sides from its sense (or, without senses, as given), before HiGHS's mapping.
    auto sides = [&](int i) -> std::pair<double, double> {
        // With bound 10, L gives (-infinity, 10], G gives [10, infinity) and E gives [10, 10]. A
        // ranged row with bound 2 and upper 8 gives [2, 8].
        if (senses == nullptr) return {bound[i], upper[i]};
        switch (senses[i]) {
            case 'L': return {-kHighsInf, bound[i]};
            case 'G': return {bound[i], kHighsInf};
            case 'E': return {bound[i], bound[i]};
            case 'N': return {-kHighsInf, kHighsInf};
            default: return {bound[i], upper != nullptr ? upper[i] : 0.0};  // 'R'
        }
    };
    for (int i = 0; i < count; ++i) {
        if (senses != nullptr) {
            // Runs before sides is called for the row, so the default case there sees only ranged
            // rows, with their upper array present.
            switch (senses[i]) {
                case 'L':
                case 'G':
                case 'E':
                case 'N': break;
                case 'R':
                    if (upper == nullptr)
                        return refuse(RetCode::null_argument, numbered("row", first + i) +
                                                                  " is ranged ('R') but the row upper bounds are null");
                    break;
                default: {
                    const auto code = static_cast<unsigned char>(senses[i]);
                    std::string shown = code >= 0x20 && code < 0x7f ? std::string("'") + senses[i] + "'"
                                                                    : "code " + std::to_string(code);
                    return refuse(RetCode::invalid_argument, numbered("row", first + i) + " has unknown sense " +
                                                                 shown + "; expected 'L', 'G', 'E', 'R' or 'N'");
                }
            }
        }
        // Checking the derived sides covers every sense: an L row with right-hand side -1e30 is
        // refused because nothing lies below it, while an N row passes whatever its unused bound
        // holds.
        const auto [lo, up] = sides(i);
        if (auto ok = check_bounds("row", first + i, lo, up); !ok) return ok;
    }
    if (auto ok = check_names("row", first, count, names); !ok) return ok;

    // With senses, one right-hand side array has to be split into two sides, so copies are always
    // written.
    const bool as_given = senses == nullptr && highs_reads_copt_bounds(prob);
    std::vector<double> lowers;
    std::vector<double> uppers;
    const double* highs_lower =
        side_for_highs(bound, as_given, count, lowers, [&](int i) { return to_highs_bound(sides(i).first); });
    const double* highs_upper =
        side_for_highs(upper, as_given, count, uppers, [&](int i) { return to_highs_bound(sides(i).second); });
    prob.row_names.reserve(count, names);
    auto block = make_sparse_block(prob, SparseShape{"row", "column", first, prob.num_cols}, count, begins, counts,
                                   cols, values);
    if (!block) return std::unexpected(std::move(block.error()));

    prob.largest.forget();
    if (!append_rows(prob.highs, count, highs_lower, highs_upper, *block))
        return std::unexpected(highs_refused("rows"));
    prob.row_names.append(count, names);
    prob.num_rows += count;
    return {};
}

// The whole list is checked before HiGHS is called, so a refused entry leaves every cost as it
// was. Columns may come in any order and may repeat.
Outcome<void> set_column_objective(copt_prob_s& prob, int count, const int* cols, const double* values) {
    if (count < 0)
        return refuse(RetCode::invalid_argument, "negative objective coefficient count " + std::to_string(count));
    if (count == 0) return {};
    if (cols == nullptr || values == nullptr)
        return refuse(RetCode::null_argument, "the column index or coefficient array is null");
    bool is_prefix = true;  // columns 0, 1, ..., count - 1 in order
    bool increasing = true;
    for (int k = 0; k < count; ++k) {
        const int j = cols[k];
        if (j < 0 || j >= prob.num_cols)
            return refuse(RetCode::invalid_argument, "objective entry " + std::to_string(k) + " refers to column " +
                                                         std::to_string(j) + ", but the problem has " +
                                                         std::to_string(prob.num_cols) + " columns");
        if (auto ok = check_cost(j, values[k]); !ok) return ok;
        if (j != k) is_prefix = false;
        // An equal neighbour also counts as not increasing, which sends repeated columns to the
        // merge below. Columns 1, 4 are increasing but no prefix; 3, 1, 3 are neither.
        if (k > 0 && j <= cols[k - 1]) increasing = false;
    }

    // The columns and costs HiGHS takes: as given when the columns increase, else sorted by
    // column with the last entry given for each column winning.
    std::span<const int> columns(cols, static_cast<std::size_t>(count));
    const double* costs = values;
    std::vector<int> sorted;
    std::vector<double> sorted_costs;
    if (!increasing) {
        std::vector<int> order(static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k) order[static_cast<std::size_t>(k)] = k;
        // The sort must be stable: entries for the same column keep the caller's order, which is
        // what lets the last one win.
        std::stable_sort(order.begin(), order.end(), [cols](int a, int b) { return cols[a] < cols[b]; });
        for (int k : order) {
            // Columns 3, 1, 3 with costs 5, 6, 7 are visited as entries 1, 0, 2. The second entry
            // for column 3 overwrites 5 with 7, leaving columns 1, 3 with costs 6, 7.
            if (!sorted.empty() && sorted.back() == cols[k]) {
                sorted_costs.back() = values[k];
                continue;
            }
            sorted.push_back(cols[k]);
            sorted_costs.push_back(values[k]);
        }
        // The span is taken once sorted is complete, since a later push could move the storage it
        // points to.
        columns = sorted;
        costs = sorted_costs.data();
    }
    const auto change = [&] {
        // A prefix is in increasing order, so it was never sorted and values can go to HiGHS's
        // range call without an index array.
        if (is_prefix) return prob.highs.changeColsCost(0, count - 1, values);
        return prob.highs.changeColsCost(static_cast<HighsInt>(columns.size()), columns.data(), costs);
    };
    const Replaced replaced{&LargestValues::cost, prob.highs.getLp().col_cost_, costs};
    if (prob.largest.hand_over(columns, change, replaced) == HighsStatus::kError)
        return std::unexpected(highs_refused("objective coefficients"));
    return {};
}

Outcome<void> set_objective_constant(copt_prob_s& prob, double constant) {
    // Only NaN and infinities are refused; unlike a cost, the constant has no 1e30 limit.
    if (!std::isfinite(constant))
        return refuse(RetCode::invalid_argument, "objective constant must be finite, got " + number(constant));
    if (prob.highs.changeObjectiveOffset(constant) == HighsStatus::kError)
        return std::unexpected(highs_refused("objective constant"));
    return {};
}

Outcome<void> set_objective_sense(copt_prob_s& prob, int sense) {
    // Checked first because the mapping below would take any value other than 1 as maximize.
    if (sense != 1 && sense != -1)
        return refuse(RetCode::invalid_argument,
                      "objective sense must be 1 (minimize) or -1 (maximize), got " + std::to_string(sense));
    if (prob.highs.changeObjectiveSense(sense == 1 ? ObjSense::kMinimize : ObjSense::kMaximize) == HighsStatus::kError)
        return std::unexpected(highs_refused("objective sense"));
    return {};
}

}  // namespace copt_highs

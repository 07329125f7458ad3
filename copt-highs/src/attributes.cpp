/*
 * Answers attribute reads by name from two constant tables, one of int and one of double getters.
 * The two public functions look the name up by linear search and run the getter on the problem; a
 * name missing from the table of the requested kind is looked up in the other table, so that the
 * error can tell a wrong kind from an unknown name. Getters for solve results prefer a kept result
 * over HiGHS's info, which counts only while HiGHS marks it valid.
 */
#include "attributes.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <string>

#include "lazy_constraints.hpp"
#include "pool_queries.hpp"
#include "solve.hpp"

namespace copt_highs {
namespace {

// Saturates instead of wrapping: with a 32-bit int, a count of 3,000,000,000 comes back as
// 2,147,483,647.
int clamp_to_int(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX)); }

// Counters of the last solve; zero when nothing has been solved since the last change.
const HighsInfo* solve_info(const copt_prob_s& prob) {
    const HighsInfo& info = prob.highs.getInfo();
    return info.valid ? &info : nullptr;
}

struct IntAttribute {
    std::string_view name;
    int (*get)(const copt_prob_s& prob);
};

// The array size must match the number of rows: a larger one compiles, but leaves entries with an
// empty name and a null getter for find to walk over.
const std::array<IntAttribute, 9> kIntAttributes = {{
    {"Status", [](const copt_prob_s& prob) { return solve_status(prob); }},
    {"HasSol", [](const copt_prob_s& prob) { return has_solution(prob) ? 1 : 0; }},
    {"IsMIP", [](const copt_prob_s& prob) { return prob.num_integer_cols > 0 ? 1 : 0; }},
    {"Cols", [](const copt_prob_s& prob) { return prob.num_cols; }},
    {"Rows", [](const copt_prob_s& prob) { return prob.num_rows; }},
    {"Elems", [](const copt_prob_s& prob) { return static_cast<int>(prob.highs.getNumNz()); }},
    {"NodeCnt",
     [](const copt_prob_s& prob) {
         if (const KeptResult* kept = kept_result(prob); kept != nullptr) return clamp_to_int(kept->node_count);
         const HighsInfo* info = solve_info(prob);
         return info != nullptr ? clamp_to_int(info->mip_node_count) : 0;
     }},
    {"SimplexIter",
     [](const copt_prob_s& prob) {
         if (const KeptResult* kept = kept_result(prob); kept != nullptr)
             return clamp_to_int(kept->simplex_iterations);
         const HighsInfo* info = solve_info(prob);
         return info != nullptr ? static_cast<int>(info->simplex_iteration_count) : 0;
     }},
    {"PoolSols", [](const copt_prob_s& prob) { return pool_size(prob); }},
}};

// The objective bound and gap of the last solve: HiGHS's MIP bound and gap for
// a model with integer columns, the objective value and 0 for an optimal LP.
Outcome<double> best_bound(const copt_prob_s& prob) {
    if (const KeptResult* kept = kept_result(prob); kept != nullptr) return kept->dual_bound;
    const HighsInfo* info = solve_info(prob);
    // A MIP with status 0 fails this test and the next one, so it is refused, as is an LP whose
    // status is not 1.
    if (info != nullptr && prob.num_integer_cols > 0 && solve_status(prob) != 0) return info->mip_dual_bound;
    // At an LP optimum the primal and dual objectives agree, so the objective is its own bound.
    if (prob.num_integer_cols == 0 && solve_status(prob) == 1) return solution_objective(prob);
    return refuse(RetCode::not_available, "BestBnd is available after a MIP solve or an LP solved to optimality");
}

// Tests the same conditions in the same order as best_bound, so that bound and gap become
// available together and come from the same source.
Outcome<double> best_gap(const copt_prob_s& prob) {
    if (const KeptResult* kept = kept_result(prob); kept != nullptr) return kept->gap;
    const HighsInfo* info = solve_info(prob);
    if (info != nullptr && prob.num_integer_cols > 0 && solve_status(prob) != 0) return info->mip_gap;
    if (prob.num_integer_cols == 0 && solve_status(prob) == 1) return 0.0;
    return refuse(RetCode::not_available, "BestGap is available after a MIP solve or an LP solved to optimality");
}

struct DoubleAttribute {
    std::string_view name;
    Outcome<double> (*get)(const copt_prob_s& prob);
};

const std::array<DoubleAttribute, 4> kDoubleAttributes = {{
    {"ObjVal",
     [](const copt_prob_s& prob) -> Outcome<double> {
         // Refused rather than reported as 0, which a caller could take for a real objective.
         if (!has_solution(prob)) return refuse(RetCode::not_available, "ObjVal is not available: HasSol is 0");
         return solution_objective(prob);
     }},
    {"BestBnd", best_bound},
    {"BestGap", best_gap},
    {"SolvingTime", [](const copt_prob_s& prob) -> Outcome<double> { return prob.last_solve_seconds; }},
}};

// The match is exact and case-sensitive. The result points into the constant table, or is null
// when no entry has the name.
template <class Table>
auto find(const Table& table, std::string_view name) -> decltype(&table[0]) {
    for (const auto& entry : table)
        if (entry.name == name) return &entry;
    return nullptr;
}

// `is_int` is the kind the caller asked for, so the other table is searched. Asking for "ObjVal"
// as an int gives wrong_kind and names COPT_GetDblAttr; a name in neither table gives
// unknown_name.
Failure not_found(std::string_view name, bool is_int) {
    const bool other_kind = is_int ? find(kDoubleAttributes, name) != nullptr : find(kIntAttributes, name) != nullptr;
    if (other_kind)
        return Failure{RetCode::wrong_kind, "attribute '" + std::string(name) + "' is " +
                                                (is_int ? "a double; read it with COPT_GetDblAttr"
                                                        : "an int; read it with COPT_GetIntAttr")};
    return Failure{RetCode::unknown_name, "unknown attribute '" + std::string(name) + "'"};
}

}  // namespace

Outcome<int> get_int_attribute(const copt_prob_s& prob, std::string_view name) {
    const IntAttribute* attribute = find(kIntAttributes, name);
    if (attribute == nullptr) return std::unexpected(not_found(name, true));
    return attribute->get(prob);
}

Outcome<double> get_double_attribute(const copt_prob_s& prob, std::string_view name) {
    const DoubleAttribute* attribute = find(kDoubleAttributes, name);
    if (attribute == nullptr) return std::unexpected(not_found(name, false));
    return attribute->get(prob);
}

}  // namespace copt_highs

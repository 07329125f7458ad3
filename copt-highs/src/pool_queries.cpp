/*
 * Answers reads of the last solve's solutions from prob.pool. Both readers first check the
 * solution index against pool_size, which reports 0 while the model status is kNotset, whatever
 * the pool still holds. Every index is refused in that state, so solutions of an earlier model are
 * not handed out.
 */
#include "pool_queries.hpp"

#include <string>

#include "lazy_constraints.hpp"

namespace copt_highs {
namespace {

Outcome<void> check_index(const copt_prob_s& prob, int k) {
    const int size = pool_size(prob);
    if (k >= 0 && k < size) return {};
    return refuse(RetCode::invalid_argument, "pool solution " + std::to_string(k) + " does not exist: the pool holds " +
                                                 std::to_string(size) + (size == 1 ? " solution" : " solutions"));
}

}  // namespace

int pool_size(const copt_prob_s& prob) noexcept {
    return last_model_status(prob) == HighsModelStatus::kNotset ? 0 : static_cast<int>(prob.pool.size());
}

Outcome<double> pool_objective(const copt_prob_s& prob, int k) {
    if (auto ok = check_index(prob, k); !ok) return std::unexpected(std::move(ok.error()));
    return prob.pool.objective(static_cast<std::size_t>(k));
}

Outcome<void> pool_solution(const copt_prob_s& prob, int k, int count, const int* cols, double* values) {
    if (auto ok = check_index(prob, k); !ok) return ok;
    if (count < 0 || count > prob.num_cols)
        return refuse(RetCode::invalid_argument, "column count " + std::to_string(count) + " is not within 0 and " +
                                                     std::to_string(prob.num_cols));
    // Asking for no columns succeeds even with a null `values`, but only after the solution index
    // has been checked.
    if (count == 0) return {};
    if (values == nullptr) return refuse(RetCode::null_argument, "the value array is null");
    // All column indices are checked before the first value is written, so a refused call leaves
    // the caller's array untouched.
    for (int i = 0; cols != nullptr && i < count; ++i)
        if (cols[i] < 0 || cols[i] >= prob.num_cols)
            return refuse(RetCode::invalid_argument, "entry " + std::to_string(i) + " refers to column " +
                                                         std::to_string(cols[i]) + ", but the problem has " +
                                                         std::to_string(prob.num_cols) + " columns");
    const std::vector<double>& solution = prob.pool.values(static_cast<std::size_t>(k));
    for (int i = 0; i < count; ++i) values[i] = solution[static_cast<std::size_t>(cols != nullptr ? cols[i] : i)];
    return {};
}

}  // namespace copt_highs

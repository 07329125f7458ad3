/*
 * Turns caller-supplied sparse vectors into the layout HiGHS takes, copying only when it must. A
 * first pass over counts and begins proves the ranges valid, a second checks each index and
 * coefficient, and a third looks for repeated indices if some vector is not strictly increasing.
 * The block then either points at the caller's arrays or owns compacted copies. Repeats are found
 * with scratch arrays kept in the problem, so calls on one problem share that state.
 */
#include "sparse_block.hpp"

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "text.hpp"

namespace copt_highs {
namespace {

// `what` is "coefficient" for one entry, "summed coefficient" for repeated ones.
Failure bad_coefficient(const SparseShape& shape, const char* what, int vector, int index, double value,
                        double limit) {
    std::string message = numbered(shape.vector_kind, shape.first_vector + vector) + " has " + what + " ";
    message += number(value);
    message += std::string(" for ") + shape.index_kind + " " + std::to_string(index);
    // An infinite or NaN value is refused for not being finite, so the limit is named only for
    // finite ones.
    if (std::isfinite(value)) {
        message += ", beyond HiGHS's limit of ";
        message += number(limit);
        message += " in magnitude";
    }
    return Failure{RetCode::invalid_argument, std::move(message)};
}

// The bound is strict: a magnitude equal to the limit is refused.
bool coefficient_ok(double value, double limit) { return std::isfinite(value) && std::fabs(value) < limit; }

}  // namespace

// When the layout already fits, the block only borrows the caller's arrays, so they must outlive
// its use.
Outcome<SparseBlock> make_sparse_block(copt_prob_s& prob, const SparseShape& shape, int count, const int* begins,
                                       const int* counts, const int* indices, const double* values) {
    SparseBlock block;
    if (begins == nullptr && counts == nullptr) return block;
    if (begins == nullptr || counts == nullptr)
        return refuse(RetCode::null_argument, std::string(shape.vector_kind) + " begins and " + shape.vector_kind +
                                                  " counts must both be given or both be null");

    // Counts and begins first: they say which part of the entry arrays is read.
    std::int64_t total = 0;
    bool contiguous = true;
    for (int i = 0; i < count; ++i) {
        const int n = counts[i];
        if (n < 0)
            return refuse(RetCode::invalid_argument, numbered(shape.vector_kind, shape.first_vector + i) +
                                                         " has a negative entry count " + std::to_string(n));
        // A begin is checked only for a vector with entries; with a count of 0 the loops below
        // read nothing from it.
        if (n > 0 && begins[i] < 0)
            return refuse(RetCode::invalid_argument, numbered(shape.vector_kind, shape.first_vector + i) +
                                                         " has a negative begin " + std::to_string(begins[i]));
        // Added in 64 bits, so that the int sum begins[i] + counts[i] in the later loops cannot
        // overflow.
        if (static_cast<std::int64_t>(begins[i]) + n > INT_MAX)
            return refuse(RetCode::invalid_argument, numbered(shape.vector_kind, shape.first_vector + i) +
                                                         " ends beyond entry 2147483647");
        // Empty vectors count too, as the begins may be handed on as the starts: with counts 2, 0,
        // 3 the begins 0, 2, 2 are contiguous, but 0, 0, 2 are not.
        if (begins[i] != total) contiguous = false;
        total += n;
        if (total > INT_MAX)
            return refuse(RetCode::invalid_argument, std::string("the ") + shape.vector_kind +
                                                         "s hold more than 2147483647 entries");
    }
    // Comes before the null check, so index and value arrays may be null when all counts are 0.
    if (total == 0) return block;
    if (indices == nullptr || values == nullptr)
        return refuse(RetCode::null_argument, std::string(shape.vector_kind) + " entries are counted but the " +
                                                  shape.index_kind + " index or value array is null");

    const double limit = prob.highs.getOptions().large_matrix_value;
    bool increasing = true;  // within every vector: then no index repeats
    for (int i = 0; i < count; ++i) {
        for (int k = begins[i], end = begins[i] + counts[i]; k < end; ++k) {
            const int j = indices[k];
            if (j < 0 || j >= shape.index_limit)
                return refuse(RetCode::invalid_argument,
                              numbered(shape.vector_kind, shape.first_vector + i) + " refers to " +
                                  shape.index_kind + " " + std::to_string(j) + ", but the problem has " +
                                  std::to_string(shape.index_limit) + " " + shape.index_kind + "s");
            if (!coefficient_ok(values[k], limit))
                return std::unexpected(bad_coefficient(shape, "coefficient", i, j, values[k], limit));
            // The first test also keeps indices[k - 1] from reading before the vector, or before
            // the array at k = 0. Indices 1, 4, 4 clear the flag, and so do 4, 1, which hold no
            // repeat.
            increasing &= k == begins[i] || j > indices[k - 1];
        }
    }
    // Only vectors given out of order are searched for repeats, with a stamp per index.
    bool repeated = false;
    if (!increasing) {
        if (prob.index_stamp.size() < static_cast<std::size_t>(shape.index_limit))
            prob.index_stamp.resize(static_cast<std::size_t>(shape.index_limit), 0);
        for (int i = 0; i < count && !repeated; ++i) {
            // A new stamp for each vector makes older marks stale without clearing the array.
            const std::uint64_t stamp = prob.next_stamp++;
            for (int k = begins[i], end = begins[i] + counts[i]; k < end; ++k) {
                const auto j = static_cast<std::size_t>(indices[k]);
                if (prob.index_stamp[j] == stamp) repeated = true;
                prob.index_stamp[j] = stamp;
            }
        }
    }

    block.num_nonzeros_ = static_cast<int>(total);
    // Unsorted vectors without repeats still pass through uncopied.
    if (contiguous && !repeated) {
        block.starts_ = begins;
        block.indices_ = indices;
        block.values_ = values;
        return block;
    }

    // Compact the entries; a repeated index adds its coefficient to the first entry.
    if (prob.index_stamp.size() < static_cast<std::size_t>(shape.index_limit))
        prob.index_stamp.resize(static_cast<std::size_t>(shape.index_limit), 0);
    // Positions need no reset: one is read only after the stamp shows it was set for the current
    // vector.
    if (prob.index_position.size() < static_cast<std::size_t>(shape.index_limit))
        prob.index_position.resize(static_cast<std::size_t>(shape.index_limit), 0);
    block.owned_ = true;
    block.own_starts_.reserve(static_cast<std::size_t>(count));
    block.own_indices_.reserve(static_cast<std::size_t>(total));
    block.own_values_.reserve(static_cast<std::size_t>(total));
    for (int i = 0; i < count; ++i) {
        // Needs a stamp of its own: reusing the search's would make first entries look like
        // repeats.
        const std::uint64_t stamp = prob.next_stamp++;
        const std::size_t first = block.own_indices_.size();
        block.own_starts_.push_back(static_cast<int>(first));
        for (int k = begins[i], end = begins[i] + counts[i]; k < end; ++k) {
            const auto j = static_cast<std::size_t>(indices[k]);
            if (prob.index_stamp[j] == stamp) {
                // Indices 3, 5, 3 with values 1, 2, 4 become 3, 5 with values 5, 2.
                block.own_values_[static_cast<std::size_t>(prob.index_position[j])] += values[k];
                continue;
            }
            prob.index_stamp[j] = stamp;
            prob.index_position[j] = static_cast<int>(block.own_indices_.size());
            block.own_indices_.push_back(indices[k]);
            block.own_values_.push_back(values[k]);
        }
        // Without repeats the values are unchanged and have already passed the check.
        if (!repeated) continue;
        // Coefficients within the limit can add up to one beyond it. A sum of 0 stays as an entry.
        for (std::size_t e = first; e < block.own_indices_.size(); ++e)
            if (!coefficient_ok(block.own_values_[e], limit))
                return std::unexpected(bad_coefficient(shape, "summed coefficient", i, block.own_indices_[e],
                                                       block.own_values_[e], limit));
    }
    // Replaces the earlier total, which still counted each repeat.
    block.num_nonzeros_ = static_cast<int>(block.own_indices_.size());
    return block;
}

}  // namespace copt_highs

// Sparse vectors as COPT callers give them (a begin and a count per vector,
// possibly with gaps or repeated indices), checked and laid out as HiGHS
// takes them: contiguous from 0, each index at most once per vector.
//
//     auto block = make_sparse_block(prob, shape, num_rows, begins, counts, cols, values);
//     if (!block) return fail(block.error());
//     highs.addRows(..., block->num_nonzeros(), block->starts(), block->indices(), block->values());
//
// When the caller's arrays already have that layout they are used as they are;
// otherwise the block owns compacted copies, with repeated entries summed.
#pragma once

#include <vector>

#include "problem.hpp"
#include "return_codes.hpp"

namespace copt_highs {

// What the vectors and their indices are, for messages ("row", "column"),
// the number the first vector will have in the problem, and the index range.
struct SparseShape {
    const char* vector_kind;
    const char* index_kind;
    int first_vector;
    int index_limit;  // indices lie in [0, index_limit)
};

class SparseBlock {
public:
    [[nodiscard]] int num_nonzeros() const noexcept { return num_nonzeros_; }
    // Null when the block has no entries.
    [[nodiscard]] const int* starts() const noexcept { return owned_ ? own_starts_.data() : starts_; }
    [[nodiscard]] const int* indices() const noexcept { return owned_ ? own_indices_.data() : indices_; }
    [[nodiscard]] const double* values() const noexcept { return owned_ ? own_values_.data() : values_; }

private:
    friend Outcome<SparseBlock> make_sparse_block(copt_prob_s&, const SparseShape&, int, const int*,
                                                  const int*, const int*, const double*);
    int num_nonzeros_ = 0;
    bool owned_ = false;
    const int* starts_ = nullptr;
    const int* indices_ = nullptr;
    const double* values_ = nullptr;
    std::vector<int> own_starts_;
    std::vector<int> own_indices_;
    std::vector<double> own_values_;
};

// Checks `count` vectors (count >= 0) and builds the block. Begins and counts
// are both null for vectors without entries.
[[nodiscard]] Outcome<SparseBlock> make_sparse_block(copt_prob_s& prob, const SparseShape& shape, int count,
                                                     const int* begins, const int* counts, const int* indices,
                                                     const double* values);

}  // namespace copt_highs

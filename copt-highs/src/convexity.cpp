/*
 * Decides whether a HiGHS Hessian times `sign` is convex, by a dense Cholesky factorization of
 * each independent block. check_curvature joins columns linked by a nonzero with union-find,
 * numbers them within their block and passes each packed block to failed_pivot. The first block
 * that is too large or fails settles the verdict. Splitting first keeps the cubic cost of the
 * factorization to small matrices.
 */
#include "convexity.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <vector>

namespace copt_highs {
namespace {

// Relative to the block's largest entry: far above the rounding of the
// factorization of a block of kMaxDenseBlock columns, far below any curvature
// that matters to the solver.
constexpr double kRelativeTolerance = 1e-10;

struct Entry {
    int row;
    int col;
    double value;
};

int find_root(std::vector<int>& parent, int i) {
    while (parent[static_cast<std::size_t>(i)] != i) {
        // Path halving: each visited node is hooked to its grandparent, which keeps later searches
        // short without recursion.
        int& up = parent[static_cast<std::size_t>(i)];
        up = parent[static_cast<std::size_t>(up)];
        i = up;
    }
    return i;
}

// Cholesky of the block's lower triangle (packed by rows) plus tol on the
// diagonal: the local index of the first pivot that is not positive, or -1.
int failed_pivot(std::vector<double>& a, std::size_t m, double tol) {
    // Row i starts after the i(i+1)/2 entries of the rows above it, so entry (2,1) is at 3 + 1 =
    // 4.
    const auto at = [](std::size_t i, std::size_t j) { return i * (i + 1) / 2 + j; };
    for (std::size_t i = 0; i < m; ++i) {
        double* row_i = &a[at(i, 0)];
        for (std::size_t j = 0; j <= i; ++j) {
            const double* row_j = &a[at(j, 0)];
            double sum = row_i[j];
            for (std::size_t k = 0; k < j; ++k) sum -= row_i[k] * row_j[k];
            if (j < i) {
                row_i[j] = sum / row_j[j];
            } else {
                sum += tol;
                // Written as a negation so that NaN fails too. For the block with rows (1, 2) and
                // (2, 1), the second pivot is about 1 - 4 = -3, so index 1 is returned. With rows
                // (1, 1) and (1, 1) it would be 0, and the tolerance lifts it just above.
                if (!(sum > 0.0)) return static_cast<int>(i);
                row_i[i] = std::sqrt(sum);
            }
        }
    }
    return -1;
}

}  // namespace

CurvatureVerdict check_curvature(const HighsHessian& hessian, double sign) {
    const int n = hessian.dim_;
    std::vector<Entry> entries;
    std::vector<int> parent(static_cast<std::size_t>(std::max(n, 0)));
    std::iota(parent.begin(), parent.end(), 0);
    for (int col = 0; col < n; ++col) {
        for (HighsInt k = hessian.start_[static_cast<std::size_t>(col)];
             k < hessian.start_[static_cast<std::size_t>(col) + 1]; ++k) {
            const int row = static_cast<int>(hessian.index_[static_cast<std::size_t>(k)]);
            const double value = sign * hessian.value_[static_cast<std::size_t>(k)];
            // A stored zero must not link two columns. A column without nonzeros joins no block
            // and counts as flat.
            if (value == 0.0) continue;
            entries.push_back({std::max(row, col), std::min(row, col), value});
            if (row != col) parent[static_cast<std::size_t>(find_root(parent, row))] = find_root(parent, col);
        }
    }
    // Columns grouped by block, and each column's place within its block.
    std::vector<std::vector<int>> blocks(static_cast<std::size_t>(std::max(n, 0)));
    std::vector<int> local(static_cast<std::size_t>(std::max(n, 0)), -1);
    for (const Entry& e : entries)
        for (const int j : {e.row, e.col}) {
            if (local[static_cast<std::size_t>(j)] >= 0) continue;
            auto& block = blocks[static_cast<std::size_t>(find_root(parent, j))];
            local[static_cast<std::size_t>(j)] = static_cast<int>(block.size());
            block.push_back(j);
        }
    std::vector<std::vector<Entry>> block_entries(blocks.size());
    for (const Entry& e : entries) block_entries[static_cast<std::size_t>(find_root(parent, e.row))].push_back(e);

    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const std::vector<int>& columns = blocks[b];
        const std::size_t m = columns.size();
        if (m == 0) continue;
        if (m > static_cast<std::size_t>(kMaxDenseBlock))
            return {CurvatureVerdict::Kind::block_too_large, static_cast<int>(m)};
        std::vector<double> packed(m * (m + 1) / 2, 0.0);
        double largest = 0.0;
        for (const Entry& e : block_entries[b]) {
            const auto i = static_cast<std::size_t>(local[static_cast<std::size_t>(e.row)]);
            const auto j = static_cast<std::size_t>(local[static_cast<std::size_t>(e.col)]);
            const std::size_t hi = std::max(i, j);
            const std::size_t lo = std::min(i, j);
            // Entries for the same place add up, so an off-diagonal pair must be stored in one
            // triangle only, or it would count twice.
            packed[hi * (hi + 1) / 2 + lo] += e.value;
            largest = std::max(largest, std::fabs(e.value));
        }
        const int failed = failed_pivot(packed, m, kRelativeTolerance * largest);
        // `failed` is a place within the block; the verdict carries the Hessian's column instead.
        // For block_too_large the same field holds the block's size.
        if (failed >= 0) return {CurvatureVerdict::Kind::not_convex, columns[static_cast<std::size_t>(failed)]};
    }
    return {CurvatureVerdict::Kind::convex};
}

}  // namespace copt_highs

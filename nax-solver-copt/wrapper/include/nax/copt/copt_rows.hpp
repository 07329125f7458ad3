// One constraint batch in the compressed-row layout COPT_AddRows takes, with
// each row ranged by a clamped lower and upper bound (the function's constant
// already moved to the bounds).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "nax/copt/c_string_array.hpp"
#include "nax/core/errors.hpp"
#include "nax/core/functions.hpp"
#include "nax/core/sets.hpp"
#include "nax/solver_api/utils.hpp"

namespace nax::copt {

struct CoptRows {
    std::vector<int> row_starts;
    std::vector<int> row_counts;
    std::vector<int> column_indices;
    std::vector<double> values;
    std::vector<double> lower;
    std::vector<double> upper;
    CStringArray names;
};

// Checks the whole batch and builds its block; changes nothing else. `first_row`
// is the index the batch's first constraint gets.
[[nodiscard]] Result<CoptRows> build_copt_rows(const std::vector<ScalarFunctionType>& functions,
                                               const std::vector<ScalarSetType>& sets,
                                               std::optional<NameList> names, std::uint64_t first_row,
                                               std::uint64_t num_variables);
// The same checks, order and block for functions given as one flat batch.
[[nodiscard]] Result<CoptRows> build_batch_rows(const LinearFunctionBatch& functions,
                                               const std::vector<ScalarSetType>& sets,
                                               std::optional<NameList> names, std::uint64_t first_row,
                                               std::uint64_t num_variables);

}  // namespace nax::copt

// The solve's callback and the solution pool.
#include <numeric>

#include "bounds.hpp"
#include "id_range.hpp"
#include "nax/copt/optimizer.hpp"

namespace nax::copt {
namespace {

// The nouns handed to check_ids with each pool index it checks.
constexpr IdKind kPoolSolutions{"pool solution", "pool solutions"};

}  // namespace

// Both pointers go to COPT unchanged and nothing here keeps what userdata points to alive, so the
// caller must do so for as long as COPT can call cb.
Status CoptOptimizer::set_callback(COPT_CallbackFn* cb, int contexts, void* userdata) {
    return call_optional("COPT_SetCallback", &CoptApi::COPT_SetCallback, cb, contexts, userdata);
}

Result<int> CoptOptimizer::pool_size() const { return attribute<int>("PoolSols", "COPT_GetIntAttr(PoolSols)"); }

// Turns a caller's k into COPT's int index, checked against the pool size read in this same call.
// With 3 solutions, 0 to 2 pass and 3 is refused.
OpResult<int> CoptOptimizer::pool_index(std::uint64_t k) const {
    auto size = pool_size();
    if (!size) return std::unexpected(OpError(size.error()));
    // A negative size cast to unsigned would become a huge count and let nearly any k through;
    // taken as 0, it leaves no valid index.
    const auto count = static_cast<std::uint64_t>(*size > 0 ? *size : 0);
    if (auto in_range = check_ids({&k, 1}, count, kPoolSolutions); !in_range)
        return std::unexpected(std::move(in_range.error()));
    // Nothing is lost in the cast: k is below a count that itself came from an int.
    return static_cast<int>(k);
}

// The entry point is looked up before k is checked, so a library without it reports that first,
// even for a bad k.
OpResult<double> CoptOptimizer::pool_objective_value(std::uint64_t k) const {
    auto entry = optional_entry(*api_, &CoptApi::COPT_GetPoolObjVal, "COPT_GetPoolObjVal");
    if (!entry) return std::unexpected(OpError(entry.error()));
    auto index = pool_index(k);
    if (!index) return std::unexpected(std::move(index.error()));
    double value = 0.0;
    if (auto read = copt_call(*api_, "COPT_GetPoolObjVal", *entry, prob_.get(), *index, &value); !read)
        return std::unexpected(OpError(read.error()));
    return value;
}

// The result follows the order of ids: values[i] belongs to (*ids)[i]. An absent list means every
// column, whereas a present but empty one asks for none.
OpResult<std::vector<double>> CoptOptimizer::pool_solution(std::uint64_t k,
                                                           const std::optional<std::vector<std::uint64_t>>& ids) const {
    auto entry = optional_entry(*api_, &CoptApi::COPT_GetPoolSolution, "COPT_GetPoolSolution");
    if (!entry) return std::unexpected(OpError(entry.error()));
    if (ids) {
        if (auto in_range = check_variable_ids(*ids); !in_range) return std::unexpected(std::move(in_range.error()));
    }
    auto index = pool_index(k);
    if (!index) return std::unexpected(std::move(index.error()));
    // The ids are below the column count, which fits COPT's int.
    std::vector<int> columns;
    if (ids) {
        columns.assign(ids->begin(), ids->end());
    } else {
        columns.resize(num_variables_);
        std::iota(columns.begin(), columns.end(), 0);
    }
    std::vector<double> values(columns.size());
    auto read = copt_call(*api_, "COPT_GetPoolSolution", *entry, prob_.get(), *index, static_cast<int>(columns.size()),
                          static_cast<const int*>(data_or_null(columns)), data_or_null(values));
    if (!read) return std::unexpected(OpError(read.error()));
    return values;
}

}  // namespace nax::copt

#include "id_range.hpp"

#include <string>

#include "nax/copt/optimizer.hpp"

namespace nax::copt {

OpStatus check_ids(std::span<const std::uint64_t> ids, std::uint64_t count, const IdKind& kind) {
    for (const std::uint64_t id : ids) {
        if (id < count) continue;
        return std::unexpected(OpError{ErrorKind::OutOfRange,
                                       std::string(kind.singular) + " index " + std::to_string(id) +
                                           " is out of range (the model has " + std::to_string(count) + " " +
                                           kind.plural + ")"});
    }
    return {};
}

OpStatus CoptOptimizer::check_variable_ids(std::span<const std::uint64_t> ids) const {
    return check_ids(ids, num_variables_, kVariableIds);
}

OpStatus CoptOptimizer::check_constraint_ids(std::span<const std::uint64_t> ids) const {
    return check_ids(ids, num_constraints_, kConstraintIds);
}

}  // namespace nax::copt

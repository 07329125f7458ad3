// Reading back what the model holds: names, bounds, types, objective and
// matrix coefficients, rows, and the objective's sense and constant.
#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>

#include "id_range.hpp"
#include "nax/copt/optimizer.hpp"
#include "nax/copt/utils.hpp"
#include "nax/text/utf8.hpp"

namespace nax::copt {
namespace {

// The ids asked for, checked against `count`: the given ones, or all of them in order.
OpResult<std::vector<int>> listed_indices(const CoptOptimizer::IdList& ids, std::uint64_t count, const IdKind& kind) {
    // An absent list and an empty one differ: absent gives 0 to count - 1, while a present but
    // empty list gives no indices at all. Results of the readers below line up with this vector,
    // position by position.
    std::vector<int> indices;
    if (!ids) {
        indices.resize(count);
        std::iota(indices.begin(), indices.end(), 0);
        return indices;
    }
    // The range check comes before the narrowing to int, so an oversized 64-bit id is refused
    // rather than cut down to some other valid index.
    if (auto in_range = check_ids(*ids, count, kind); !in_range) return std::unexpected(std::move(in_range.error()));
    if (auto fits = checked_c_int(ids->size(), "id count"); !fits) return std::unexpected(OpError(fits.error()));
    // Below the count, which COPT holds as an int.
    indices.assign(ids->begin(), ids->end());
    return indices;
}

// COPT's infinite bounds as infinities, the reverse of clamping them on the way in.
double from_copt_bound(double bound) {
    // The comparisons include the limit itself: a bound of exactly NAX_COPT_INFINITY becomes
    // infinity, and so does anything larger, while 5.0 comes back unchanged.
    if (bound >= NAX_COPT_INFINITY) return std::numeric_limits<double>::infinity();
    if (bound <= -NAX_COPT_INFINITY) return -std::numeric_limits<double>::infinity();
    return bound;
}

// Reads each name with two calls to the same entry point: the first, with a null buffer of length
// 0, asks for the size, and the second fills a buffer of that size. Columns and rows share this
// code because the entry point is a parameter. The first failure ends the loop and discards the
// names read so far.
template <class Entry>
OpResult<std::vector<std::string>> read_names(const CoptApi& api, copt_prob* prob, Entry* CoptApi::*member,
                                                     const char* entry_name, const std::vector<int>& indices) {
    auto entry = optional_entry(api, member, entry_name);
    if (!entry) return std::unexpected(OpError(entry.error()));
    std::vector<std::string> names;
    names.reserve(indices.size());
    std::vector<char> buffer;
    for (const int index : indices) {
        int size = 0;
        if (auto asked = copt_call(api, entry_name, *entry, prob, index, nullptr, 0, &size); !asked)
            return std::unexpected(OpError(asked.error()));
        // At least one byte, so that data() is a real buffer even for a reported size of 0.
        // Refilling with zeros also keeps the tail of a longer previous name from showing through
        // when the buffer is reused.
        buffer.assign(static_cast<std::size_t>(std::max(size, 1)), '\0');
        if (auto read = copt_call(api, entry_name, *entry, prob, index, buffer.data(), static_cast<int>(buffer.size()),
                                  &size);
            !read)
            return std::unexpected(OpError(read.error()));
        // The scan stops at the terminator or at the end of the buffer, so the result is right
        // whether or not the size counts the terminator. A size of 4 holding "abc" and a zero byte
        // gives three characters.
        names.emplace_back(buffer.data(), strnlen(buffer.data(), buffer.size()));
    }
    return names;
}

// One piece of information of the listed columns or rows, the call named as "COPT_GetColInfo(LB)".
template <class Entry>
OpResult<std::vector<double>> read_info(const CoptApi& api, copt_prob* prob, Entry* entry, const char* entry_name,
                                        const char* info_name, const std::vector<int>& indices) {
    std::vector<double> values(indices.size(), 0.0);
    // With nothing to ask for, COPT is not called.
    if (indices.empty()) return values;
    if (auto read = copt_call(api, NamedContext{entry_name, info_name}, entry, prob, info_name,
                              static_cast<int>(indices.size()), indices.data(), values.data());
        !read)
        return std::unexpected(OpError(read.error()));
    return values;
}

// Makes two separate reads over the same indices, "LB" then "UB", so entry k of both lists belongs
// to indices[k]. Both must succeed before anything is returned; there is no result with only one
// side.
template <class Entry>
OpResult<CoptOptimizer::BoundLists> read_bounds(const CoptApi& api, copt_prob* prob, Entry* CoptApi::*member,
                                                const char* entry_name, const std::vector<int>& indices) {
    // The lookup comes before the list is looked at, so a library without the entry point gives an
    // error even for an empty list.
    auto entry = optional_entry(api, member, entry_name);
    if (!entry) return std::unexpected(OpError(entry.error()));
    auto lower = read_info(api, prob, *entry, entry_name, "LB", indices);
    if (!lower) return std::unexpected(std::move(lower.error()));
    auto upper = read_info(api, prob, *entry, entry_name, "UB", indices);
    if (!upper) return std::unexpected(std::move(upper.error()));
    // The conversion is done here and not in read_info, because objective_coefficients uses
    // read_info too and returns its numbers as COPT gave them.
    std::ranges::transform(*lower, lower->begin(), from_copt_bound);
    std::ranges::transform(*upper, upper->begin(), from_copt_bound);
    return CoptOptimizer::BoundLists{std::move(*lower), std::move(*upper)};
}

}  // namespace

// Ids are validated against this object's own variable count before COPT sees them, so a bad id
// yields the id error and not a COPT code. The other list readers below follow the same two steps:
// resolve the ids, then read.
OpResult<std::vector<std::string>> CoptOptimizer::variable_names(const IdList& vars) const {
    auto indices = listed_indices(vars, num_variables_, kVariableIds);
    if (!indices) return std::unexpected(std::move(indices.error()));
    return read_names(*api_, prob_.get(), &CoptApi::COPT_GetColName, "COPT_GetColName", *indices);
}

OpResult<std::vector<std::string>> CoptOptimizer::constraint_names(const IdList& cons) const {
    auto indices = listed_indices(cons, num_constraints_, kConstraintIds);
    if (!indices) return std::unexpected(std::move(indices.error()));
    return read_names(*api_, prob_.get(), &CoptApi::COPT_GetRowName, "COPT_GetRowName", *indices);
}

OpResult<CoptOptimizer::BoundLists> CoptOptimizer::variable_bounds(const IdList& vars) const {
    auto indices = listed_indices(vars, num_variables_, kVariableIds);
    if (!indices) return std::unexpected(std::move(indices.error()));
    return read_bounds(*api_, prob_.get(), &CoptApi::COPT_GetColInfo, "COPT_GetColInfo", *indices);
}

// Row bounds come as a lower and an upper list like those of variables, so a row open on one side
// shows an infinity there.
OpResult<CoptOptimizer::BoundLists> CoptOptimizer::constraint_bounds(const IdList& cons) const {
    auto indices = listed_indices(cons, num_constraints_, kConstraintIds);
    if (!indices) return std::unexpected(std::move(indices.error()));
    return read_bounds(*api_, prob_.get(), &CoptApi::COPT_GetRowInfo, "COPT_GetRowInfo", *indices);
}

OpResult<std::vector<char>> CoptOptimizer::variable_types(const IdList& vars) const {
    auto indices = listed_indices(vars, num_variables_, kVariableIds);
    if (!indices) return std::unexpected(std::move(indices.error()));
    auto entry = optional_entry(*api_, &CoptApi::COPT_GetColType, "COPT_GetColType");
    if (!entry) return std::unexpected(OpError(entry.error()));
    // The 'C' is only a filler of the right length; the call below writes the type characters over
    // it.
    std::vector<char> types(indices->size(), 'C');
    if (indices->empty()) return types;
    if (auto read = copt_call(*api_, "COPT_GetColType", *entry, prob_.get(), static_cast<int>(indices->size()),
                              indices->data(), types.data());
        !read)
        return std::unexpected(OpError(read.error()));
    return types;
}

// Only the linear coefficients, read from the "Obj" column information; the quadratic terms are
// not included.
OpResult<std::vector<double>> CoptOptimizer::objective_coefficients(const IdList& vars) const {
    auto indices = listed_indices(vars, num_variables_, kVariableIds);
    if (!indices) return std::unexpected(std::move(indices.error()));
    auto entry = optional_entry(*api_, &CoptApi::COPT_GetColInfo, "COPT_GetColInfo");
    if (!entry) return std::unexpected(OpError(entry.error()));
    return read_info(*api_, prob_.get(), *entry, "COPT_GetColInfo", "Obj", *indices);
}

OpResult<double> CoptOptimizer::coefficient(std::uint64_t con, std::uint64_t var) const {
    // The single id is passed as a span of length one, which lets the list checks serve here. Both
    // checks must pass before the casts to int below.
    if (auto in_range = check_constraint_ids({&con, 1}); !in_range) return std::unexpected(std::move(in_range.error()));
    if (auto in_range = check_variable_ids({&var, 1}); !in_range) return std::unexpected(std::move(in_range.error()));
    double value = 0.0;
    // COPT takes the column first and the row second, the reverse of this method's parameters:
    // coefficient(2, 5) asks for column 5, row 2. Swapping them would go unnoticed whenever both
    // indices are in range.
    if (auto read = call_optional("COPT_GetElem", &CoptApi::COPT_GetElem, static_cast<int>(var), static_cast<int>(con),
                                  &value);
        !read)
        return std::unexpected(OpError(read.error()));
    return value;
}

// Fetches one row in two steps, like the names: the first call passes null arrays of length 0 to
// learn how many entries there are, the second fills arrays of that size. The reported begin and
// count then select the slice to return, after a check against the array length.
OpResult<CoptOptimizer::RowEntries> CoptOptimizer::row(std::uint64_t con) const {
    if (auto in_range = check_constraint_ids({&con, 1}); !in_range) return std::unexpected(std::move(in_range.error()));
    auto entry = optional_entry(*api_, &CoptApi::COPT_GetRows, "COPT_GetRows");
    if (!entry) return std::unexpected(OpError(entry.error()));
    const int index = static_cast<int>(con);
    int begin = 0;
    int count = 0;
    int size = 0;
    if (auto asked = copt_call(*api_, "COPT_GetRows", *entry, prob_.get(), 1, &index, &begin, &count, nullptr,
                               nullptr, 0, &size);
        !asked)
        return std::unexpected(OpError(asked.error()));
    // A negative size is treated as zero, since converting it to std::size_t would request an
    // enormous allocation. The check after the second call then accepts only a count of zero.
    std::vector<int> cols(static_cast<std::size_t>(std::max(size, 0)));
    std::vector<double> values(cols.size());
    if (auto read = copt_call(*api_, "COPT_GetRows", *entry, prob_.get(), 1, &index, &begin, &count, cols.data(),
                              values.data(), static_cast<int>(cols.size()), &size);
        !read)
        return std::unexpected(OpError(read.error()));
    // Only what COPT says the row holds, within what was handed to it.
    if (begin < 0 || count < 0 || static_cast<std::size_t>(begin) + static_cast<std::size_t>(count) > cols.size())
        return std::unexpected(OpError(BackendState{"COPT_GetRows reported entries beyond its arrays"}));
    RowEntries row;
    // The slice starts at `begin`, not at the front of the array. With begin 1 and count 2,
    // positions 1 and 2 are taken from both arrays, which keeps each variable paired with its
    // coefficient.
    row.vars.assign(cols.begin() + begin, cols.begin() + begin + count);
    row.coefficients.assign(values.begin() + begin, values.begin() + begin + count);
    return row;
}

Result<bool> CoptOptimizer::objective_maximizes() const {
    auto sense = attribute<int>("ObjSense", "COPT_GetIntAttr(ObjSense)");
    if (!sense) return std::unexpected(std::move(sense.error()));
    // A sense of -1 means maximize; any other value reads as false.
    return *sense == -1;
}

Result<double> CoptOptimizer::objective_constant() const {
    return attribute<double>("ObjConst", "COPT_GetDblAttr(ObjConst)");
}

}  // namespace nax::copt

// CoptOptimizer::add_variable_block: columns from arrays read in place.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "bounds.hpp"
#include "column_checks.hpp"
#include "nax/copt/c_string_array.hpp"
#include "nax/copt/optimizer.hpp"

namespace nax::copt {
namespace {

// A side's length and NaN check, as expand_bounds makes them.
Status check_side(const std::optional<std::span<const double>>& side, std::uint64_t n, const char* label) {
    // An absent side is valid and needs no check; a present one must have exactly n entries, even
    // when n is 0.
    if (!side) return {};
    if (auto ok = ensure_len(side->size(), n, label); !ok) return ok;
    return check_no_nan(*side, label);
}

bool is_column_type(char type) { return type == 'C' || type == 'B' || type == 'I'; }

// The type array COPT receives: null for absent types, the caller's bytes when they
// are valid, else an array of COPT's type characters made here.
class TypeArray {
public:
    // Meant to be called once per object, as the code-point branch appends to owned_. In the byte
    // branch data_ points into the caller's array, which must then stay alive until COPT has read
    // it. When the types are absent no branch runs and data_ stays null.
    [[nodiscard]] Status make(const ColumnTypes& types, std::uint64_t n) {
        if (const auto* single = std::get_if<char32_t>(&types)) {
            auto type = map_variable_type(*single);
            if (!type) return std::unexpected(std::move(type.error()));
            // A single type stands for the whole block, so it is repeated n times: COPT takes one
            // character per column.
            owned_.assign(n, *type);
            data_ = owned_.data();
        } else if (const auto* bytes = std::get_if<std::span<const char>>(&types)) {
            if (auto ok = ensure_len(bytes->size(), n, "variable types"); !ok) return ok;
            bool valid = true;
            // The loop runs over every byte without leaving early; the offending one is searched
            // for only after something has failed.
            for (const char type : *bytes) valid &= is_column_type(type);
            if (!valid) {
                const auto bad = std::ranges::find_if_not(*bytes, is_column_type);
                // The mapping is called just for its error, so it must refuse every byte that
                // is_column_type refuses. The cast to unsigned char keeps a byte such as 0xE9 at
                // 233, where a signed char would widen to a huge code point in the message.
                return std::unexpected(map_variable_type(static_cast<unsigned char>(*bad)).error());
            }
            data_ = bytes->data();
        } else if (const auto* points = std::get_if<std::span<const char32_t>>(&types)) {
            if (auto ok = ensure_len(points->size(), n, "variable types"); !ok) return ok;
            // Reserved up front for exactly n characters, and data_ is taken only after the loop,
            // so no growth can leave it dangling.
            owned_.reserve(n);
            for (const char32_t point : *points) {
                auto type = map_variable_type(point);
                if (!type) return std::unexpected(std::move(type.error()));
                owned_.push_back(*type);
            }
            data_ = owned_.data();
        }
        return {};
    }
    // Null when absent or empty.
    [[nodiscard]] const char* data() const { return data_; }

private:
    std::vector<char> owned_;
    const char* data_ = nullptr;
};

const double* data_of(const std::optional<std::span<const double>>& side) {
    return side && !side->empty() ? side->data() : nullptr;
}

// `count` bounds of a side from `begin`, clamped into `buffer` when the side needs it.
const double* side_chunk(const double* side, bool clamp, std::size_t begin, std::size_t count,
                         std::vector<double>& buffer) {
    // A side that needs no clamping is passed as a pointer into the caller's own array, and
    // `buffer` is left alone.
    if (!side || !clamp) return side ? side + begin : nullptr;
    // The returned pointer is valid only until the next chunk overwrites this buffer, so the two
    // sides need a buffer each.
    buffer.resize(count);
    std::transform(side + begin, side + begin + count, buffer.begin(), clamp_to_copt);
    return buffer.data();
}

}  // namespace

Result<std::uint64_t> CoptOptimizer::add_variable_block(std::uint64_t n, const ColumnBlockView& block,
                                                        std::optional<NameList> names, BeforeAdd* before_add) {
    // Taken before the loop raises num_variables_; this is the index of the first new column and
    // the value returned.
    const std::uint64_t first = num_variables_;
    // Guarantees that n fits an int, which the cast of each chunk size below relies on.
    auto count = checked_c_int(n, "variable count");
    if (!count) return std::unexpected(std::move(count.error()));
    if (n > std::numeric_limits<std::uint64_t>::max() - first) return invalid_input("variable count overflow");

    if (auto ok = check_side(block.lower, n, "lower bounds"); !ok) return std::unexpected(std::move(ok.error()));
    if (auto ok = check_side(block.upper, n, "upper bounds"); !ok) return std::unexpected(std::move(ok.error()));
    const double* lower = data_of(block.lower);
    const double* upper = data_of(block.upper);
    // Takes the sides after data_of, so an absent or empty one is a null pointer. `first` is
    // passed along with the sides, as the block's columns are numbered from there.
    if (auto ok = check_bound_order(first, n, lower, upper); !ok) return std::unexpected(std::move(ok.error()));
    TypeArray types;
    if (auto ok = types.make(block.types, n); !ok) return std::unexpected(std::move(ok.error()));
    if (block.objective) {
        if (auto ok = ensure_len(block.objective->size(), n, "objective coefficients"); !ok)
            return std::unexpected(std::move(ok.error()));
        bool valid = true;
        // The strict comparison also refuses infinities and the limit itself.
        for (const double cost : *block.objective) valid &= std::fabs(cost) < NAX_COPT_INFINITY;  // NaN fails
        if (!valid) {
            // The second pass runs only after a failure, to produce the error for the first bad
            // coefficient.
            for (const double cost : *block.objective)
                if (auto ok = check_objective_coefficient(cost); !ok) return std::unexpected(std::move(ok.error()));
        }
    }
    const double* objective = data_of(block.objective);
    std::optional<CStringArray> column_names;
    if (names) {
        if (auto ok = ensure_len(names->size(), n, "variable names"); !ok)
            return std::unexpected(std::move(ok.error()));
        // The names are moved from here on; column_names owns them and must outlive the loop,
        // because name_data points into it.
        auto made = CStringArray::New(std::move(*names), "variable name");
        if (!made) return std::unexpected(std::move(made.error()));
        column_names.emplace(std::move(*made));
    }
    const char* const* name_data = column_names ? column_names->data() : nullptr;

    // Decided per side over the whole block, so one out-of-range lower bound sends all lower
    // bounds through the buffer while the upper ones may still be read in place.
    const bool clamp_lower = lower && !in_copt_range(*block.lower);
    const bool clamp_upper = upper && !in_copt_range(*block.upper);
    // Whole, or in chunks whose clamped bounds fit buffers of kClampChunk.
    const std::size_t chunk = clamp_lower || clamp_upper ? kClampChunk : static_cast<std::size_t>(n);
    std::vector<double> lower_buffer;
    std::vector<double> upper_buffer;
    // Reserving before the first COPT call means that running out of memory here happens while the
    // model is still unchanged. No later resize exceeds this capacity.
    if (clamp_lower) lower_buffer.reserve(std::min<std::size_t>(chunk, n));
    if (clamp_upper) upper_buffer.reserve(std::min<std::size_t>(chunk, n));
    // Called once, after every check has passed and before COPT is touched. It is also called for
    // n = 0, where the loop below does not run.
    if (before_add) before_add->ready(first, n);
    // Without clamping, chunk equals n and there is a single call. With it, a block of kClampChunk
    // + 1 columns takes two calls, the second adding one column.
    for (std::size_t begin = 0; begin < n; begin += chunk) {
        const std::size_t size = std::min<std::size_t>(chunk, n - begin);
        auto added = call("COPT_AddCols", &CoptApi::COPT_AddCols, static_cast<int>(size),
                          objective ? objective + begin : nullptr, nullptr, nullptr, nullptr, nullptr,
                          types.data() ? types.data() + begin : nullptr,
                          side_chunk(lower, clamp_lower, begin, size, lower_buffer),
                          side_chunk(upper, clamp_upper, begin, size, upper_buffer),
                          name_data ? name_data + begin : nullptr);
        if (!added) return std::unexpected(std::move(added.error()));
        // Counted after each chunk and not at the end: if a later chunk fails, the columns already
        // added stay in the model, and the count must match them for later ids to be right.
        num_variables_ += size;
        invalidate_solution();
    }
    return first;
}

}  // namespace nax::copt

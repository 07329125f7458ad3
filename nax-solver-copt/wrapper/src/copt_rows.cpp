/*
 * Turns batches of linear constraints into the row starts, counts, column indices, values and
 * bounds that the solver reads. Function objects and split arrays both go through build_rows,
 * which checks and writes row by row. Compressed rows take another path: build_csr_rows checks
 * them in bulk and keeps reading the caller's arrays, copying bounds only when they must be
 * clamped. In each path a refusal returns an error instead of a partial batch. The block methods
 * finally expose the result as raw pointers.
 */
#include "nax/copt/copt_rows.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "bounds.hpp"
#include "function_terms.hpp"
#include "nax/text/format.hpp"

namespace nax::copt {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

std::unexpected<NaxError> not_finite(const char* what, double value) {
    std::string message = what;
    message += " must be finite, got ";
    append_double(message, value);
    return invalid_input(std::move(message));
}

struct RowBounds {
    double lower;
    double upper;
};

// The set's bounds before the constant moves over; Equal and Between must be
// ordered (which NaN never is).
Result<RowBounds> set_bounds(const ScalarSetType& set, std::uint64_t row) {
    RowBounds bounds{};
    bool needs_order = false;
    if (const auto* at_least = std::get_if<AtLeast>(&set)) {
        bounds = {at_least->value, kInf};
    } else if (const auto* at_most = std::get_if<AtMost>(&set)) {
        bounds = {-kInf, at_most->value};
    } else if (const auto* equal = std::get_if<Equal>(&set)) {
        bounds = {equal->value, equal->value};
        needs_order = true;
    } else {
        const auto& between = std::get<Between>(set);
        bounds = {between.lower, between.upper};
        needs_order = true;
    }
    // Written as a negation so that a NaN bound is refused too. One-sided sets skip this test, and
    // build_rows catches their NaN after subtracting the constant.
    if (needs_order && !(bounds.upper >= bounds.lower)) {
        std::string message = "constraint " + std::to_string(row) + " has invalid bounds [";
        append_double(message, bounds.lower);
        message += ", ";
        append_double(message, bounds.upper);
        message += ']';
        return invalid_input(std::move(message));
    }
    return bounds;
}

// One function of a split batch: its variables, and its coefficients where the
// block's values already hold them.
struct SplitRow {
    // Both spans borrow the batch's arrays, so a SplitRow must not outlive them.
    std::span<const std::uint64_t> variables;
    std::span<const double> coefficients;
    double constant_term;
    [[nodiscard]] double constant() const { return constant_term; }
};

// This template and the SplitRow overload below give build_rows one way to count terms, whichever
// kind of row it reads. The for_each_term pair does the same for visiting them.
template <class Row>
std::size_t term_count_of(const Row& function) {
    return function.terms().size();
}
inline std::size_t term_count_of(const SplitRow& function) { return function.variables.size(); }

// Calls each(variable, coefficient) for the function's terms in order, stopping
// at the first refusal.
template <class Row, class Each>
Status for_each_term(const Row& function, Each&& each) {
    for (const LinearTerm& term : function.terms())
        if (auto ok = each(term.variable, term.coefficient); !ok) return ok;
    return {};
}
template <class Each>
Status for_each_term(const SplitRow& function, Each&& each) {
    for (std::size_t k = 0; k < function.variables.size(); ++k)
        if (auto ok = each(function.variables[k], function.coefficients[k]); !ok) return ok;
    return {};
}

// The one builder behind every form of a batch: `row(i)` reads function i. The
// values are either copied from the rows into `values` (empty), or, for split
// rows, already in `values` and only checked.
template <class Row>
Result<CoptRows> build_rows(std::size_t n, std::size_t total_terms, Row row, const std::vector<ScalarSetType>& sets,
                            std::optional<NameList> names, std::uint64_t first_row, std::uint64_t num_variables,
                            std::vector<double> values = {}) {
    // Decided from the type that row(i) returns. When true, values already holds the coefficients
    // and must not be appended to, or each would appear twice.
    constexpr bool kValuesInPlace = std::is_same_v<std::invoke_result_t<Row&, std::size_t>, SplitRow>;
    // The loop below reads sets[i] without a bounds check, so the lengths must agree first.
    if (auto ok = ensure_len(sets.size(), n, "constraint sets"); !ok) return std::unexpected(std::move(ok.error()));
    if (names) {
        if (auto ok = ensure_len(names->size(), n, "constraint names"); !ok)
            return std::unexpected(std::move(ok.error()));
    }

    // Reserved, not sized: every entry is written once, in order.
    std::vector<int> row_starts;
    std::vector<int> row_counts;
    std::vector<int> column_indices;
    std::vector<double> lower;
    std::vector<double> upper;
    row_starts.reserve(n);
    row_counts.reserve(n);
    column_indices.reserve(total_terms);
    if constexpr (!kValuesInPlace) values.reserve(total_terms);
    lower.reserve(n);
    upper.reserve(n);

    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t row_index = first_row + i;
        // FunctionTerms cannot be copied because its span may point into itself. The returned
        // object is constructed directly in this variable, which keeps that span valid.
        const auto function = row(i);
        const double constant = function.constant();
        if (!std::isfinite(constant)) return not_finite("constraint constant", constant);
        // The offset has to fit an int before the cast below. Rows of 2 and 3 terms get starts 0
        // and 2; no closing offset is stored, as row_counts gives the lengths.
        if (column_indices.size() > static_cast<std::size_t>(INT_MAX))
            return invalid_input("constraint matrix offset exceeds COPT's c_int range");
        row_starts.push_back(static_cast<int>(column_indices.size()));
        const std::size_t count = term_count_of(function);
        if (count > static_cast<std::size_t>(INT_MAX))
            return invalid_input("constraint nonzero count exceeds COPT's c_int range");
        row_counts.push_back(static_cast<int>(count));
        auto terms = for_each_term(function, [&](std::uint64_t variable, double coefficient) -> Status {
            // The model's range is tested before the coefficient, so a term with both faults is
            // reported by its variable. The int limit comes last and must precede the narrowing
            // cast.
            if (variable >= num_variables) return std::unexpected<NaxError>(InvalidVariableIndex{variable});
            if (!std::isfinite(coefficient)) return not_finite("constraint coefficient", coefficient);
            if (variable > static_cast<std::uint64_t>(INT_MAX))
                return invalid_input("variable index exceeds COPT's c_int range");
            column_indices.push_back(static_cast<int>(variable));
            if constexpr (!kValuesInPlace) values.push_back(coefficient);
            return {};
        });
        if (!terms) return std::unexpected(std::move(terms.error()));
        auto bounds = set_bounds(sets[i], row_index);
        if (!bounds) return std::unexpected(std::move(bounds.error()));
        // Moving the constant to the bounds shifts both sides: x + 2 within [1, 5] becomes x
        // within [-1, 3]. An infinite side stays infinite, since the constant is finite.
        const double lo = bounds->lower - constant;
        const double up = bounds->upper - constant;
        // With a finite constant, NaN can only come from the set itself, as in an AtMost or
        // AtLeast holding NaN.
        if (std::isnan(lo) || std::isnan(up))
            return invalid_input("constraint " + std::to_string(row_index) + " produces a NaN bound");
        lower.push_back(clamp_to_copt(lo));
        upper.push_back(clamp_to_copt(up));
    }

    // Without given names the rows are numbered from first_row: first row 5 and three rows give
    // c5, c6 and c7. Names are read last, so a faulty row is reported before a faulty name.
    auto row_names = names ? CStringArray::New(std::move(*names), "constraint name")
                           : CStringArray::Numbered("c", first_row, n, "constraint name");
    if (!row_names) return std::unexpected(std::move(row_names.error()));
    return CoptRows{std::move(row_starts), std::move(row_counts), std::move(column_indices), std::move(values),
                    std::move(lower),      std::move(upper),      std::move(*row_names)};
}

// A shape that would make the row views read out of bounds.
bool consistent(const CsrRowsView& rows) {
    const std::size_t n = rows.lower.size();
    if (rows.upper.size() != n || rows.starts.size() != n + 1 || rows.starts[0] != 0) return false;
    if (rows.values.size() != rows.columns.size() ||
        static_cast<std::size_t>(rows.starts[n]) != rows.columns.size())
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (rows.starts[i + 1] < rows.starts[i]) return false;
    return true;
}

// Whether every entry and every bound passes, in one plain pass over each array
// (which the compiler vectorizes): the usual case, which then needs no walk in
// row order. A negative column, cast, lies beyond any count of columns.
bool all_valid(const CsrRowsView& rows, std::uint64_t num_variables) {
    // Capped before narrowing, since a count of 2^32 would otherwise become 0 and refuse every
    // column.
    const auto limit = static_cast<std::uint32_t>(std::min<std::uint64_t>(num_variables, UINT32_MAX));
    bool valid = true;
    for (const int column : rows.columns) valid &= static_cast<std::uint32_t>(column) < limit;
    // Infinity exceeds the largest double and NaN compares false, so this one test stands for
    // isfinite.
    for (const double value : rows.values) valid &= std::fabs(value) <= std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < rows.lower.size(); ++i) valid &= rows.lower[i] <= rows.upper[i];
    return valid;
}

// The first refusal in row order, as build_rows reports it.
NaxError first_refusal(const CsrRowsView& rows, std::uint64_t first_row, std::uint64_t num_variables) {
    for (std::size_t i = 0; i < rows.lower.size(); ++i) {
        for (auto k = static_cast<std::size_t>(rows.starts[i]); k < static_cast<std::size_t>(rows.starts[i + 1]); ++k) {
            const int column = rows.columns[k];
            if (column < 0) return InvalidInput{"negative variable index " + std::to_string(column)};
            if (static_cast<std::uint64_t>(column) >= num_variables)
                return InvalidVariableIndex{static_cast<std::uint64_t>(column)};
            if (!std::isfinite(rows.values[k])) return not_finite("constraint coefficient", rows.values[k]).error();
        }
        auto bounds = set_bounds(Between{rows.lower[i], rows.upper[i]}, first_row + i);
        if (!bounds) return std::move(bounds.error());
    }
    // Each failure in all_valid has a matching test above, so build_csr_rows does not end up here;
    // the function still needs a value to return.
    return Other{"compressed rows refused without a refused entry"};
}

std::vector<double> clamped(std::span<const double> bounds) {
    std::vector<double> out;
    out.reserve(bounds.size());
    for (const double bound : bounds) out.push_back(clamp_to_copt(bound));
    return out;
}

}  // namespace

// The pointers lead into this object's own vectors, so the block is usable only while the object
// lives and stays unchanged.
RowBlock CoptRows::block() const {
    return {data_or_null(row_starts), data_or_null(row_counts), data_or_null(column_indices), data_or_null(values),
            data_or_null(lower),      data_or_null(upper),      names.data()};
}

// An empty clamped vector means the original bounds were already in range, and the view's array is
// passed on instead. The view's arrays must therefore outlive the use of the block. Without names
// the name pointer is null.
RowBlock CsrRows::block() const {
    return {data_or_null(view_.starts),
            data_or_null(counts_),
            data_or_null(view_.columns),
            data_or_null(view_.values),
            clamped_lower_.empty() ? data_or_null(view_.lower) : clamped_lower_.data(),
            clamped_upper_.empty() ? data_or_null(view_.upper) : clamped_upper_.data(),
            names_ ? names_->data() : nullptr};
}

Result<CsrRows> build_csr_rows(const CsrRowsView& rows, std::optional<NameList> names, std::uint64_t first_row,
                               std::uint64_t num_variables) {
    // Has to be first: the later steps index the arrays through starts and rely on equal lengths.
    if (!consistent(rows)) return invalid_input("compressed rows have inconsistent starts, lengths or bounds");
    const std::size_t n = rows.lower.size();
    if (names) {
        if (auto ok = ensure_len(names->size(), n, "constraint names"); !ok)
            return std::unexpected(std::move(ok.error()));
    }
    if (!all_valid(rows, num_variables)) return std::unexpected(first_refusal(rows, first_row, num_variables));

    std::optional<CStringArray> row_names;
    if (names) {
        auto made = CStringArray::New(std::move(*names), "constraint name");
        if (!made) return std::unexpected(std::move(made.error()));
        row_names.emplace(std::move(*made));
    }
    CsrRows block(rows, std::move(row_names));
    block.counts_.reserve(n);  // each count written once
    // Starts {0, 2, 5} give counts 2 and 3. The differences cannot be negative, as consistent has
    // refused falling starts.
    for (std::size_t i = 0; i < n; ++i) block.counts_.push_back(rows.starts[i + 1] - rows.starts[i]);
    // Each side is copied only if it holds a bound outside the solver's range; otherwise the
    // vector stays empty, which block() takes as the sign to use the view.
    if (!in_copt_range(rows.lower)) block.clamped_lower_ = clamped(rows.lower);
    if (!in_copt_range(rows.upper)) block.clamped_upper_ = clamped(rows.upper);
    return block;
}

Result<CoptRows> build_copt_rows(const std::vector<ScalarFunctionType>& functions,
                                 const std::vector<ScalarSetType>& sets, std::optional<NameList> names,
                                 std::uint64_t first_row, std::uint64_t num_variables) {
    // Counted up front so that build_rows can reserve its term arrays once.
    std::size_t total_terms = 0;
    for (const auto& function : functions) total_terms += term_count(function);
    return build_rows(
        functions.size(), total_terms, [&](std::size_t i) { return FunctionTerms(functions[i]); }, sets,
        std::move(names), first_row, num_variables);
}

Result<CoptRows> build_batch_rows(LinearFunctionArrays functions, const std::vector<ScalarSetType>& sets,
                                 std::optional<NameList> names, std::uint64_t first_row,
                                 std::uint64_t num_variables) {
    const std::size_t n = functions.size();
    const std::size_t entries = functions.variables.size();
    // The flag also guards the loop, which stops at the first bad row. Without these tests the
    // subtraction of row ends below could wrap around and the spans could reach past the arrays.
    bool consistent = functions.constants.size() == n && functions.coefficients.size() == entries;
    for (std::size_t i = 0; consistent && i < n; ++i)
        consistent = functions.begin_of(i) <= functions.ends[i] && functions.ends[i] <= entries;
    if (!consistent) return invalid_input("linear function batch has inconsistent row ends or constants");
    const std::span<const std::uint64_t> variables(functions.variables);
    // The coefficients become the block's values; the span keeps reading them where they are.
    const std::span<const double> coefficients(functions.coefficients);
    return build_rows(
        n, entries,
        [&](std::size_t i) {
            // A begin of 2 and an end of 5 select entries 2, 3 and 4. Equal values give a row
            // without terms.
            const std::size_t begin = functions.begin_of(i);
            const std::size_t size = functions.ends[i] - begin;
            return SplitRow{variables.subspan(begin, size), coefficients.subspan(begin, size), functions.constants[i]};
        },
        sets, std::move(names), first_row, num_variables, std::move(functions.coefficients));
}

}  // namespace nax::copt

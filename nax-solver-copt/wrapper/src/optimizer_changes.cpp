// Changes of the columns and rows already added, the MIP start, and writing
// the model to a file. Values follow the rules of adding: NaN is refused with
// the same texts, bounds are clamped into COPT's range. Beyond them, a lower
// bound of +infinity and an upper bound of -infinity are refused.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "bounds.hpp"
#include "column_checks.hpp"
#include "id_range.hpp"
#include "list_length.hpp"
#include "nax/copt/optimizer.hpp"
#include "nax/copt/utils.hpp"
#include "nax/text/format.hpp"

namespace nax::copt {
namespace {

OpResult<int> row_index(std::uint64_t con, std::uint64_t num_constraints) {
    if (auto in_range = check_ids({&con, 1}, num_constraints, kConstraintIds); !in_range)
        return std::unexpected(std::move(in_range.error()));
    if (con > static_cast<std::uint64_t>(INT_MAX))
        return invalid_input("constraint index exceeds COPT's c_int range");
    return static_cast<int>(con);
}

std::unexpected<NaxError> not_finite(const char* what, double value) {
    std::string message = what;
    message += " must be finite, got ";
    append_double(message, value);
    return invalid_input(std::move(message));
}

// One side of a column or row as a list: absent stays absent; NaN and a wrong
// length are refused with expand_bounds' texts.
Result<std::optional<std::vector<double>>> side(std::optional<std::vector<double>> values, std::uint64_t n,
                                                const char* label) {
    if (!values) return std::nullopt;
    auto checked = expand_bounds(BoundsType(std::move(*values)), n, label, 0.0);
    if (!checked) return std::unexpected(std::move(checked.error()));
    return std::optional<std::vector<double>>(std::move(*checked));
}

// A lower bound at or above COPT's infinity, or an upper bound at or below minus
// it, admits no value and COPT may refuse it; it is refused here, before the
// first call, so that a call with both sides never changes one alone.
Status check_reachable(const char* kind, std::uint64_t index, std::optional<double> lower,
                       std::optional<double> upper) {
    const bool lower_infinite = lower && *lower >= NAX_COPT_INFINITY;
    if (!lower_infinite && !(upper && *upper <= -NAX_COPT_INFINITY)) return {};
    std::string message = std::string(kind) + " " + std::to_string(index);
    if (lower_infinite) {
        message += " has lower bound ";
        append_double(message, *lower);
        message += ": a lower bound of +infinity (1e30 or more) admits no value";
    } else {
        message += " has upper bound ";
        append_double(message, *upper);
        message += ": an upper bound of -infinity (-1e30 or less) admits no value";
    }
    return invalid_input(std::move(message));
}

std::optional<double> entry(const std::optional<std::vector<double>>& values, std::size_t i) {
    if (!values) return std::nullopt;
    return (*values)[i];
}

void clamp_all(std::optional<std::vector<double>>& values) {
    if (values) std::ranges::transform(*values, values->begin(), clamp_to_copt);
}

std::optional<std::vector<double>> one(std::optional<double> value) {
    if (!value) return std::nullopt;
    return std::vector<double>{*value};
}

bool ends_with_lower_case(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    return std::ranges::equal(text.substr(text.size() - suffix.size()), suffix, [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

}  // namespace

std::optional<ModelFileFormat> model_file_format(std::string_view path) {
    if (ends_with_lower_case(path, ".mps")) return ModelFileFormat::Mps;
    if (ends_with_lower_case(path, ".lp")) return ModelFileFormat::Lp;
    return std::nullopt;
}

template <class Entry>
Status CoptOptimizer::set_sides(const char* lower_name, Entry* CoptApi::*lower_entry, const char* upper_name,
                                Entry* CoptApi::*upper_entry, const std::vector<int>& indices,
                                const std::optional<std::vector<double>>& lower,
                                const std::optional<std::vector<double>>& upper) {
    // Both entry points are found before the first call, so that a missing one changes nothing.
    Entry* set_lower = nullptr;
    Entry* set_upper = nullptr;
    if (lower) {
        auto found = optional_entry(*api_, lower_entry, lower_name);
        if (!found) return std::unexpected(std::move(found.error()));
        set_lower = *found;
    }
    if (upper) {
        auto found = optional_entry(*api_, upper_entry, upper_name);
        if (!found) return std::unexpected(std::move(found.error()));
        set_upper = *found;
    }
    if (indices.empty()) return {};
    const int n = static_cast<int>(indices.size());
    if (set_lower) {
        if (auto done = copt_call(*api_, lower_name, set_lower, prob_.get(), n, indices.data(), lower->data()); !done)
            return done;
        invalidate_solution();
    }
    if (set_upper) {
        // A failure here leaves the lower side changed, as COPT took it.
        if (auto done = copt_call(*api_, upper_name, set_upper, prob_.get(), n, indices.data(), upper->data()); !done)
            return done;
        invalidate_solution();
    }
    return {};
}

OpStatus CoptOptimizer::set_variable_bounds(std::uint64_t var, std::optional<double> lb, std::optional<double> ub) {
    return set_variables_bounds({var}, one(lb), one(ub));
}

OpStatus CoptOptimizer::set_variables_bounds(std::vector<std::uint64_t> vars, std::optional<std::vector<double>> lbs,
                                           std::optional<std::vector<double>> ubs) {
    const std::uint64_t n = vars.size();
    if (auto count = checked_c_int(n, "variable count"); !count) return std::unexpected(std::move(count.error()));
    std::vector<int> columns(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        auto column = column_index(vars[i], num_variables_);
        if (!column) return std::unexpected(std::move(column.error()));
        columns[i] = *column;
    }
    if (lbs)
        if (auto fits = check_length(lbs->size(), n, "lbs"); !fits) return fits;
    if (ubs)
        if (auto fits = check_length(ubs->size(), n, "ubs"); !fits) return fits;
    auto lower = side(std::move(lbs), n, "lower bounds");
    if (!lower) return std::unexpected(std::move(lower.error()));
    auto upper = side(std::move(ubs), n, "upper bounds");
    if (!upper) return std::unexpected(std::move(upper.error()));
    // Crossing is refused only when both sides come in one call; COPT decides about the rest.
    if (*lower && *upper) {
        for (std::uint64_t i = 0; i < n; ++i) {
            const double lo = (**lower)[i];
            const double up = (**upper)[i];
            if (lo <= up) continue;
            std::string message = "variable " + std::to_string(vars[i]) + " has lower bound ";
            append_double(message, lo);
            message += " greater than upper bound ";
            append_double(message, up);
            return invalid_input(std::move(message));
        }
    }
    for (std::uint64_t i = 0; i < n; ++i)
        if (auto ok = check_reachable("variable", vars[i], entry(*lower, i), entry(*upper, i)); !ok) return ok;
    clamp_all(*lower);
    clamp_all(*upper);
    return set_sides("COPT_SetColLower", &CoptApi::COPT_SetColLower, "COPT_SetColUpper", &CoptApi::COPT_SetColUpper,
                     columns, *lower, *upper);
}

OpStatus CoptOptimizer::set_variable_type(std::uint64_t var, char32_t vtype) {
    auto column = column_index(var, num_variables_);
    if (!column) return std::unexpected(std::move(column.error()));
    auto type = map_variable_type(vtype);
    if (!type) return std::unexpected(std::move(type.error()));
    const int col = *column;
    const char copt_type = *type;
    if (auto done = call_optional("COPT_SetColType", &CoptApi::COPT_SetColType, 1, &col, &copt_type); !done)
        return done;
    invalidate_solution();
    return {};
}

OpStatus CoptOptimizer::set_constraint_bounds(std::uint64_t con, std::optional<double> lb, std::optional<double> ub) {
    auto row = row_index(con, num_constraints_);
    if (!row) return std::unexpected(std::move(row.error()));
    // The texts of adding a row: a set of two sides must be ordered, one side must not be NaN.
    if (lb && ub && !(*ub >= *lb)) {
        std::string message = "constraint " + std::to_string(con) + " has invalid bounds [";
        append_double(message, *lb);
        message += ", ";
        append_double(message, *ub);
        message += ']';
        return invalid_input(std::move(message));
    }
    if ((lb && std::isnan(*lb)) || (ub && std::isnan(*ub)))
        return invalid_input("constraint " + std::to_string(con) + " produces a NaN bound");
    if (auto ok = check_reachable("constraint", con, lb, ub); !ok) return ok;
    auto lower = one(lb);
    auto upper = one(ub);
    clamp_all(lower);
    clamp_all(upper);
    return set_sides("COPT_SetRowLower", &CoptApi::COPT_SetRowLower, "COPT_SetRowUpper", &CoptApi::COPT_SetRowUpper,
                     {*row}, lower, upper);
}

OpStatus CoptOptimizer::set_coefficient(std::uint64_t con, std::uint64_t var, double value) {
    auto row = row_index(con, num_constraints_);
    if (!row) return std::unexpected(std::move(row.error()));
    auto column = column_index(var, num_variables_);
    if (!column) return std::unexpected(std::move(column.error()));
    if (!std::isfinite(value)) return not_finite("constraint coefficient", value);
    if (auto done = call_optional("COPT_SetElem", &CoptApi::COPT_SetElem, *column, *row, value); !done) return done;
    invalidate_solution();
    return {};
}

OpStatus CoptOptimizer::set_objective_coefficient(std::uint64_t var, double value) {
    auto column = column_index(var, num_variables_);
    if (!column) return std::unexpected(std::move(column.error()));
    if (auto ok = check_objective_coefficient(value); !ok) return std::unexpected(std::move(ok.error()));
    const int col = *column;
    if (auto done = call("COPT_SetColObj", &CoptApi::COPT_SetColObj, 1, &col, &value); !done) return done;
    invalidate_solution();
    return {};
}

OpStatus CoptOptimizer::set_mip_start(std::vector<std::uint64_t> vars, std::vector<double> values) {
    const std::uint64_t n = vars.size();
    auto count = checked_c_int(n, "MIP start count");
    if (!count) return std::unexpected(std::move(count.error()));
    std::vector<int> columns(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        auto column = column_index(vars[i], num_variables_);
        if (!column) return std::unexpected(std::move(column.error()));
        columns[i] = *column;
    }
    if (auto fits = check_length(values.size(), n, "values"); !fits) return fits;
    auto start = expand_bounds(BoundsType(std::move(values)), n, "MIP start values", 0.0);
    if (!start) return std::unexpected(std::move(start.error()));
    std::ranges::transform(*start, start->begin(), clamp_to_copt);
    auto add = optional_entry(*api_, &CoptApi::COPT_AddMipStart, "COPT_AddMipStart");
    if (!add) return std::unexpected(std::move(add.error()));
    if (n == 0) return {};
    return copt_call(*api_, "COPT_AddMipStart", *add, prob_.get(), *count, columns.data(), start->data());
}

OpStatus CoptOptimizer::write(const std::string& path, ModelFileFormat format) const {
    // COPT would stop at the zero byte and write another file than the one named.
    if (path.find('\0') != std::string::npos)
        return std::unexpected<NaxError>(InvalidName{"file name contains an embedded NUL byte"});
    const bool mps = format == ModelFileFormat::Mps;
    const char* name = mps ? "COPT_WriteMps" : "COPT_WriteLp";
    auto entry = optional_entry(*api_, mps ? &CoptApi::COPT_WriteMps : &CoptApi::COPT_WriteLp, name);
    if (!entry) return std::unexpected(std::move(entry.error()));
    // The library's failure to write the file is the OSError of any failed write, with COPT's text.
    if (auto written = copt_call(*api_, name, *entry, prob_.get(), path.c_str()); !written)
        return std::unexpected(OpError{ErrorKind::CannotWrite, display(written.error())});
    return {};
}

}  // namespace nax::copt

/*
 * A fixed table ties each parameter name to its kind, default, range and a function that puts a
 * value on the problem. Setting a parameter finds its row, checks kind and then range, applies the
 * value and records it last, so a value refused at any step leaves every reading as it was. The
 * record in prob.parameter_values runs parallel to the table: a row's position there is also its
 * index in the record. A name that matches no row is compared with the known ones to suggest a
 * correction.
 */
#include "parameters.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "copt_abi/entry_points.h"
#include "text.hpp"

namespace copt_highs {
namespace {

// Limits and gaps take any value up to infinity; COPT's infinity and beyond mean none.
constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// Both kinds share this one row type, with integer parameters held as doubles; their limits, up to
// 2147483647, are exact in a double.
struct ParamSpec {
    std::string_view name;
    ParamKind kind;
    // The value a problem starts with: the one HiGHS's option starts with, as COPT writes it.
    double default_value;
    double min;
    double max;
    // Used only in the message of a refusal. The `apply` functions name the option they set
    // themselves, so a change of option has to be made in both places.
    std::string_view highs_option;
    // Sets the checked value on the problem; false when HiGHS refuses it.
    bool (*apply)(copt_prob_s& prob, double value);
};

// The argument's type picks the HiGHS overload, which is why rows for integer options cast their
// double to int first. A warning from HiGHS counts as accepted; only kError is a refusal.
bool set_option(copt_prob_s& prob, const std::string& option, double value) {
    return prob.highs.setOptionValue(option, value) != HighsStatus::kError;
}

bool set_option(copt_prob_s& prob, const std::string& option, int value) {
    return prob.highs.setOptionValue(option, value) != HighsStatus::kError;
}

// A TimeLimit of 1e30 and one of infinity both reach HiGHS as kHighsInf, while the record keeps
// the number the caller passed.
bool set_limit(copt_prob_s& prob, const std::string& option, double value) {
    return set_option(prob, option, value >= NAX_COPT_INFINITY ? kHighsInf : value);
}

// The order of the rows fixes the index of each value in prob.parameter_values. The array size
// must match the number of rows: a spare element would have an empty name and a null `apply`.
const std::array<ParamSpec, 11> kParameters = {{
    {"Logging", ParamKind::integer, 1, 0, 1, "output_flag (while solving)",
     [](copt_prob_s& prob, double value) {
         // Kept on the problem only; no HiGHS option changes here, so setting it cannot fail.
         prob.logging = static_cast<int>(value);
         return true;
     }},
    {"LogToConsole", ParamKind::integer, 1, 0, 1, "log_to_console (while solving)",
     [](copt_prob_s& prob, double value) {
         prob.log_to_console = static_cast<int>(value);
         return true;
     }},
    {"TimeLimit", ParamKind::real, NAX_COPT_INFINITY, 0, kUnbounded, "time_limit",
     [](copt_prob_s& prob, double value) { return set_limit(prob, "time_limit", value); }},
    {"NodeLimit", ParamKind::integer, -1, -1, 2147483647, "mip_max_nodes",
     [](copt_prob_s& prob, double value) {
         // Only -1 can be negative after the range check, and it means no limit. 0 is passed on as
         // a limit of 0.
         return set_option(prob, "mip_max_nodes", value < 0 ? kHighsIInf : static_cast<int>(value));
     }},
    {"RelGap", ParamKind::real, 1e-4, 0, kUnbounded, "mip_rel_gap",
     [](copt_prob_s& prob, double value) { return set_limit(prob, "mip_rel_gap", value); }},
    {"AbsGap", ParamKind::real, 1e-6, 0, kUnbounded, "mip_abs_gap",
     [](copt_prob_s& prob, double value) { return set_limit(prob, "mip_abs_gap", value); }},
    {"FeasTol", ParamKind::real, 1e-7, 1e-10, 1e-1, "primal_feasibility_tolerance",
     [](copt_prob_s& prob, double value) { return set_option(prob, "primal_feasibility_tolerance", value); }},
    {"DualTol", ParamKind::real, 1e-7, 1e-10, 1e-1, "dual_feasibility_tolerance",
     [](copt_prob_s& prob, double value) { return set_option(prob, "dual_feasibility_tolerance", value); }},
    {"IntTol", ParamKind::real, 1e-6, 1e-10, 1e-1, "mip_feasibility_tolerance",
     [](copt_prob_s& prob, double value) { return set_option(prob, "mip_feasibility_tolerance", value); }},
    {"Threads", ParamKind::integer, -1, -1, 1024, "threads",
     [](copt_prob_s& prob, double value) {
         return set_option(prob, "threads", value < 0 ? 0 : static_cast<int>(value));
     }},
    {"Presolve", ParamKind::integer, -1, -1, 1, "presolve",
     [](copt_prob_s& prob, double value) {
         // HiGHS takes this option as a string, so it bypasses set_option, whose overloads are
         // numeric.
         const char* setting = value < 0 ? "choose" : value == 0 ? "off" : "on";
         return prob.highs.setOptionValue("presolve", setting) != HighsStatus::kError;
     }},
}};

std::string folded(std::string_view text) {
    std::string result(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which a plain char above 127 can be.
    std::ranges::transform(result, result.begin(), [](unsigned char c) { return std::tolower(c); });
    return result;
}

// Edits (insert, delete, replace) between two names, letter case ignored.
std::size_t edit_distance(std::string_view given, std::string_view known) {
    const std::string a = folded(given);
    const std::string b = folded(known);
    // One row of the edit table is enough: after step i, row[j] is the distance between the first
    // i characters of `a` and the first j of `b`. It starts as j, the insertions needed from an
    // empty text.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            // Here row[j] still belongs to the previous row, row[j - 1] to the new one, and
            // `diagonal` is the previous row's value at j - 1. They stand for deleting, inserting,
            // and keeping or replacing a character.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// "unknown parameter 'TimeLimt'; did you mean 'TimeLimit'?": the known names
// fewest edits away, when close enough to be a slip, or that contain the name.
std::string unknown_parameter(std::string_view name) {
    std::string message = "unknown parameter '" + std::string(name) + "'";
    const std::size_t close_enough = std::max<std::size_t>(2, name.size() / 3);
    std::size_t best = close_enough + 1;
    std::vector<std::string_view> closest;
    for (const ParamSpec& spec : kParameters) {
        // A contained name counts as distance 0 and so beats real edits: "limit" suggests both
        // TimeLimit and NodeLimit. Names under three characters are left out, since such fragments
        // would match too easily.
        const bool contains = name.size() >= 3 && folded(spec.name).find(folded(name)) != std::string::npos;
        const std::size_t distance = contains ? 0 : edit_distance(name, spec.name);
        // A strictly closer name discards those collected so far; equally close ones are all kept,
        // in table order.
        if (distance < best) {
            best = distance;
            closest.clear();
        }
        if (distance == best) closest.push_back(spec.name);
    }
    for (std::size_t i = 0; i < closest.size(); ++i) {
        // For "tol" this gives "'FeasTol', 'DualTol' or 'IntTol'".
        message += i == 0 ? "; did you mean '" : i + 1 == closest.size() ? " or '" : ", '";
        message += std::string(closest[i]) + "'";
    }
    if (!closest.empty()) message += "?";
    return message;
}

// The refusal of the other kind's entry point, in the terms of a Python caller,
// with the value given written as the parameter's kind takes it where it can be.
Failure wrong_kind(const ParamSpec& spec, std::string_view action, std::optional<double> given) {
    const std::string name(spec.name);
    if (spec.kind == ParamKind::real) {
        std::string message = name + " is a real-valued parameter; " + std::string(action) + " a float";
        // A value given for a real parameter comes from the integer entry point, so it is whole
        // and the cast is exact: 60 is shown as 60.0.
        if (given) message += " such as " + std::to_string(static_cast<long long>(*given)) + ".0";
        return Failure{RetCode::wrong_kind, message};
    }
    std::string message = name + " is an integer parameter; " + std::string(action) + " an int";
    // An example is shown only for a whole number of int size, so 2.0 gives "such as 2" while 2.5,
    // NaN and infinity give none. The test also keeps the cast within range.
    if (given && std::trunc(*given) == *given && std::fabs(*given) <= INT_MAX)
        message += " such as " + std::to_string(static_cast<long long>(*given));
    return Failure{RetCode::wrong_kind, message};
}

Outcome<const ParamSpec*> find_parameter(std::string_view name) {
    // The match is exact, letter case included. The pointer returned stays valid because the table
    // lives as long as the program.
    for (const ParamSpec& spec : kParameters)
        if (spec.name == name) return &spec;
    return refuse(RetCode::unknown_name, unknown_parameter(name));
}

// `spec` must be a reference into kParameters itself; a copy would make the pointer subtraction
// meaningless. TimeLimit, the third row, gives 2.
std::size_t position(const ParamSpec& spec) { return static_cast<std::size_t>(&spec - kParameters.data()); }

}  // namespace

Outcome<void> set_parameter(copt_prob_s& prob, std::string_view name, ParamKind kind, double value) {
    auto found = find_parameter(name);
    if (!found) return std::unexpected(std::move(found.error()));
    const ParamSpec& spec = **found;
    if (spec.kind != kind) return std::unexpected(wrong_kind(spec, "pass", value));
    if (!(value >= spec.min && value <= spec.max))  // NaN fails too
        return refuse(RetCode::out_of_range, "parameter '" + std::string(name) + "' takes a value in [" +
                                                 number(spec.min) + ", " + number(spec.max) + "], got " +
                                                 number(value));
    // The first set fills the whole record with defaults, so later reads can index it freely. This
    // comes before `apply`, so running out of memory here leaves the solver's options unchanged.
    if (prob.parameter_values.empty()) {
        prob.parameter_values.reserve(kParameters.size());
        for (const ParamSpec& each : kParameters) prob.parameter_values.push_back(each.default_value);
    }
    if (!spec.apply(prob, value))
        return refuse(RetCode::solver_failure, "HiGHS refused option " + std::string(spec.highs_option) + " = " +
                                                   number(value));
    // The caller's number is stored rather than the one HiGHS received, so a TimeLimit of 1e40
    // reads back as 1e40.
    prob.parameter_values[position(spec)] = value;
    return {};
}

Outcome<double> get_parameter(const copt_prob_s& prob, std::string_view name, ParamKind kind, ParamField field) {
    auto found = find_parameter(name);
    if (!found) return std::unexpected(std::move(found.error()));
    const ParamSpec& spec = **found;
    if (spec.kind != kind) return std::unexpected(wrong_kind(spec, "read it as", std::nullopt));
    switch (field) {
        case ParamField::current:
            // An empty record means nothing has been set yet, so the table's default is the
            // current value.
            return prob.parameter_values.empty() ? spec.default_value : prob.parameter_values[position(spec)];
        case ParamField::default_value:
            return spec.default_value;
        case ParamField::minimum:
            return spec.min;
        case ParamField::maximum:
            return spec.max;
    }
    // Reached only if `field` holds a value outside the enumeration.
    return spec.default_value;
}

}  // namespace copt_highs

#include "parameters.hpp"

#include <array>
#include <limits>
#include <string>

#include "copt_abi/entry_points.h"
#include "text.hpp"

namespace copt_highs {
namespace {

// Limits and gaps take any value up to infinity; COPT's infinity and beyond mean none.
constexpr double kUnbounded = std::numeric_limits<double>::infinity();

struct ParamSpec {
    std::string_view name;
    ParamKind kind;
    double min;
    double max;
    std::string_view highs_option;
    // Sets the checked value on the problem; false when HiGHS refuses it.
    bool (*apply)(copt_prob_s& prob, double value);
};

bool set_option(copt_prob_s& prob, const std::string& option, double value) {
    return prob.highs.setOptionValue(option, value) != HighsStatus::kError;
}

bool set_option(copt_prob_s& prob, const std::string& option, int value) {
    return prob.highs.setOptionValue(option, value) != HighsStatus::kError;
}

bool set_limit(copt_prob_s& prob, const std::string& option, double value) {
    return set_option(prob, option, value >= NAX_COPT_INFINITY ? kHighsInf : value);
}

const std::array<ParamSpec, 11> kParameters = {{
    {"Logging", ParamKind::integer, 0, 1, "output_flag (while solving)",
     [](copt_prob_s& prob, double value) {
         prob.logging = static_cast<int>(value);
         return true;
     }},
    {"LogToConsole", ParamKind::integer, 0, 1, "log_to_console (while solving)",
     [](copt_prob_s& prob, double value) {
         prob.log_to_console = static_cast<int>(value);
         return true;
     }},
    {"TimeLimit", ParamKind::real, 0, kUnbounded, "time_limit",
     [](copt_prob_s& prob, double value) { return set_limit(prob, "time_limit", value); }},
    {"NodeLimit", ParamKind::integer, -1, 2147483647, "mip_max_nodes",
     [](copt_prob_s& prob, double value) {
         return set_option(prob, "mip_max_nodes", value < 0 ? kHighsIInf : static_cast<int>(value));
     }},
    {"RelGap", ParamKind::real, 0, kUnbounded, "mip_rel_gap",
     [](copt_prob_s& prob, double value) { return set_limit(prob, "mip_rel_gap", value); }},
    {"AbsGap", ParamKind::real, 0, kUnbounded, "mip_abs_gap",
     [](copt_prob_s& prob, double value) { return set_limit(prob, "mip_abs_gap", value); }},
    {"FeasTol", ParamKind::real, 1e-10, 1e-1, "primal_feasibility_tolerance",
     [](copt_prob_s& prob, double value) { return set_option(prob, "primal_feasibility_tolerance", value); }},
    {"DualTol", ParamKind::real, 1e-10, 1e-1, "dual_feasibility_tolerance",
     [](copt_prob_s& prob, double value) { return set_option(prob, "dual_feasibility_tolerance", value); }},
    {"IntTol", ParamKind::real, 1e-10, 1e-1, "mip_feasibility_tolerance",
     [](copt_prob_s& prob, double value) { return set_option(prob, "mip_feasibility_tolerance", value); }},
    {"Threads", ParamKind::integer, -1, 1024, "threads",
     [](copt_prob_s& prob, double value) {
         return set_option(prob, "threads", value < 0 ? 0 : static_cast<int>(value));
     }},
    {"Presolve", ParamKind::integer, -1, 1, "presolve",
     [](copt_prob_s& prob, double value) {
         const char* setting = value < 0 ? "choose" : value == 0 ? "off" : "on";
         return prob.highs.setOptionValue("presolve", setting) != HighsStatus::kError;
     }},
}};

const char* kind_name(ParamKind kind) { return kind == ParamKind::integer ? "an int" : "a double"; }

}  // namespace

Outcome<void> set_parameter(copt_prob_s& prob, std::string_view name, ParamKind kind, double value) {
    const ParamSpec* spec = nullptr;
    for (const ParamSpec& candidate : kParameters)
        if (candidate.name == name) spec = &candidate;
    if (spec == nullptr) return refuse(RetCode::unknown_name, "unknown parameter '" + std::string(name) + "'");
    if (spec->kind != kind)
        return refuse(RetCode::wrong_kind, "parameter '" + std::string(name) + "' takes " + kind_name(spec->kind) +
                                               "; set it with " +
                                               (spec->kind == ParamKind::integer ? "COPT_SetIntParam"
                                                                                 : "COPT_SetDblParam"));
    if (!(value >= spec->min && value <= spec->max))  // NaN fails too
        return refuse(RetCode::out_of_range, "parameter '" + std::string(name) + "' takes a value in [" +
                                                 number(spec->min) + ", " + number(spec->max) + "], got " +
                                                 number(value));
    if (!spec->apply(prob, value))
        return refuse(RetCode::solver_failure, "HiGHS refused option " + std::string(spec->highs_option) + " = " +
                                                   number(value));
    return {};
}

}  // namespace copt_highs

/*
 * Runs the solver, turns COPT's status into a termination code and keeps the results for later
 * reading. optimize clears the old results, solves, and stores status, values and objective only
 * after every read has succeeded. The row activities, duals and reduced costs are fetched on first
 * request and cached, so they need a solution from an earlier optimize. The remaining methods
 * direct the solver's log to a callback or a file.
 */
#include "bounds.hpp"
#include "nax/copt/optimizer.hpp"

namespace nax::copt {

// The limit codes depend on has_solution: status 8 gives kTerminationLimit when a solution exists
// and kTerminationOther when none does. The optimal, infeasible and unbounded codes ignore the
// flag, and an unlisted status falls to kTerminationOther.
std::uint32_t termination_code(int copt_status, bool has_solution) {
    switch (copt_status) {
        case 1:
        case 20:
            return kTerminationOptimal;
        case 2:
        case 21:
            return kTerminationInfeasible;
        case 3:
            return kTerminationUnbounded;
        case 6:
        case 7:
        case 8:
        case 10:
        case 11:
        case 12:
            return has_solution ? kTerminationLimit : kTerminationOther;
        default:
            return kTerminationOther;
    }
}

Result<std::uint32_t> CoptOptimizer::optimize(SolveRunner* runner) {
    // Allocated first, so that running out of memory changes nothing; the
    // results are cleared next, so that every failure below leaves none stale.
    std::vector<double> values(num_variables_, 0.0);
    invalidate_solution();
    if (runner == nullptr) {
        if (auto solved = call("COPT_Solve", &CoptApi::COPT_Solve); !solved)
            return std::unexpected(std::move(solved.error()));
    } else if (const int code = runner->run(*api_, prob_.get()); code != 0) {
        // The runner's nonzero code is reported under the name of COPT_Solve, so it reads like a
        // failure of the direct call above.
        return std::unexpected(native_error(*api_, code, "COPT_Solve"));
    }
    auto copt_status = attribute<int>("Status", "COPT_GetIntAttr(Status)");
    if (!copt_status) return std::unexpected(std::move(copt_status.error()));
    auto has_solution = attribute<int>("HasSol", "COPT_GetIntAttr(HasSol)");
    if (!has_solution) return std::unexpected(std::move(has_solution.error()));
    const std::uint32_t termination = termination_code(*copt_status, *has_solution != 0);
    // Ending without a solution is a result, not an error: the status is kept, while solution_
    // stays unset, and the getters below then return nullopt.
    if (*has_solution == 0) {
        status_ = termination;
        return termination;
    }

    auto is_mip = attribute<int>("IsMIP", "COPT_GetIntAttr(IsMIP)");
    if (!is_mip) return std::unexpected(std::move(is_mip.error()));
    // A model without variables skips the read, yet solution_ is still set below, to an empty
    // vector. Its rows can therefore still be queried.
    if (!values.empty()) {
        // A MIP and an LP are read through different entry points. For the LP only the values are
        // requested; the null arguments leave out slacks, duals and reduced costs.
        auto read = *is_mip != 0
                        ? call("COPT_GetSolution", &CoptApi::COPT_GetSolution, values.data())
                        : call("COPT_GetLpSolution", &CoptApi::COPT_GetLpSolution, values.data(), nullptr, nullptr,
                               nullptr);
        if (!read) return std::unexpected(std::move(read.error()));
    }
    auto objective_value = attribute<double>("ObjVal", "COPT_GetDblAttr(ObjVal)");
    if (!objective_value) return std::unexpected(std::move(objective_value.error()));

    status_ = termination;
    solution_ = std::move(values);
    objective_value_ = *objective_value;
    return termination;
}

void CoptOptimizer::route_log(COPT_LogCallback* callback, void* userdata) {
    if (log_route_tried_ || log_to_console_set_ || api_->COPT_SetLogCallback == nullptr) return;
    // Set before the attempt, so a failed one is not repeated at the next call.
    log_route_tried_ = true;
    if (api_->COPT_SetLogCallback(prob_.get(), callback, userdata) != 0) return;
    // The callback goes in first and the console is turned off second, so a failure at either step
    // still leaves the log one destination.
    if (api_->COPT_SetIntParam(prob_.get(), "LogToConsole", 0) != 0)
        api_->COPT_SetLogCallback(prob_.get(), nullptr, nullptr);  // the console keeps the whole log
}

Status CoptOptimizer::check_log_callback() const {
    auto entry = optional_entry(*api_, &CoptApi::COPT_SetLogCallback, "COPT_SetLogCallback");
    if (!entry) return std::unexpected(std::move(entry.error()));
    return {};
}

OpStatus CoptOptimizer::set_log_file(const std::optional<std::string>& path) {
    // COPT would stop at the zero byte and open another file than the one named.
    if (path && path->find('\0') != std::string::npos)
        return std::unexpected<NaxError>(InvalidName{"file name contains an embedded NUL byte"});
    auto entry = optional_entry(*api_, &CoptApi::COPT_SetLogFile, "COPT_SetLogFile");
    if (!entry) return std::unexpected(std::move(entry.error()));
    // An absent path is handed on as a null pointer, not as an empty name.
    return file_call(*api_, "COPT_SetLogFile", *entry, prob_.get(), path ? &*path : nullptr);
}

// The returned span views the cached vector, so it must not be used once that cache is replaced or
// cleared. The same holds for the two getters below.
Result<SolutionValues> CoptOptimizer::row_activities() {
    if (!solution_) return std::nullopt;
    if (!activities_) {
        // COPT writes the column values too; they are already cached.
        std::vector<double> values(num_variables_);
        std::vector<double> slack(num_constraints_);
        // Without rows there is nothing to read, and an empty vector is cached.
        if (!slack.empty()) {
            auto read = call("COPT_GetLpSolution(slack)", &CoptApi::COPT_GetLpSolution, data_or_null(values),
                             slack.data(), nullptr, nullptr);
            if (!read) return std::unexpected(std::move(read.error()));
        }
        activities_ = std::move(slack);
    }
    return std::span<const double>(*activities_);
}

// One COPT call yields both row duals and reduced costs, so both caches are filled together, and
// neither is touched if it fails. Whichever getter is asked first pays for the other.
Status CoptOptimizer::fetch_duals() {
    std::vector<double> values(num_variables_);
    std::vector<double> row_dual(num_constraints_);
    std::vector<double> reduced_cost(num_variables_);
    if (!values.empty() || !row_dual.empty()) {
        auto read = call("COPT_GetLpSolution(duals)", &CoptApi::COPT_GetLpSolution, data_or_null(values), nullptr,
                         data_or_null(row_dual), data_or_null(reduced_cost));
        if (!read) return read;
    }
    duals_ = std::move(row_dual);
    reduced_costs_ = std::move(reduced_cost);
    return {};
}

Result<SolutionValues> CoptOptimizer::row_duals() {
    if (!solution_) return std::nullopt;
    if (!duals_) {
        if (auto fetched = fetch_duals(); !fetched) return std::unexpected(std::move(fetched.error()));
    }
    return std::span<const double>(*duals_);
}

Result<SolutionValues> CoptOptimizer::reduced_costs() {
    if (!solution_) return std::nullopt;
    if (!reduced_costs_) {
        if (auto fetched = fetch_duals(); !fetched) return std::unexpected(std::move(fetched.error()));
    }
    return std::span<const double>(*reduced_costs_);
}

}  // namespace nax::copt

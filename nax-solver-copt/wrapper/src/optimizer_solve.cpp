#include "nax/copt/optimizer.hpp"
#include "nax/copt/utils.hpp"

namespace nax::copt {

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

Result<std::uint32_t> CoptOptimizer::optimize() {
    // Cleared first, so that every failure below leaves no stale results.
    invalidate_solution();
    if (const int code = api_->COPT_Solve(prob_); code != 0)
        return std::unexpected(native_error(*api_, code, "COPT_Solve"));
    int copt_status = 0;
    if (const int code = api_->COPT_GetIntAttr(prob_, "Status", &copt_status); code != 0)
        return std::unexpected(native_error(*api_, code, "COPT_GetIntAttr(Status)"));
    int has_solution = 0;
    if (const int code = api_->COPT_GetIntAttr(prob_, "HasSol", &has_solution); code != 0)
        return std::unexpected(native_error(*api_, code, "COPT_GetIntAttr(HasSol)"));
    const std::uint32_t termination = termination_code(copt_status, has_solution != 0);
    if (has_solution == 0) {
        status_ = termination;
        return termination;
    }

    int is_mip = 0;
    if (const int code = api_->COPT_GetIntAttr(prob_, "IsMIP", &is_mip); code != 0)
        return std::unexpected(native_error(*api_, code, "COPT_GetIntAttr(IsMIP)"));
    std::vector<double> values(num_variables_, 0.0);
    if (!values.empty()) {
        if (is_mip != 0) {
            if (const int code = api_->COPT_GetSolution(prob_, values.data()); code != 0)
                return std::unexpected(native_error(*api_, code, "COPT_GetSolution"));
        } else if (const int code = api_->COPT_GetLpSolution(prob_, values.data(), nullptr, nullptr, nullptr);
                   code != 0) {
            return std::unexpected(native_error(*api_, code, "COPT_GetLpSolution"));
        }
    }
    double objective_value = 0.0;
    if (const int code = api_->COPT_GetDblAttr(prob_, "ObjVal", &objective_value); code != 0)
        return std::unexpected(native_error(*api_, code, "COPT_GetDblAttr(ObjVal)"));

    status_ = termination;
    solution_ = std::move(values);
    objective_value_ = objective_value;
    return termination;
}

}  // namespace nax::copt

#include "problem.hpp"

#include <stdexcept>
#include <string>

#include "copt_abi/entry_points.h"
#include "iis.hpp"
#include "solve_control.hpp"

namespace {

void set_option(Highs& highs, const std::string& name, double value) {
    if (highs.setOptionValue(name, value) == HighsStatus::kError)
        throw std::runtime_error("HiGHS refused option " + name);
}

}  // namespace

copt_prob_s::copt_prob_s() {
    // Silent until a solve asks for the log ("Logging"), so building prints nothing.
    highs.setOptionValue("output_flag", false);
    // HiGHS takes 1e20 and beyond as infinite, when data are added and again
    // when it solves; COPT's infinity is 1e30, and every value below it is
    // finite. Set before anything is added, since HiGHS applies them on entry.
    set_option(highs, "infinite_bound", NAX_COPT_INFINITY);
    set_option(highs, "infinite_cost", NAX_COPT_INFINITY);
    set_option(highs, "large_matrix_value", NAX_COPT_INFINITY);
    copt_highs::install_highs_callback(*this);
}

copt_prob_s::~copt_prob_s() { copt_highs::close_log_file(*this); }

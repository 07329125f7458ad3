#include "problem.hpp"

copt_prob_s::copt_prob_s() {
    // Silent until a solve asks for the log ("Logging"), so building prints nothing.
    highs.setOptionValue("output_flag", false);
}

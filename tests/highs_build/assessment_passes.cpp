// Prints what HiGHS's passes over a model and its solution find, on random
// points of random LPs: the KKT measures of getKktFailures (with the
// complementarity violations and the dual objective error) and the messages
// and suggested scales of assessExcessiveObjectiveBoundScaling. Built once
// with HiGHS's own lp_data sources and once with ours patched, by the same
// compiler, the two must print the same, to the last bit.
//
//     assessment_passes SEED
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

#include "Highs.h"
#include "lp_data/HighsSolution.h"
#include "lp_data/HighsSolve.h"

namespace {

void print_kkt(const HighsInfo& i) {
  std::printf(
      "kkt %d %d %d %d %d %d %d %d %d %d %a %a %a %a %a %a %a %a %a %a %a %a %a %a %a %a %d %d\n",
      (int)i.num_primal_infeasibilities, (int)i.num_dual_infeasibilities, (int)i.num_semi_infeasibilities,
      (int)i.num_relative_primal_infeasibilities, (int)i.num_relative_dual_infeasibilities,
      (int)i.num_primal_residual_errors, (int)i.num_dual_residual_errors,
      (int)i.num_relative_primal_residual_errors, (int)i.num_relative_dual_residual_errors,
      (int)i.num_complementarity_violations, i.max_primal_infeasibility, i.sum_primal_infeasibilities,
      i.max_dual_infeasibility, i.sum_dual_infeasibilities, i.max_semi_infeasibility, i.sum_semi_infeasibilities,
      i.max_relative_primal_infeasibility, i.max_relative_dual_infeasibility, i.max_primal_residual_error,
      i.max_dual_residual_error, i.max_relative_primal_residual_error, i.max_relative_dual_residual_error,
      i.max_complementarity_violation, i.primal_dual_objective_error, i.active_cost_norm, i.active_bound_norm,
      (int)i.primal_solution_status, (int)i.dual_solution_status);
}

class RandomLps {
 public:
  explicit RandomLps(unsigned seed) : rng_(seed) {}

  double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(rng_); }
  int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

  // Free, one-sided, fixed, nearly fixed and boxed, in equal shares
  void bounds(double& lower, double& upper) {
    switch (pick(6)) {
      case 0: lower = -kHighsInf; upper = kHighsInf; break;
      case 1: lower = uniform(-5, 5); upper = kHighsInf; break;
      case 2: lower = -kHighsInf; upper = uniform(-5, 5); break;
      case 3: lower = upper = uniform(-5, 5); break;
      case 4: lower = uniform(-5, 5); upper = lower + 1e-4; break;
      default: lower = uniform(-5, 0); upper = lower + uniform(0, 10); break;
    }
  }

  // A value for the coefficient ranges: zeros, infinities, NaN, subnormal,
  // huge and tiny magnitudes among ordinary ones
  double extreme() {
    switch (pick(10)) {
      case 0: return 0.0;
      case 1: return pick(2) ? kHighsInf : -kHighsInf;
      case 2: return std::numeric_limits<double>::quiet_NaN();
      case 3: return std::numeric_limits<double>::denorm_min() * (1 + pick(5));
      case 4: return (pick(2) ? 1 : -1) * std::numeric_limits<double>::max();
      case 5: return uniform(-1, 1) * 1e-12;
      case 6: return uniform(-1, 1) * 1e12;
      default: return uniform(-4, 4);
    }
  }

  HighsLp lp() {
    HighsLp lp;
    const int m = 1 + pick(12), n = 1 + pick(12);
    lp.num_col_ = n;
    lp.num_row_ = m;
    lp.sense_ = pick(2) ? ObjSense::kMinimize : ObjSense::kMaximize;
    lp.col_cost_.resize(n);
    lp.col_lower_.resize(n);
    lp.col_upper_.resize(n);
    for (int j = 0; j < n; j++) {
      lp.col_cost_[j] = pick(4) ? uniform(-3, 3) : 0.0;
      bounds(lp.col_lower_[j], lp.col_upper_[j]);
    }
    lp.row_lower_.resize(m);
    lp.row_upper_.resize(m);
    for (int i = 0; i < m; i++) bounds(lp.row_lower_[i], lp.row_upper_[i]);
    lp.a_matrix_.format_ = MatrixFormat::kColwise;
    lp.a_matrix_.num_col_ = n;
    lp.a_matrix_.num_row_ = m;
    lp.a_matrix_.start_.assign(1, 0);
    for (int j = 0; j < n; j++) {
      for (int i = 0; i < m; i++)
        if (pick(3) == 0) {
          lp.a_matrix_.index_.push_back(i);
          lp.a_matrix_.value_.push_back(uniform(-4, 4));
        }
      lp.a_matrix_.start_.push_back(static_cast<HighsInt>(lp.a_matrix_.index_.size()));
    }
    return lp;
  }

  // Near a bound, at a fraction of the lower one (for semi-variables) or anywhere
  double value(double lower, double upper) {
    switch (pick(5)) {
      case 0: return lower > -kHighsInf ? lower + uniform(-1e-6, 1e-6) : uniform(-9, 9);
      case 1: return upper < kHighsInf ? upper + uniform(-1e-6, 1e-6) : uniform(-9, 9);
      case 2: return lower > -kHighsInf ? lower * 0.3 : uniform(-9, 9);
      default: return uniform(-9, 9);
    }
  }

 private:
  std::mt19937 rng_;
};

// The KKT measures at the optimum (when there is one) and at random points,
// with and without a dual solution, residuals and integrality
void check_kkt(RandomLps& random, const HighsLp& lp) {
  Highs highs;
  highs.setOptionValue("output_flag", false);
  highs.passModel(lp);
  highs.run();
  HighsLp assessed = lp;
  if (random.pick(3) == 0) {
    assessed.integrality_.resize(lp.num_col_);
    for (HighsInt j = 0; j < lp.num_col_; j++) assessed.integrality_[j] = static_cast<HighsVarType>(random.pick(5));
  }
  HighsOptions options = highs.getOptions();
  for (int point = 0; point < 6; point++) {
    HighsSolution solution = highs.getSolution();
    solution.col_value.resize(lp.num_col_);
    solution.row_value.resize(lp.num_row_);
    solution.col_dual.resize(lp.num_col_);
    solution.row_dual.resize(lp.num_row_);
    if (point > 0 || !solution.value_valid) {
      for (HighsInt j = 0; j < lp.num_col_; j++) {
        solution.col_value[j] = random.value(lp.col_lower_[j], lp.col_upper_[j]);
        solution.col_dual[j] = random.pick(3) ? random.uniform(-2, 2) : random.uniform(-1e-8, 1e-8);
      }
      for (HighsInt i = 0; i < lp.num_row_; i++) {
        solution.row_value[i] = random.value(lp.row_lower_[i], lp.row_upper_[i]);
        solution.row_dual[i] = random.pick(3) ? random.uniform(-2, 2) : 0.0;
      }
      solution.value_valid = true;
      solution.dual_valid = random.pick(4) != 0;
    }
    for (bool residuals : {false, true}) {
      options.kkt_tolerance = random.pick(4) ? kDefaultKktTolerance : 1e-5;
      HighsInfo info;
      info.objective_function_value = random.uniform(-10, 10);
      getKktFailures(options, false, assessed, assessed.col_cost_, solution, info, residuals);
      print_kkt(info);
    }
  }
}

// The coefficient ranges of the LP with extreme values put in, as an LP, as
// a MIP and with user scaling; the messages go to standard output
void check_ranges(RandomLps& random, HighsLp lp) {
  for (double& cost : lp.col_cost_)
    if (random.pick(3) == 0) cost = random.extreme();
  for (std::vector<double>* values : {&lp.col_lower_, &lp.col_upper_, &lp.row_lower_, &lp.row_upper_,
                                      &lp.a_matrix_.value_})
    for (double& value : *values)
      if (random.pick(3) == 0) value = random.extreme();
  if (random.pick(2)) {
    lp.integrality_.resize(lp.num_col_);
    for (HighsInt j = 0; j < lp.num_col_; j++) lp.integrality_[j] = static_cast<HighsVarType>(random.pick(3));
  }
  Highs highs;
  highs.setOptionValue("output_flag", true);
  highs.setOptionValue("log_to_console", true);
  HighsModel model;
  model.lp_ = lp;
  HighsUserScaleData scale = HighsUserScaleData();
  scale.user_objective_scale = random.pick(3) - 1;
  scale.user_bound_scale = random.pick(3) - 1;
  std::fflush(stdout);
  assessExcessiveObjectiveBoundScaling(highs.getOptions(), model, scale);
  std::fflush(stdout);
  std::printf("ranges %d %d\n", (int)scale.suggested_user_objective_scale, (int)scale.suggested_user_bound_scale);
}

}  // namespace

int main(int argc, char** argv) {
  RandomLps random(argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 1u);
  for (int trial = 0; trial < 300; trial++) {
    const HighsLp lp = random.lp();
    check_kkt(random, lp);
    check_ranges(random, lp);
  }
  return 0;
}

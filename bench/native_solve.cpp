// The reference for optimize()'s fixed cost: COPT_Solve called from C++ on the 10-row LP
// of solve_control.small_lp(), repeatedly, on the same problem.
//
//     bench_native_solve LIBCOPT [SOLVES]
//
// Prints one JSON object: the fastest of 5 rounds, in seconds per COPT_Solve.
#include <copt_abi/entry_points.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Measures the fixed cost of a repeated solve call on a tiny linear program. main opens the
// library, resolves its entry points, builds the model from stack arrays, solves once untimed,
// then times five rounds on the unchanged problem. The best round's mean per solve is printed as
// JSON. Errors in setup or solving end the process with code 1.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_native_solve: %s\n", what.c_str());
    std::exit(1);
}

// Also runs inside the timed loop, where a successful solve costs it just one comparison.
void check(int code, const char* entry_point) {
    if (code != 0) fail(std::string(entry_point) + " returned " + std::to_string(code));
}

// Callers name the function type explicitly, and it must match the entry point named by the
// string.
template <typename Fn>
Fn* resolve(void* library, const char* name) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) fail(std::string("missing entry point ") + name);
    return reinterpret_cast<Fn*>(symbol);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) fail("usage: bench_native_solve LIBCOPT [SOLVES]");
    // This is the number of solves per round, so the default makes 5 * 2000 timed solves plus the
    // first one.
    const int solves = argc > 2 ? std::atoi(argv[2]) : 2000;
    void* library = dlopen(argv[1], RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) fail(dlerror());
    auto* create_env = resolve<COPT_CreateEnv_fn>(library, "COPT_CreateEnv");
    auto* create_prob = resolve<COPT_CreateProb_fn>(library, "COPT_CreateProb");
    auto* delete_prob = resolve<COPT_DeleteProb_fn>(library, "COPT_DeleteProb");
    auto* delete_env = resolve<COPT_DeleteEnv_fn>(library, "COPT_DeleteEnv");
    auto* add_cols = resolve<COPT_AddCols_fn>(library, "COPT_AddCols");
    auto* add_rows = resolve<COPT_AddRows_fn>(library, "COPT_AddRows");
    auto* set_col_obj = resolve<COPT_SetColObj_fn>(library, "COPT_SetColObj");
    auto* set_obj_sense = resolve<COPT_SetObjSense_fn>(library, "COPT_SetObjSense");
    auto* set_int_param = resolve<COPT_SetIntParam_fn>(library, "COPT_SetIntParam");
    auto* solve = resolve<COPT_Solve_fn>(library, "COPT_Solve");

    copt_env* env = nullptr;
    copt_prob* prob = nullptr;
    check(create_env(&env), "COPT_CreateEnv");
    check(create_prob(env, &prob), "COPT_CreateProb");
    check(set_int_param(prob, "Logging", 0), "COPT_SetIntParam");
    // x[i] + 2 x[i+1] <= 5 + i, 0 <= x <= 10, maximize the sum: as small_lp() builds it.
    constexpr int n = 10;
    double lower[n], upper[n], row_lower[n], row_upper[n], cost[n], values[2 * n];
    int starts[n], counts[n], columns[2 * n], all[n];
    for (int i = 0; i < n; ++i) {
        lower[i] = 0.0;
        upper[i] = 10.0;
        cost[i] = 1.0;
        all[i] = i;
        starts[i] = 2 * i;
        counts[i] = 2;
        columns[2 * i] = i;
        // The last row wraps around: i = 9 gives columns 9 and 0, hence x[9] + 2 x[0] <= 14.
        columns[2 * i + 1] = (i + 1) % n;
        values[2 * i] = 1.0;
        values[2 * i + 1] = 2.0;
        // COPT's infinity is 1e30, so the row has no lower end.
        row_lower[i] = -1e30;
        row_upper[i] = 5.0 + i;
    }
    // Null types make all columns continuous; the null objective is filled in by COPT_SetColObj
    // below.
    check(add_cols(prob, n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, lower, upper, nullptr),
          "COPT_AddCols");
    check(add_rows(prob, n, starts, counts, columns, values, nullptr, row_lower, row_upper, nullptr), "COPT_AddRows");
    check(set_col_obj(prob, n, all, cost), "COPT_SetColObj");
    check(set_obj_sense(prob, -1), "COPT_SetObjSense");
    check(solve(prob), "COPT_Solve");  // the first solve also starts HiGHS's workers

    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < solves; ++k) check(solve(prob), "COPT_Solve");
        // The minimum drops rounds slowed by other activity on the machine. A round of 2000 solves
        // in 0.1 s counts as 0.00005 s per solve.
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / solves);
    }
    std::printf("{\"seconds_per_solve\": %.9g}\n", best);
    // The problem is deleted before the environment it was created in.
    delete_prob(&prob);
    delete_env(&env);
    return 0;
}

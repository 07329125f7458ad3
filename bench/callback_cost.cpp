// The cost of an installed callback on the HiGHS runtime: one bench MIP (the
// multi-dimensional 0-1 knapsack of solve_control.py, one thread) solved with
// no callback, or with an empty callback on the contexts named.
//
//     bench_callback_cost LIBCOPT SEED ITEMS CONTEXTS     CONTEXTS: a bitwise OR of 2, 4, 8; 0: none
//
// Prints one JSON object: status, objective, nodes, seconds and callback calls.
// bench/callback_cost.py runs it under callgrind for the instruction counts.
#include <copt_abi/entry_points.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds a random five-row knapsack through entry points looked up by name in a library opened at
// run time, solves it once and prints the outcome as JSON. Seed and item count fix the instance,
// so runs that differ only in the contexts argument solve the same model. main works strictly in
// order: columns, rows, objective sense, optional callback, timed solve, attributes, output,
// deletion. A failed lookup or a non-zero return code prints a message to standard error and ends
// the process with code 1.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_callback_cost: %s\n", what.c_str());
    std::exit(1);
}

// Entry points return 0 on success, so anything else ends the run, and the message names the call
// and its code.
void check(int code, const char* entry_point) {
    if (code != 0) fail(std::string(entry_point) + " returned " + std::to_string(code));
}

// Fn is a function type that no parameter mentions, so callers must spell it out. The cast is
// unchecked: the type and the name string have to belong to the same entry point.
template <class Fn>
Fn* resolve(void* library, const char* name) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) fail(std::string("no ") + name);
    return reinterpret_cast<Fn*>(symbol);
}

// Lives at namespace scope because the callback is installed with null userdata; it stays 0 when
// contexts is 0.
long calls = 0;

// Ignores its context and only counts, so the work measured is nearly all in reaching the
// callback.
int empty_callback(copt_prob*, void*, int, void*) {
    ++calls;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) fail("usage: bench_callback_cost LIBCOPT SEED ITEMS CONTEXTS");
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) fail(dlerror());
    const unsigned seed = static_cast<unsigned>(std::atoi(argv[2]));
    const int items = std::atoi(argv[3]);
    const int contexts = std::atoi(argv[4]);
    constexpr int dimensions = 5;

    copt_env* env = nullptr;
    copt_prob* prob = nullptr;
    check(resolve<COPT_CreateEnv_fn>(library, "COPT_CreateEnv")(&env), "COPT_CreateEnv");
    check(resolve<COPT_CreateProb_fn>(library, "COPT_CreateProb")(env, &prob), "COPT_CreateProb");
    auto* set_int = resolve<COPT_SetIntParam_fn>(library, "COPT_SetIntParam");
    check(set_int(prob, "Logging", 0), "COPT_SetIntParam");
    check(set_int(prob, "Threads", 1), "COPT_SetIntParam");

    // The order of draws is part of the instance: all weights row by row, then one bonus per item.
    // bench/highs_pool_cost.cpp draws in the same order, and changing it here alone would make the
    // two solve different models.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> weight(1, 1000), bonus(0, 100);
    std::vector<std::vector<double>> weights(dimensions, std::vector<double>(static_cast<std::size_t>(items)));
    for (auto& row : weights)
        for (double& w : row) w = weight(rng);
    std::vector<double> profits(static_cast<std::size_t>(items));
    std::vector<double> lower(profits.size(), 0.0), upper(profits.size(), 1.0);
    for (std::size_t j = 0; j < profits.size(); ++j) {
        double sum = 0;
        for (const auto& row : weights) sum += row[j];
        // The profit is the item's mean weight plus a bonus: weights 100, 200, 300, 400 and 500
        // with bonus 40 give 1500 / 5 + 40 = 340.
        profits[j] = sum / dimensions + bonus(rng);
    }
    const std::string types(static_cast<std::size_t>(items), 'B');
    check(resolve<COPT_AddCols_fn>(library, "COPT_AddCols")(prob, items, profits.data(), nullptr, nullptr, nullptr,
                                                            nullptr, types.c_str(), lower.data(), upper.data(),
                                                            nullptr),
          "COPT_AddCols");
    std::vector<int> begins, counts, columns;
    std::vector<double> values, rhs;
    std::string senses;
    for (const auto& row : weights) {
        // Rows are dense, so with 50 items row 2 begins at entry 100. The start must be taken
        // before the row's entries are appended.
        begins.push_back(static_cast<int>(columns.size()));
        counts.push_back(items);
        double sum = 0;
        for (int j = 0; j < items; ++j) {
            columns.push_back(j);
            values.push_back(row[static_cast<std::size_t>(j)]);
            sum += row[static_cast<std::size_t>(j)];
        }
        // Each capacity is half the row's total weight, so taking every item never fits.
        rhs.push_back(sum / 2);
        senses.push_back('L');
    }
    check(resolve<COPT_AddRows_fn>(library, "COPT_AddRows")(prob, dimensions, begins.data(), counts.data(),
                                                            columns.data(), values.data(), senses.c_str(), rhs.data(),
                                                            nullptr, nullptr),
          "COPT_AddRows");
    check(resolve<COPT_SetObjSense_fn>(library, "COPT_SetObjSense")(prob, -1), "COPT_SetObjSense");
    // COPT_SetCallback is optional in a library; looking it up only here lets the run without a
    // callback work where it is absent.
    if (contexts != 0)
        check(resolve<COPT_SetCallback_fn>(library, "COPT_SetCallback")(prob, empty_callback, contexts, nullptr),
              "COPT_SetCallback");

    const auto start = std::chrono::steady_clock::now();
    // The clock is already running when COPT_Solve is looked up, so the seconds include that one
    // lookup.
    check(resolve<COPT_Solve_fn>(library, "COPT_Solve")(prob), "COPT_Solve");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int status = 0, nodes = 0, pool = 0;
    double objective = 0;
    auto* int_attr = resolve<COPT_GetIntAttr_fn>(library, "COPT_GetIntAttr");
    check(int_attr(prob, "Status", &status), "COPT_GetIntAttr");
    check(int_attr(prob, "NodeCnt", &nodes), "COPT_GetIntAttr");
    check(int_attr(prob, "PoolSols", &pool), "COPT_GetIntAttr");
    check(resolve<COPT_GetDblAttr_fn>(library, "COPT_GetDblAttr")(prob, "ObjVal", &objective), "COPT_GetDblAttr");
    std::printf("{\"status\": %d, \"objective\": %.10g, \"nodes\": %d, \"pool\": %d, \"seconds\": %.4f, "
                "\"calls\": %ld}\n",
                status, objective, nodes, pool, seconds, calls);
    check(resolve<COPT_DeleteProb_fn>(library, "COPT_DeleteProb")(&prob), "COPT_DeleteProb");
    check(resolve<COPT_DeleteEnv_fn>(library, "COPT_DeleteEnv")(&env), "COPT_DeleteEnv");
    return 0;
}

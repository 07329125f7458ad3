// What a solution pool costs HiGHS itself, on the bench MIP of callback_cost.cpp
// (the same knapsack, one thread), with the runtime's interrupt checks on:
//
//     bench_highs_pool_cost SEED ITEMS MODE
//       none        no pool
//       event       HiGHS's MIP solution event, each candidate copied (the runtime's pool
//                   with a mip_solution callback)
//       improving   HiGHS's improving-solution event, each copied (the runtime's pool otherwise)
//       saved       HiGHS's own list of improving solutions (mip_improving_solution_save)
//
// Prints one JSON object; bench/callback_cost.py runs it under callgrind.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Highs.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_highs_pool_cost SEED ITEMS none|event|improving|saved\n");
        return 1;
    }
    const unsigned seed = static_cast<unsigned>(std::atoi(argv[1]));
    const int items = std::atoi(argv[2]);
    const std::string mode = argv[3];
    constexpr int dimensions = 5;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> weight(1, 1000), bonus(0, 100);
    std::vector<std::vector<double>> weights(dimensions, std::vector<double>(static_cast<std::size_t>(items)));
    for (auto& row : weights)
        for (double& w : row) w = weight(rng);

    Highs highs;
    highs.setOptionValue("output_flag", false);
    highs.setOptionValue("threads", 1);
    std::vector<double> profits(static_cast<std::size_t>(items));
    std::vector<double> lower(profits.size(), 0.0), upper(profits.size(), 1.0);
    for (std::size_t j = 0; j < profits.size(); ++j) {
        double sum = 0;
        for (const auto& row : weights) sum += row[j];
        profits[j] = sum / dimensions + bonus(rng);
    }
    highs.addCols(items, profits.data(), lower.data(), upper.data(), 0, nullptr, nullptr, nullptr);
    std::vector<HighsVarType> integer(profits.size(), HighsVarType::kInteger);
    highs.changeColsIntegrality(0, items - 1, integer.data());
    for (const auto& row : weights) {
        std::vector<HighsInt> index(static_cast<std::size_t>(items));
        double sum = 0;
        for (int j = 0; j < items; ++j) index[static_cast<std::size_t>(j)] = j, sum += row[static_cast<std::size_t>(j)];
        highs.addRow(-kHighsInf, sum / 2, items, index.data(), row.data());
    }
    highs.changeObjectiveSense(ObjSense::kMaximize);

    std::vector<std::vector<double>> pool;
    highs.setCallback(
        [&](int type, const std::string&, const HighsCallbackOutput* out, HighsCallbackInput* in, void*) {
            if (type == kCallbackMipSolution || type == kCallbackMipImprovingSolution) {
                pool.push_back(out->mip_solution);
                if (pool.size() > 10) pool.erase(pool.begin());
            } else if (in != nullptr) {
                in->user_interrupt = false;
            }
        },
        nullptr);
    for (int type : {kCallbackSimplexInterrupt, kCallbackIpmInterrupt, kCallbackMipInterrupt})
        highs.startCallback(type);
    if (mode == "event") highs.startCallback(kCallbackMipSolution);
    if (mode == "improving") highs.startCallback(kCallbackMipImprovingSolution);
    if (mode == "saved") highs.setOptionValue("mip_improving_solution_save", true);

    const auto start = std::chrono::steady_clock::now();
    highs.run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("{\"objective\": %.10g, \"nodes\": %lld, \"kept\": %zu, \"seconds\": %.4f}\n",
                highs.getInfo().objective_function_value, static_cast<long long>(highs.getInfo().mip_node_count),
                mode == "saved" ? highs.getSavedMipSolutions().size() : pool.size(), seconds);
    return 0;
}

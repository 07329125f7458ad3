// The workload a profile-guided build of HiGHS is trained on
// (highs_from_source.cmake): LPs solved cold and again after changes, and MIPs
// of several kinds, each solved as the runtime solves (one thread, interrupt
// checks on, no output). Every model is generated here from fixed seeds, with
// sizes and families of its own, none of them a model the benchmarks time.
// One thread and fixed seeds make the profile the same on every run but for a
// count or two (a clock read decides a branch). The profile decides only how
// the code is laid out and inlined: every result stays the same, bit for bit.
//
// Exits non-zero when a solve does not end as its model was made to, so that a
// broken training never yields a profile.

#include <Highs.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// A fixed generator, spelled out so that every platform draws the same models.
class Draws {
public:
    explicit Draws(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t state_;
};

// `count` distinct columns of `columns`, since HiGHS refuses a row that names one twice.
std::vector<int> distinct(Draws& draw, int count, int columns) {
    std::vector<char> taken(static_cast<std::size_t>(columns), 0);
    std::vector<int> picked;
    while (static_cast<int>(picked.size()) < count) {
        const int column = draw.below(columns);
        if (taken[column]) continue;
        taken[column] = 1;
        picked.push_back(column);
    }
    return picked;
}

constexpr double kInf = 1e30;  // the runtime's infinity, handed to HiGHS as such

struct Rows {
    std::vector<double> lower, upper;
    std::vector<HighsInt> starts{0}, index;
    std::vector<double> value;
    void add(const std::vector<std::pair<int, double>>& entries, double low, double high) {
        for (const auto& [column, coefficient] : entries) {
            index.push_back(column);
            value.push_back(coefficient);
        }
        starts.push_back(static_cast<HighsInt>(index.size()));
        lower.push_back(low);
        upper.push_back(high);
    }
};

struct Model {
    std::vector<double> cost, lower, upper;
    std::vector<HighsVarType> types;  // empty for an LP
    Rows rows;
    ObjSense sense = ObjSense::kMinimize;
    void add_column(double c, double low, double up) {
        cost.push_back(c);
        lower.push_back(low);
        upper.push_back(up);
    }
    void add_column(double c, double low, double up, HighsVarType type) {
        add_column(c, low, up);
        types.push_back(type);
    }
};

int interrupt_checks(int, const std::string&, const HighsCallbackOutput*, HighsCallbackInput* in, void*) {
    if (in != nullptr) in->user_interrupt = 0;
    return 0;
}

void prepare(Highs& highs) {
    highs.setOptionValue("output_flag", false);
    highs.setOptionValue("threads", 1);
    highs.setOptionValue("infinite_bound", kInf);
    highs.setOptionValue("infinite_cost", kInf);
    highs.setOptionValue("large_matrix_value", kInf);
    highs.setCallback(interrupt_checks, nullptr);
    for (int type : {kCallbackSimplexInterrupt, kCallbackIpmInterrupt, kCallbackMipInterrupt})
        highs.startCallback(type);
}

bool pass(Highs& highs, const Model& model) {
    const HighsInt columns = static_cast<HighsInt>(model.cost.size());
    const Rows& rows = model.rows;
    return highs.addCols(columns, model.cost.data(), model.lower.data(), model.upper.data(), 0, nullptr, nullptr,
                         nullptr) == HighsStatus::kOk &&
           (model.types.empty() ||
            highs.changeColsIntegrality(0, columns - 1, model.types.data()) == HighsStatus::kOk) &&
           highs.addRows(static_cast<HighsInt>(rows.lower.size()), rows.lower.data(), rows.upper.data(),
                         static_cast<HighsInt>(rows.index.size()), rows.starts.data(), rows.index.data(),
                         rows.value.data()) == HighsStatus::kOk &&
           highs.changeObjectiveSense(model.sense) == HighsStatus::kOk;
}

bool refused(const char* what) {
    std::fprintf(stderr, "highs_training: HiGHS refused %s\n", what);
    return false;
}

bool ends(Highs& highs, HighsModelStatus wanted, const char* name) {
    highs.run();
    if (highs.getModelStatus() == wanted) return true;
    std::fprintf(stderr, "highs_training: %s ended %s\n", name,
                 highs.modelStatusToString(highs.getModelStatus()).c_str());
    return false;
}

// Solves the model; true when it ends with the status it was made for.
bool ends(Highs& highs, const Model& model, HighsModelStatus wanted, const char* name) {
    if (!pass(highs, model)) return refused(name);
    return ends(highs, wanted, name);
}

bool solves_fresh(const Model& model, HighsModelStatus wanted, const char* name) {
    Highs highs;
    prepare(highs);
    return ends(highs, model, wanted, name);
}

// A sparse LP feasible at a point drawn inside its bounds: rows of either kind
// around that point's activities, columns boxed, some free below.
Model sparse_lp(int row_count, int column_count, int per_row, std::uint64_t seed) {
    Draws draw(seed);
    Model model;
    std::vector<double> point(column_count);
    for (int j = 0; j < column_count; ++j) {
        const bool free_below = draw.below(10) == 0;
        const double upper = draw.between(5, 40);
        point[j] = draw.unit() * upper;
        // Pushed towards its upper bound, a column free below stays bounded.
        const double cost = free_below ? -draw.between(1, 20) : draw.between(-20, 20);
        model.add_column(cost, free_below ? -kInf : 0.0, upper);
    }
    for (int i = 0; i < row_count; ++i) {
        std::vector<std::pair<int, double>> entries;
        double activity = 0.0;
        for (int column : distinct(draw, per_row, column_count)) {
            const double coefficient = draw.between(1, 9) * (draw.below(3) == 0 ? -1.0 : 1.0);
            entries.emplace_back(column, coefficient);
            activity += coefficient * point[column];
        }
        switch (draw.below(4)) {
            case 0: model.rows.add(entries, activity - draw.between(0, 5), activity + draw.between(0, 5)); break;
            case 1: model.rows.add(entries, activity, activity); break;
            case 2: model.rows.add(entries, -kInf, activity + draw.between(0, 10)); break;
            default: model.rows.add(entries, activity - draw.between(0, 10), kInf); break;
        }
    }
    return model;
}

// Cold, then again from the last basis after changes of the right-hand sides
// and the costs, as a caller's loop of changes and solves does.
bool train_lp(int row_count, int column_count, int per_row, std::uint64_t seed) {
    Model model = sparse_lp(row_count, column_count, per_row, seed);
    Highs highs;
    prepare(highs);
    if (!ends(highs, model, HighsModelStatus::kOptimal, "sparse LP")) return false;
    Draws draw(seed + 1000);
    for (int round = 0; round < 4; ++round) {
        for (int k = 0; k < row_count / 50 + 1; ++k) {
            const int row = draw.below(row_count);
            const double widen = draw.between(1, 4);
            const double lower = model.rows.lower[row] == -kInf ? -kInf : model.rows.lower[row] - widen;
            const double upper = model.rows.upper[row] == kInf ? kInf : model.rows.upper[row] + widen;
            if (highs.changeRowBounds(row, lower, upper) != HighsStatus::kOk) return refused("a bound change");
        }
        for (int k = 0; k < column_count / 100 + 1; ++k) {
            const int column = draw.below(column_count);
            const double cost = draw.between(1, 20);
            if (highs.changeColCost(column, model.lower[column] == -kInf ? -cost : cost - 10.0) != HighsStatus::kOk)
                return refused("a cost change");
        }
        if (!ends(highs, HighsModelStatus::kOptimal, "changed sparse LP")) return false;
    }
    return true;
}

// min-cost flow over random arcs, with a dear direct arc from each supply to
// its demand so that every instance is feasible.
bool train_network(int nodes, int arcs_per_node, std::uint64_t seed) {
    Draws draw(seed);
    Model model;
    std::vector<std::vector<std::pair<int, double>>> balance(nodes);
    auto arc = [&](int from, int to, double cost, double capacity) {
        const int column = static_cast<int>(model.cost.size());
        model.add_column(cost, 0.0, capacity);
        balance[from].emplace_back(column, 1.0);
        balance[to].emplace_back(column, -1.0);
    };
    for (int from = 0; from < nodes; ++from)
        for (int k = 0; k < arcs_per_node; ++k) {
            const int to = draw.below(nodes);
            if (to != from) arc(from, to, draw.between(1, 30), draw.between(5, 60));
        }
    std::vector<double> supply(nodes, 0.0);
    const int pairs = nodes / 8;
    for (int k = 0; k < pairs; ++k) {
        const int from = draw.below(nodes / 2), to = nodes / 2 + draw.below(nodes - nodes / 2);
        const double amount = draw.between(10, 50);
        supply[from] += amount;
        supply[to] -= amount;
        arc(from, to, 500.0, kInf);
    }
    for (int node = 0; node < nodes; ++node) model.rows.add(balance[node], supply[node], supply[node]);
    return solves_fresh(model, HighsModelStatus::kOptimal, "network");
}

// max profit of binaries under several capacity rows.
bool train_knapsack(int items, int dimensions, std::uint64_t seed) {
    Draws draw(seed);
    Model model;
    for (int j = 0; j < items; ++j) model.add_column(draw.between(10, 60), 0.0, 1.0, HighsVarType::kInteger);
    for (int d = 0; d < dimensions; ++d) {
        std::vector<std::pair<int, double>> entries;
        double total = 0.0;
        for (int j = 0; j < items; ++j) {
            entries.emplace_back(j, draw.between(5, 40));
            total += entries.back().second;
        }
        model.rows.add(entries, -kInf, 0.35 * total);
    }
    model.sense = ObjSense::kMaximize;
    return solves_fresh(model, HighsModelStatus::kOptimal, "knapsack");
}

// Open facilities (binaries) and serve every customer's demand from the open
// ones within their capacities; total capacity exceeds total demand.
bool train_facilities(int facilities, int customers, std::uint64_t seed) {
    Draws draw(seed);
    Model model;
    std::vector<double> demand(customers);
    double total = 0.0;
    for (double& d : demand) total += d = draw.between(5, 30);
    for (int f = 0; f < facilities; ++f) model.add_column(draw.between(200, 600), 0.0, 1.0, HighsVarType::kInteger);
    for (int f = 0; f < facilities; ++f)
        for (int c = 0; c < customers; ++c)
            model.add_column(draw.between(1, 25), 0.0, kInf, HighsVarType::kContinuous);
    auto serve = [&](int f, int c) { return facilities + f * customers + c; };
    for (int c = 0; c < customers; ++c) {
        std::vector<std::pair<int, double>> entries;
        for (int f = 0; f < facilities; ++f) entries.emplace_back(serve(f, c), 1.0);
        model.rows.add(entries, demand[c], kInf);
    }
    for (int f = 0; f < facilities; ++f) {
        std::vector<std::pair<int, double>> entries{{f, -(3.0 * total / facilities)}};
        for (int c = 0; c < customers; ++c) entries.emplace_back(serve(f, c), 1.0);
        model.rows.add(entries, -kInf, 0.0);
    }
    return solves_fresh(model, HighsModelStatus::kOptimal, "facilities");
}

// Cover every element by the cheapest sets; each element lies in a set of its own.
bool train_cover(int elements, int sets, std::uint64_t seed) {
    Draws draw(seed);
    Model model;
    std::vector<std::vector<std::pair<int, double>>> covering(elements);
    for (int s = 0; s < sets; ++s) {
        const double cost = draw.between(1, 12);
        covering[s % elements].emplace_back(s, 1.0);
        const int size = draw.between(2, 6);
        for (int element : distinct(draw, size, elements))
            if (element != s % elements) covering[element].emplace_back(s, 1.0);
        model.add_column(cost + size, 0.0, 1.0, HighsVarType::kInteger);
    }
    for (auto& entries : covering) model.rows.add(entries, 1.0, kInf);
    return solves_fresh(model, HighsModelStatus::kOptimal, "set cover");
}

// General integers in [0, 8], and some continuous columns, pushed up against
// rows that a drawn integer point satisfies.
bool train_integers(int row_count, int column_count, std::uint64_t seed) {
    Draws draw(seed);
    Model model;
    std::vector<int> point(column_count);
    for (int j = 0; j < column_count; ++j) {
        const HighsVarType type = j % 3 == 0 ? HighsVarType::kContinuous : HighsVarType::kInteger;
        model.add_column(-draw.between(1, 10), 0.0, 8.0, type);
        point[j] = draw.between(0, 8);
    }
    for (int i = 0; i < row_count; ++i) {
        std::vector<std::pair<int, double>> entries;
        double activity = 0.0;
        for (int column : distinct(draw, 10, column_count)) {
            const double coefficient = draw.between(-3, 9);
            entries.emplace_back(column, coefficient);
            activity += coefficient * point[column];
        }
        model.rows.add(entries, -kInf, activity + draw.between(0, 3));
    }
    return solves_fresh(model, HighsModelStatus::kOptimal, "integers");
}

// Ends proving no solution: rows x0 + x1 >= 3 and x0 + x1 <= 2.
bool train_infeasible() {
    Model model;
    model.add_column(1.0, 0.0, kInf);
    model.add_column(1.0, 0.0, kInf);
    model.rows.add({{0, 1.0}, {1, 1.0}}, 3.0, kInf);
    model.rows.add({{0, 1.0}, {1, 1.0}}, -kInf, 2.0);
    return solves_fresh(model, HighsModelStatus::kInfeasible, "infeasible LP");
}

}  // namespace

int main() {
    bool trained = true;
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        trained = trained && train_lp(250 * static_cast<int>(seed), 350 * static_cast<int>(seed), 12, seed);
        trained = trained && train_network(400 * static_cast<int>(seed), 5, seed);
        trained = trained && train_knapsack(20 + 10 * static_cast<int>(seed), 3, seed);
        trained = trained && train_facilities(6 + 2 * static_cast<int>(seed), 25 + 10 * static_cast<int>(seed), seed);
        trained = trained && train_cover(40 + 10 * static_cast<int>(seed), 80 + 20 * static_cast<int>(seed), seed);
        trained = trained && train_integers(30 + 5 * static_cast<int>(seed), 30 + 5 * static_cast<int>(seed), seed);
    }
    trained = trained && train_infeasible();
    return trained ? 0 : 1;
}

// The native baseline: the runtime calls the module makes for one model, from arrays
// filled in advance, with only the calls timed.
//
//     bench_native_build LIBCOPT MODEL_FILE REPEAT [no-names]
//                                                   batch builds (file from models.write_native),
//                                                   with default names or with none (null names)
//     bench_native_build LIBCOPT --single-rows K C   K columns, then K one-row COPT_AddRows calls,
//                                                   timed in chunks of C calls
//
// Prints one JSON object: seconds per call group and the peak resident memory in kB.
#include <copt_abi/entry_points.h>

#include <dlfcn.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Times model building through a solver library's C entry points, with the input arrays ready
// before the clock starts. main picks one of two modes: batch_build reads a binary model file and
// loads it whole into a fresh problem per repeat, while single_rows adds rows one call at a time
// to a single problem. Both take a table of resolved function pointers, hold their handles in a
// scoped Problem, and generate names with Names. Each prints one JSON object; a failed step prints
// a message to standard error and exits with code 1.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_native_build: %s\n", what.c_str());
    std::exit(1);
}

// Ends the process on any non-zero code, so a printed timing comes only from builds whose calls
// all succeeded.
void check(int code, const char* entry_point) {
    if (code != 0) fail(std::string(entry_point) + " returned " + std::to_string(code));
}

// Function pointers into the opened library. They are valid only while it stays loaded, and
// nothing here closes it.
struct Runtime {
    void* library = nullptr;
    COPT_CreateEnv_fn* create_env = nullptr;
    COPT_CreateProb_fn* create_prob = nullptr;
    COPT_DeleteProb_fn* delete_prob = nullptr;
    COPT_DeleteEnv_fn* delete_env = nullptr;
    COPT_AddCols_fn* add_cols = nullptr;
    COPT_AddRows_fn* add_rows = nullptr;
    COPT_SetColObj_fn* set_col_obj = nullptr;
    COPT_SetObjConst_fn* set_obj_const = nullptr;
    COPT_SetObjSense_fn* set_obj_sense = nullptr;
    COPT_SetIntParam_fn* set_int_param = nullptr;
};

// The name string and Fn must describe the same entry point, since the cast cannot check the
// signature.
template <typename Fn>
Fn* resolve(void* library, const char* name) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) fail(std::string("missing entry point ") + name);
    return reinterpret_cast<Fn*>(symbol);
}

// Resolves the whole table up front, so a missing entry point ends the run before any model is
// read and no lookup falls inside a timed section.
Runtime open_runtime(const char* path) {
    Runtime rt;
    rt.library = dlopen(path, RTLD_LAZY | RTLD_LOCAL);
    if (rt.library == nullptr) fail(dlerror());
    rt.create_env = resolve<COPT_CreateEnv_fn>(rt.library, "COPT_CreateEnv");
    rt.create_prob = resolve<COPT_CreateProb_fn>(rt.library, "COPT_CreateProb");
    rt.delete_prob = resolve<COPT_DeleteProb_fn>(rt.library, "COPT_DeleteProb");
    rt.delete_env = resolve<COPT_DeleteEnv_fn>(rt.library, "COPT_DeleteEnv");
    rt.add_cols = resolve<COPT_AddCols_fn>(rt.library, "COPT_AddCols");
    rt.add_rows = resolve<COPT_AddRows_fn>(rt.library, "COPT_AddRows");
    rt.set_col_obj = resolve<COPT_SetColObj_fn>(rt.library, "COPT_SetColObj");
    rt.set_obj_const = resolve<COPT_SetObjConst_fn>(rt.library, "COPT_SetObjConst");
    rt.set_obj_sense = resolve<COPT_SetObjSense_fn>(rt.library, "COPT_SetObjSense");
    rt.set_int_param = resolve<COPT_SetIntParam_fn>(rt.library, "COPT_SetIntParam");
    return rt;
}

// Names as the module makes them, "{prefix}{first + i}", written with std::to_chars
// into one buffer with a pointer array; made inside the timed section, as the module
// makes its default names inside its calls.
struct Names {
    std::vector<char> text;
    std::vector<const char*> pointers;

    // Makes two passes: the first adds up the exact buffer size, the second writes the names. The
    // text must not be resized afterwards, because the pointers point into it. A count of 0 leaves
    // both vectors empty.
    Names(char prefix, std::int64_t first, std::int64_t count) {
        // the numbers with d digits are [10^(d-1), 10^d), from 0 for d = 1; each name
        // is the prefix, the digits and a zero byte
        std::size_t total = 0;
        const std::int64_t last = first + count;
        // For 12 names from 0, the one-digit range gives 10 * 3 = 30 bytes and the two-digit range
        // gives 2 * 4 = 8, so the total is 38.
        for (std::int64_t low = 0, high = 10, digits = 1; low < last; low = high, high *= 10, ++digits) {
            const std::int64_t from = std::max(first, low), to = std::min(last, high);
            if (to > from) total += static_cast<std::size_t>((to - from) * (digits + 2));
        }
        // resize fills the buffer with zero bytes, and those serve as the terminators;
        // std::to_chars writes none itself.
        text.resize(total);
        pointers.resize(count);
        char* cursor = text.data();
        char* const end = cursor + total;
        for (std::int64_t i = 0; i < count; ++i) {
            pointers[i] = cursor;
            *cursor++ = prefix;
            cursor = std::to_chars(cursor, end, first + i).ptr + 1;  // the zero byte is already there
        }
    }
};

// The contents of a model file. types, col_lower, col_upper and objective have one entry per
// column; starts, counts, row_lower and row_upper one per row; indices and values one per matrix
// entry.
struct NativeModel {
    std::int64_t cols = 0, rows = 0, nnz = 0, sense = 1;
    double obj_const = 0.0;
    std::vector<char> types;
    std::vector<double> col_lower, col_upper;
    std::vector<int> starts, counts, indices;
    std::vector<double> values, row_lower, row_upper, objective;
};

// Copies raw bytes with no conversion, so the file must use this machine's byte order and element
// sizes: 3 doubles take 24 bytes.
template <typename T>
void read_block(std::ifstream& in, std::vector<T>& out, std::int64_t count) {
    out.resize(count);
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count * sizeof(T)));
}

NativeModel read_model(const char* path) {
    std::ifstream in(path, std::ios::binary);
    char magic[8];
    in.read(magic, sizeof magic);
    // The stream is tested first, so a file shorter than 8 bytes is refused without comparing an
    // unfilled buffer.
    if (!in || std::memcmp(magic, "QXBENCH1", 8) != 0) fail(std::string("not a model file: ") + path);
    NativeModel m;
    // Five 8-byte fields follow the 8-byte marker, so the arrays begin at byte 48. They carry no
    // tags or lengths of their own, and the reads below must keep the file's order.
    in.read(reinterpret_cast<char*>(&m.cols), 8);
    in.read(reinterpret_cast<char*>(&m.rows), 8);
    in.read(reinterpret_cast<char*>(&m.nnz), 8);
    in.read(reinterpret_cast<char*>(&m.sense), 8);
    in.read(reinterpret_cast<char*>(&m.obj_const), 8);
    read_block(in, m.types, m.cols);
    read_block(in, m.col_lower, m.cols);
    read_block(in, m.col_upper, m.cols);
    read_block(in, m.starts, m.rows);
    read_block(in, m.counts, m.rows);
    read_block(in, m.indices, m.nnz);
    read_block(in, m.values, m.nnz);
    read_block(in, m.row_lower, m.rows);
    read_block(in, m.row_upper, m.rows);
    read_block(in, m.objective, m.cols);
    // A failed stream stays failed, so this one test covers every read above.
    if (!in) fail(std::string("truncated model file: ") + path);
    return m;
}

// A memory figure of this process from /proc ("VmRSS" now, "VmHWM" the peak), in kB.
long status_kb(const char* key) {
    std::ifstream status("/proc/self/status");
    const std::size_t key_length = std::strlen(key);
    std::string line;
    // The colon must follow the key directly, so a longer field name that starts with the key does
    // not match. strtol skips the padding and stops before the unit; -1 means the field was not
    // found.
    while (std::getline(status, line))
        if (line.compare(0, key_length, key) == 0 && line.size() > key_length && line[key_length] == ':')
            return std::strtol(line.c_str() + key_length + 1, nullptr, 10);
    return -1;
}

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Owns one environment and one problem for a scope. It keeps a reference to the Runtime, which
// must outlive it.
struct Problem {
    const Runtime& rt;
    copt_env* env = nullptr;
    copt_prob* prob = nullptr;

    explicit Problem(const Runtime& runtime) : rt(runtime) {
        check(rt.create_env(&env), "COPT_CreateEnv");
        check(rt.create_prob(env, &prob), "COPT_CreateProb");
        check(rt.set_int_param(prob, "Logging", 0), "COPT_SetIntParam");
    }
    ~Problem() {
        // The problem belongs to the environment, so it goes first.
        rt.delete_prob(&prob);
        rt.delete_env(&env);
    }
    // A copy would delete the same two handles a second time.
    Problem(const Problem&) = delete;
    Problem& operator=(const Problem&) = delete;
};

struct BuildTimes {
    double total = 0, add_cols = 0, add_rows = 0, objective = 0;
};

// Loads the model into an empty problem in three timed groups: columns, rows, objective. Columns
// come first because the rows and the objective refer to them by index.
BuildTimes timed_build(const Runtime& rt, copt_prob* prob, const NativeModel& m,
                       const std::vector<int>& objective_columns, bool named) {
    BuildTimes t;
    const auto start = Clock::now();
    // Without names the count is 0, and the call below gets a null pointer instead of an empty
    // array.
    const Names col_names('x', 0, named ? m.cols : 0);
    check(rt.add_cols(prob, static_cast<int>(m.cols), nullptr, nullptr, nullptr, nullptr, nullptr, m.types.data(),
                      m.col_lower.data(), m.col_upper.data(), named ? col_names.pointers.data() : nullptr),
          "COPT_AddCols");
    t.add_cols = seconds_since(start);
    const auto rows_start = Clock::now();
    const Names row_names('c', 0, named ? m.rows : 0);
    // The null senses argument makes each row ranged, with row_lower and row_upper as its two
    // ends.
    check(rt.add_rows(prob, static_cast<int>(m.rows), m.starts.data(), m.counts.data(),
                      m.nnz ? m.indices.data() : nullptr, m.nnz ? m.values.data() : nullptr, nullptr,
                      m.row_lower.data(), m.row_upper.data(), named ? row_names.pointers.data() : nullptr),
          "COPT_AddRows");
    t.add_rows = seconds_since(rows_start);
    const auto obj_start = Clock::now();
    check(rt.set_col_obj(prob, static_cast<int>(m.cols), objective_columns.data(), m.objective.data()),
          "COPT_SetColObj");
    check(rt.set_obj_const(prob, m.obj_const), "COPT_SetObjConst");
    check(rt.set_obj_sense(prob, static_cast<int>(m.sense)), "COPT_SetObjSense");
    t.objective = seconds_since(obj_start);
    // Measured from the first start, so it also covers the small gaps between the groups.
    t.total = seconds_since(start);
    return t;
}

// Builds the model `repeat` times into fresh problems; reports the fastest build and
// the memory of the first one.
int batch_build(const Runtime& rt, const char* model_path, long repeat, bool named) {
    const NativeModel m = read_model(model_path);
    // COPT_SetColObj wants a column list; this identity list 0, 1, 2, ... is made once, outside
    // the timing.
    std::vector<int> objective_columns(m.cols);
    for (std::int64_t j = 0; j < m.cols; ++j) objective_columns[j] = static_cast<int>(j);
    long rss_before = 0, peak = 0;
    BuildTimes best;
    for (long k = 0; k < repeat; ++k) {
        Problem p(rt);
        // Read after the model file is loaded and the problem created, so neither counts as growth
        // due to the build.
        if (k == 0) rss_before = status_kb("VmRSS");
        const BuildTimes t = timed_build(rt, p.prob, m, objective_columns, named);
        // The peak covers the whole life of the process and never falls, so later builds could
        // only blur it.
        if (k == 0) peak = status_kb("VmHWM");
        // The first build must seed best, whose zeros no real time could beat. The three parts
        // stay those of one build, not separate minima.
        if (k == 0 || t.total < best.total) best = t;
    }
    std::printf("{\"seconds\": %.9f, \"add_cols\": %.9f, \"add_rows\": %.9f, \"objective\": %.9f, "
                "\"rss_before_kb\": %ld, \"peak_kb\": %ld}\n",
                best.total, best.add_cols, best.add_rows, best.objective, rss_before, peak);
    return 0;
}

// Adds count columns in one untimed call, then the rows x[i] <= 1 one by one. Names for both are
// made beforehand, so their cost is outside the chunks.
int single_rows(const Runtime& rt, long count, long chunk) {
    Problem p(rt);
    const std::vector<char> types(count, 'C');
    const std::vector<double> lower(count, 0.0), upper(count, NAX_COPT_INFINITY);
    const Names col_names('x', 0, count);
    const Names row_names('c', 0, count);
    check(rt.add_cols(p.prob, static_cast<int>(count), nullptr, nullptr, nullptr, nullptr, nullptr,
                      types.data(), lower.data(), upper.data(), col_names.pointers.data()),
          "COPT_AddCols");
    std::vector<double> chunk_seconds;
    const int start = 0, one = 1;
    const double value = 1.0, row_lower = -NAX_COPT_INFINITY, row_upper = 1.0;
    auto chunk_start = Clock::now();
    for (long i = 0; i < count; ++i) {
        const int column = static_cast<int>(i);
        // Every row has its single entry at position 0, so start and one serve all calls; the
        // address of one pointer acts as a name array of length 1.
        check(rt.add_rows(p.prob, 1, &start, &one, &column, &value, nullptr, &row_lower, &row_upper,
                          &row_names.pointers[i]),
              "COPT_AddRows");
        // Only full chunks are reported: 10 rows in chunks of 4 give two times, and the last 2
        // rows give none.
        if ((i + 1) % chunk == 0) {
            chunk_seconds.push_back(seconds_since(chunk_start));
            chunk_start = Clock::now();
        }
    }
    std::printf("{\"chunk_seconds\": [");
    for (std::size_t k = 0; k < chunk_seconds.size(); ++k)
        std::printf("%s%.9f", k ? ", " : "", chunk_seconds[k]);
    std::printf("], \"chunk\": %ld}\n", chunk);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 || (argc == 5 && std::strcmp(argv[4], "no-names") == 0)) {
        const long repeat = std::strtol(argv[3], nullptr, 10);
        if (repeat <= 0) fail("the repeat count must be positive");
        // The Runtime temporary lives until batch_build returns, which is long enough for the
        // references held inside it.
        return batch_build(open_runtime(argv[1]), argv[2], repeat, argc == 4);
    }
    if (argc == 5 && std::strcmp(argv[2], "--single-rows") == 0) {
        const long count = std::strtol(argv[3], nullptr, 10);
        const long chunk = std::strtol(argv[4], nullptr, 10);
        if (count <= 0 || chunk <= 0) fail("counts must be positive");
        return single_rows(open_runtime(argv[1]), count, chunk);
    }
    std::fprintf(stderr,
                 "usage: bench_native_build LIBCOPT MODEL_FILE REPEAT [no-names]\n"
                 "       bench_native_build LIBCOPT --single-rows COUNT CHUNK\n");
    return 2;
}

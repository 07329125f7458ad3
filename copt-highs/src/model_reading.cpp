#include "model_reading.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "copt_abi/entry_points.h"
#include "io/FilereaderLp.h"
#include "io/FilereaderMps.h"
#include "model_building.hpp"
#include "text.hpp"

namespace copt_highs {
namespace {

// What HiGHS's reader logged as warnings and errors, each message without its
// type tag and line end. The reader reports some of them in its return code
// only, others only in its log.
struct ReaderLog {
    std::vector<std::string> warnings;
    std::vector<std::string> errors;
};

void keep_message(HighsLogType type, const char* message, void* data) {
    if (type != HighsLogType::kWarning && type != HighsLogType::kError) return;
    std::string_view text(message);
    // HiGHS writes the tag ("WARNING: ", "ERROR:   ") padded to 9 characters.
    constexpr std::size_t kTagWidth = 9;
    if (text.size() >= kTagWidth && text.substr(0, kTagWidth).find(':') != std::string_view::npos)
        text.remove_prefix(kTagWidth);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    auto& log = *static_cast<ReaderLog*>(data);
    (type == HighsLogType::kError ? log.errors : log.warnings).emplace_back(text);
}

std::string joined(const std::vector<std::string>& messages) {
    std::string out;
    for (const std::string& message : messages) {
        if (!out.empty()) out += '\n';
        out += message;
    }
    return out;
}

// Opened (and closed again) before HiGHS reads it by name, so that a file that is missing, a directory or
// unreadable is told with the system's reason, which HiGHS's readers do not keep. errno is left as set.
Outcome<void> check_readable(const std::string& name) {
    // Non-blocking, so that a FIFO without a writer does not hold the check.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    int reason = fd < 0 ? errno : 0;
    if (fd >= 0) {
        struct stat status {};
        if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) reason = EISDIR;
        ::close(fd);
    }
    if (reason == 0) return {};
    auto failure = refuse(RetCode::cannot_open, "cannot open " + name + ": " + std::strerror(reason));
    errno = reason;
    return failure;
}

// The model as HiGHS's reader of the format gives it, or why it is not read.
Outcome<HighsModel> parse(const std::string& name, ModelFormat format) {
    ReaderLog log;
    HighsOptions options;
    options.output_flag = true;  // the log is the reader's only account of what it rejected
    options.log_to_console = false;
    options.log_options.user_log_callback = keep_message;
    options.log_options.user_log_callback_data = &log;
    HighsModel model;
    const FilereaderRetcode code = format == ModelFormat::mps
                                       ? FilereaderMps().readModelFromFile(options, name, model)
                                       : FilereaderLp().readModelFromFile(options, name, model);
    if (code == FilereaderRetcode::kFileNotFound) return refuse(RetCode::cannot_open, "cannot open " + name);
    if ((code != FilereaderRetcode::kOk && code != FilereaderRetcode::kWarning) || !log.errors.empty()) {
        std::string reason = log.errors.empty() ? "HiGHS's reader could not parse it" : joined(log.errors);
        return refuse(RetCode::invalid_argument, "cannot read " + name + ": " + reason);
    }
    if (code == FilereaderRetcode::kWarning || !log.warnings.empty()) {
        std::string warnings = log.warnings.empty() ? "(no text)" : joined(log.warnings);
        return refuse(RetCode::invalid_argument, "not reading " + name + ", which HiGHS's reader warns about: " +
                                                     warnings);
    }
    return model;
}

std::string column_of(const HighsLp& lp, HighsInt col) {
    std::string shown = numbered("column", col);
    if (static_cast<std::size_t>(col) < lp.col_names_.size()) shown += " (" + lp.col_names_[col] + ")";
    return shown;
}

std::string row_of(const HighsLp& lp, HighsInt row) {
    std::string shown = numbered("row", row);
    if (static_cast<std::size_t>(row) < lp.row_names_.size()) shown += " (" + lp.row_names_[row] + ")";
    return shown;
}

// `what` names the column or row, made only for a refusal.
template <class What>
Outcome<void> check_sides(const What& what, double lower, double upper) {
    if (std::isnan(lower) || std::isnan(upper))
        return refuse(RetCode::invalid_argument, what() + " has a NaN bound");
    if (lower >= NAX_COPT_INFINITY)
        return refuse(RetCode::invalid_argument, what() + " has lower bound " + number(lower) +
                                                     ": a lower bound of +infinity (1e30 or more) admits no value");
    if (upper <= -NAX_COPT_INFINITY)
        return refuse(RetCode::invalid_argument, what() + " has upper bound " + number(upper) +
                                                     ": an upper bound of -infinity (-1e30 or less) admits no value");
    return {};
}

bool below_infinity(double value) { return std::isfinite(value) && std::fabs(value) < NAX_COPT_INFINITY; }

// What building would refuse, and what the runtime cannot hold, refused alike (a quadratic
// objective is held; whether it can be solved is checked at the solve). Bounds may cross, as
// after changes.
Outcome<void> check_holdable(const HighsModel& model) {
    const HighsLp& lp = model.lp_;
    for (const double value : model.hessian_.value_)
        if (!below_infinity(value))
            return refuse(RetCode::invalid_argument,
                          "the quadratic objective has a coefficient of 1e30 or more in magnitude");
    if (!std::isfinite(lp.offset_))
        return refuse(RetCode::invalid_argument, "the objective constant " + number(lp.offset_) + " is not finite");
    for (HighsInt j = 0; j < lp.num_col_; ++j) {
        if (!lp.integrality_.empty() && lp.integrality_[j] != HighsVarType::kContinuous &&
            lp.integrality_[j] != HighsVarType::kInteger)
            return refuse(RetCode::invalid_argument,
                          column_of(lp, j) + " is semi-continuous or semi-integer; the runtime holds continuous, "
                                             "integer and binary columns only");
        if (!below_infinity(lp.col_cost_[j]))
            return refuse(RetCode::invalid_argument, column_of(lp, j) + " has objective coefficient " +
                                                         number(lp.col_cost_[j]) +
                                                         "; objective coefficients must be below 1e30 in magnitude");
        const auto column = [&] { return column_of(lp, j); };
        if (auto ok = check_sides(column, lp.col_lower_[j], lp.col_upper_[j]); !ok) return ok;
    }
    for (HighsInt i = 0; i < lp.num_row_; ++i) {
        const auto row = [&] { return row_of(lp, i); };
        if (auto ok = check_sides(row, lp.row_lower_[i], lp.row_upper_[i]); !ok) return ok;
    }
    const HighsSparseMatrix& matrix = lp.a_matrix_;
    for (std::size_t k = 0; k < matrix.value_.size(); ++k) {
        if (below_infinity(matrix.value_[k])) continue;
        // The readers give the matrix by columns.
        const auto col = static_cast<HighsInt>(
            std::upper_bound(matrix.start_.begin(), matrix.start_.end(), static_cast<HighsInt>(k)) -
            matrix.start_.begin() - 1);
        return refuse(RetCode::invalid_argument, column_of(lp, col) + " has coefficient " +
                                                     number(matrix.value_[k]) + " for " +
                                                     row_of(lp, matrix.index_[k]) +
                                                     ", beyond HiGHS's limit of 1e30 in magnitude");
    }
    return {};
}

// The names of a column or row list in the runtime's own table.
NameTable name_table(const std::vector<std::string>& names) {
    std::vector<const char*> pointers;
    pointers.reserve(names.size());
    for (const std::string& name : names) pointers.push_back(name.c_str());
    NameTable table;
    const int count = static_cast<int>(pointers.size());
    table.reserve(count, pointers.data());
    table.append(count, pointers.data());
    return table;
}

// The model HiGHS is given: the file's data alone, no names (the runtime keeps them) and no name of the
// model or of its objective, as for a model built by calls.
HighsModel data_of(HighsModel&& read) {
    HighsLp& lp = read.lp_;
    HighsModel model;
    HighsLp& data = model.lp_;
    data.num_col_ = lp.num_col_;
    data.num_row_ = lp.num_row_;
    data.sense_ = lp.sense_;
    data.offset_ = lp.offset_;
    data.col_cost_ = std::move(lp.col_cost_);
    data.col_lower_ = std::move(lp.col_lower_);
    data.col_upper_ = std::move(lp.col_upper_);
    data.row_lower_ = std::move(lp.row_lower_);
    data.row_upper_ = std::move(lp.row_upper_);
    data.a_matrix_ = std::move(lp.a_matrix_);
    const bool has_integer = std::ranges::any_of(lp.integrality_, [](HighsVarType t) {
        return t == HighsVarType::kInteger;
    });
    if (has_integer) data.integrality_ = std::move(lp.integrality_);
    // The quadratic part lives in HiGHS, as one set by COPT_SetQuadObj (quadratic_objective.hpp).
    if (read.hessian_.dim_ > 0 && read.hessian_.numNz() > 0) model.hessian_ = std::move(read.hessian_);
    return model;
}

}  // namespace

Outcome<void> read_model(copt_prob_s& prob, const char* path, ModelFormat format) {
    if (auto ok = check_model_file_name(path, format); !ok) return ok;
    if (prob.num_cols > 0 || prob.num_rows > 0)
        return refuse(RetCode::invalid_argument,
                      "the problem has " + std::to_string(prob.num_cols) + " columns and " +
                          std::to_string(prob.num_rows) +
                          " rows; a model file is read only into a problem without columns and rows");
    const std::string name(path);
    if (auto ok = check_readable(name); !ok) return ok;
    auto read = parse(name, format);
    if (!read) return std::unexpected(std::move(read.error()));
    if (auto ok = check_holdable(*read); !ok)
        return refuse(ok.error().code, "cannot read " + name + ": " + ok.error().message);

    const HighsLp& lp = read->lp_;
    NameTable col_names = name_table(lp.col_names_);
    NameTable row_names = name_table(lp.row_names_);
    const int num_cols = lp.num_col_;
    const int num_rows = lp.num_row_;
    const auto num_integer = static_cast<int>(std::ranges::count(lp.integrality_, HighsVarType::kInteger));

    const ObjSense sense = prob.highs.getLp().sense_;
    const double offset = prob.highs.getLp().offset_;
    prob.largest.forget();
    if (prob.highs.passModel(data_of(std::move(*read))) == HighsStatus::kError) {
        // HiGHS cleared its model; the problem had only its objective's sense and constant.
        prob.highs.changeObjectiveSense(sense);
        prob.highs.changeObjectiveOffset(offset);
        return std::unexpected(highs_refused("model read from the file"));
    }
    prob.col_names = std::move(col_names);
    prob.row_names = std::move(row_names);
    prob.num_cols = num_cols;
    prob.num_rows = num_rows;
    prob.num_integer_cols = num_integer;
    prob.binary_cols.clear();
    prob.pool.clear();
    prob.mip_start_cols.clear();
    prob.mip_start_values.clear();
    prob.last_solve_optimal = false;
    prob.empty_model_infeasible = false;
    return {};
}

}  // namespace copt_highs

#include "model_writing.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "copt_abi/entry_points.h"
#include "io/FilereaderLp.h"
#include "io/FilereaderMps.h"
#include "piped_output.hpp"
#include "whole_file.hpp"
#include "written_model.hpp"

namespace copt_highs {
namespace {

using std::string_view_literals::operator""sv;

// Names HiGHS's free MPS reader takes for something else: a line starting with NAME, OBJSENSE,
// QCMATRIX, QSECTION or CSECTION (in any letter case) starts a section, whatever follows; a row
// named RHS_V or a column named BOUND is taken as the RHS or bound vector name HiGHS writes
// before it; a row named 'MARKER' starts or ends the integer columns. Kept out in any letter case.
constexpr std::array kMpsWords = {
    "name"sv, "objsense"sv, "qcmatrix"sv, "qsection"sv, "csection"sv, "rhs_v"sv, "bound"sv, "'marker'"sv,
};

// The LP format's words, which a name must not be: the reader takes them as sections or numbers.
constexpr std::array kLpWords = {
    "minimize"sv, "minimise"sv, "minimum"sv, "min"sv,      "maximize"sv, "maximise"sv, "maximum"sv, "max"sv,
    "st"sv,       "s.t."sv,     "st."sv,     "subject"sv,  "such"sv,     "bounds"sv,   "bound"sv,   "general"sv,
    "generals"sv, "gen"sv,      "integer"sv, "integers"sv, "binary"sv,   "binaries"sv, "bin"sv,     "semi"sv,
    "semis"sv,    "sos"sv,      "end"sv,     "free"sv,     "inf"sv,      "infinity"sv,
};

// HiGHS's LP writer formats each name with the blank before it into a buffer of 560 characters
// and cuts what does not fit.
constexpr std::size_t kLpMaxNameLength = 559;

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

bool is_letter_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

template <std::size_t N>
bool is_one_of(std::string_view name, const std::array<std::string_view, N>& words) {
    return std::ranges::any_of(words, [&](std::string_view word) { return equals_ignoring_case(name, word); });
}

bool holdable(std::string_view name, ModelFormat format) {
    if (name.empty()) return false;
    if (format == ModelFormat::mps)
        return std::ranges::none_of(name, [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }) &&
               !is_one_of(name, kMpsWords);
    constexpr std::string_view kMarks = "_.!\"#$%&(),;?@{}~";
    if (name.size() > kLpMaxNameLength ||
        !std::ranges::all_of(name, [&](char c) { return is_letter_or_digit(c) || kMarks.find(c) != kMarks.npos; }))
        return false;
    if ((name[0] >= '0' && name[0] <= '9') || name[0] == '.') return false;
    return !is_one_of(name, kLpWords);
}

bool has_suffix(std::string_view path, std::string_view suffix) {
    return path.size() >= suffix.size() && equals_ignoring_case(path.substr(path.size() - suffix.size()), suffix);
}

// HiGHS's limits as the problem's own instance has them, so that the copy reads its values the same way.
void match_limits(Highs& writer) {
    writer.setOptionValue("output_flag", false);
    writer.setOptionValue("infinite_bound", NAX_COPT_INFINITY);
    writer.setOptionValue("infinite_cost", NAX_COPT_INFINITY);
    writer.setOptionValue("large_matrix_value", NAX_COPT_INFINITY);
}

// HiGHS's writer of the format, called as Highs::writeModel calls it once the names are set (the
// scratch instance's model is column-wise and its names complete and distinct), but given any
// file name: HiGHS would choose the writer by the name's suffix, which a pipe's name lacks.
HighsStatus write_as(ModelFormat format, const HighsOptions& options, const std::string& file_name,
                     const HighsModel& model) {
    if (format == ModelFormat::mps) return FilereaderMps().writeModelToFile(options, file_name, model);
    return FilereaderLp().writeModelToFile(options, file_name, model);
}

std::unexpected<Failure> highs_could_not_write(const std::string& name) {
    return refuse(RetCode::solver_failure, "HiGHS could not write the model to " + name);
}

}  // namespace

std::vector<std::string> file_names(const NameTable& names, int count, char prefix, ModelFormat format) {
    const auto n = static_cast<std::size_t>(count);
    std::vector<std::string> out(n);
    std::vector<bool> replaced(n, false);
    std::unordered_set<std::string> used;
    used.reserve(n);
    // Names the format holds are kept, each at its first use; only then are replacements chosen,
    // so that none takes a name given to a later column or row.
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view name = names.at(i);
        if (holdable(name, format) && used.emplace(name).second)
            out[i] = name;
        else
            replaced[i] = true;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!replaced[i]) continue;
        std::string candidate = prefix + std::to_string(i);
        while (used.contains(candidate)) candidate += '_';
        used.insert(candidate);
        out[i] = std::move(candidate);
    }
    return out;
}

Outcome<void> check_model_file_name(const char* path, ModelFormat format) {
    if (path == nullptr) return refuse(RetCode::null_argument, "the file name is null");
    const std::string_view name(path);
    const std::string_view suffix = format == ModelFormat::mps ? ".mps" : ".lp";
    if (!has_suffix(name, suffix))
        return refuse(RetCode::invalid_argument,
                      "the file name must end in " + std::string(suffix) + ", got '" + std::string(name) + "'");
    return {};
}

Outcome<void> write_model(const copt_prob_s& prob, const char* path, ModelFormat format) {
    if (auto ok = check_model_file_name(path, format); !ok) return ok;
    const std::string name(path);
    // Opened first, so that a path that cannot be written is told with the system's reason.
    auto file = WholeFile::open(name);
    if (!file) return std::unexpected(std::move(file.error()));

    HighsModel model = prob.highs.getModel();
    model.lp_.col_names_ = file_names(prob.col_names, prob.num_cols, 'x', format);
    model.lp_.row_names_ = file_names(prob.row_names, prob.num_rows, 'c', format);
    // What HiGHS's writers would not keep is added (written_model.hpp): in an LP file, every column
    // in the objective, whose costs HiGHS writes as 0, so none, and the terms added as it writes.
    const bool lp = format == ModelFormat::lp;
    std::vector<double> costs;
    if (lp) costs = std::exchange(model.lp_.col_cost_, std::vector<double>(model.lp_.col_cost_.size(), 0.0));
    Highs writer;
    match_limits(writer);
    if (writer.passModel(std::move(model)) == HighsStatus::kError) return highs_could_not_write(name);
    const std::optional<HighsModel> changed = as_written(writer.getModel(), format);
    const HighsModel& written = changed ? *changed : writer.getModel();
    LpObjectiveTerms terms(*file, written.lp_.sense_, costs, written.lp_.col_names_);
    auto produced = pipe_into(
        *file,
        [&](const std::string& pipe) {
            return write_as(format, writer.getOptions(), pipe, written) != HighsStatus::kError;
        },
        lp ? Deliver(std::ref(terms)) : Deliver());
    if (!produced) return std::unexpected(std::move(produced.error()));
    if (!*produced || (lp && !terms.complete())) return highs_could_not_write(name);
    return file->commit();
}

}  // namespace copt_highs

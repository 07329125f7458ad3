#include "written_model.hpp"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "copt_abi/entry_points.h"
#include "io/FilereaderLp.h"

namespace copt_highs {
namespace {

// HiGHS's writer puts a token on a new line when the line would reach this length.
constexpr std::size_t kLineLimit = LP_MAX_LINE_LENGTH;
// What HiGHS's writer may still add to the objective line after the terms: a blank and the constant.
constexpr std::size_t kLineTail = 1 + std::char_traits<char>::length(" -1.2345678901234567e-308");
// Written to the file in pieces of about this size.
constexpr std::size_t kPiece = std::size_t{1} << 16;

}  // namespace

std::optional<HighsModel> as_written(const HighsModel& model, ModelFormat format) {
    const HighsLp& lp = model.lp_;
    const auto rows = static_cast<std::size_t>(lp.num_row_);
    std::vector<HighsInt> free_rows;
    for (std::size_t i = 0; i < rows; ++i)
        if (lp.row_lower_[i] == -kHighsInf && lp.row_upper_[i] == kHighsInf)
            free_rows.push_back(static_cast<HighsInt>(i));
    std::vector<HighsInt> empty_rows;
    if (format == ModelFormat::lp && lp.num_col_ > 0) {
        std::vector<bool> has_entry(rows, false);
        for (const HighsInt row : lp.a_matrix_.index_) has_entry[static_cast<std::size_t>(row)] = true;
        for (std::size_t i = 0; i < rows; ++i)
            if (!has_entry[i]) empty_rows.push_back(static_cast<HighsInt>(i));
    }
    if (free_rows.empty() && empty_rows.empty()) return std::nullopt;

    std::optional<HighsModel> changed(model);
    for (const HighsInt i : free_rows) changed->lp_.row_lower_[static_cast<std::size_t>(i)] = -NAX_COPT_INFINITY;
    if (!empty_rows.empty()) {
        // Column 0's entries are followed by the zero ones; every later column moves along.
        HighsSparseMatrix& matrix = changed->lp_.a_matrix_;
        const HighsInt end_of_first = matrix.start_[1];
        matrix.index_.insert(matrix.index_.begin() + end_of_first, empty_rows.begin(), empty_rows.end());
        matrix.value_.insert(matrix.value_.begin() + end_of_first, empty_rows.size(), 0.0);
        for (std::size_t j = 1; j < matrix.start_.size(); ++j)
            matrix.start_[j] += static_cast<HighsInt>(empty_rows.size());
    }
    return changed;
}

LpObjectiveTerms::LpObjectiveTerms(WholeFile& file, ObjSense sense, const std::vector<double>& costs,
                                   const std::vector<std::string>& names)
    : file_(file), costs_(costs), names_(names) {
    expected_ = std::string("\\ ") + LP_COMMENT_FILESTART + "\n" + (sense == ObjSense::kMinimize ? "min" : "max") +
                "\n obj:";
}

Outcome<void> LpObjectiveTerms::operator()(std::span<const char> bytes) {
    if (inserted_) return file_.write(bytes);
    const std::size_t take = std::min(bytes.size(), expected_.size() - arrived_.size());
    arrived_.append(bytes.data(), take);
    if (arrived_.size() < expected_.size()) return {};
    if (arrived_ != expected_)
        return refuse(RetCode::solver_failure, "HiGHS's LP writer began the file otherwise than expected");
    if (auto written = file_.write(arrived_); !written) return written;
    if (auto written = insert_terms(); !written) return written;
    inserted_ = true;
    return file_.write(bytes.subspan(take));
}

// Each coefficient and each name is a token of its own, written as HiGHS's writer writes them.
Outcome<void> LpObjectiveTerms::insert_terms() {
    std::string text;
    std::size_t line_length = std::char_traits<char>::length(" obj:");
    const auto token = [&](std::string_view piece) {
        if (line_length + piece.size() >= kLineLimit) {
            text += '\n';
            line_length = 0;
        }
        text += piece;
        line_length += piece.size();
    };
    char value[32];
    for (std::size_t j = 0; j < costs_.size(); ++j) {
        const int length = std::snprintf(value, sizeof value, " %+.17g", costs_[j]);
        token({value, static_cast<std::size_t>(length)});
        token(" " + names_[j]);
        if (text.size() >= kPiece) {
            if (auto written = file_.write(text); !written) return written;
            text.clear();
        }
    }
    if (line_length + kLineTail >= kLineLimit) text += '\n';
    return file_.write(text);
}

}  // namespace copt_highs

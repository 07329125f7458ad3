#include <string>

#include "nax/copt/optimizer.hpp"

namespace nax::copt {

OpStatus CoptOptimizer::read(const std::string& path, ModelFileFormat format) {
    // COPT would stop at the zero byte and read another file than the one named.
    if (path.find('\0') != std::string::npos)
        return std::unexpected<NaxError>(InvalidName{"file name contains an embedded NUL byte"});
    const bool mps = format == ModelFileFormat::Mps;
    const char* name = mps ? "COPT_ReadMps" : "COPT_ReadLp";
    auto entry = optional_entry(*api_, mps ? &CoptApi::COPT_ReadMps : &CoptApi::COPT_ReadLp, name);
    if (!entry) return std::unexpected(std::move(entry.error()));
    if (auto read = file_call(*api_, name, *entry, prob_.get(), &path); !read) return read;
    // What the file held is now the model: from here on the ids go on from its counts.
    invalidate_solution();
    objective_.reset();
    objective_sense_.reset();
    // The file may have held a quadratic part: set_objective clears it where the library can.
    quadratic_objective_ = api_->COPT_DelQuadObj != nullptr;
    auto cols = attribute<int>("Cols", NamedContext{"COPT_GetIntAttr", "Cols"});
    if (!cols) return std::unexpected(std::move(cols.error()));
    auto rows = attribute<int>("Rows", NamedContext{"COPT_GetIntAttr", "Rows"});
    if (!rows) return std::unexpected(std::move(rows.error()));
    if (*cols < 0 || *rows < 0)
        return invalid_input("COPT reported " + std::to_string(*cols) + " columns and " + std::to_string(*rows) +
                             " rows for the model read");
    num_variables_ = static_cast<std::uint64_t>(*cols);
    num_constraints_ = static_cast<std::uint64_t>(*rows);
    return {};
}

}  // namespace nax::copt

// The table of COPT entry points, resolved once from an opened library and
// shared read-only by every environment and optimizer made from it. The library
// is closed when the last shared handle goes.
//
//   auto api = nax::copt::CoptApi::New(file);  // a LibraryFile from resolve_library
//   if (!api) return api.error().display();
//   std::shared_ptr<const CoptApi> table = std::move(*api);
//   table->COPT_CreateEnv(&env);
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "copt_abi/entry_points.h"
#include "nax/copt/loader.hpp"

namespace nax::copt {

enum class LoaderError {
    DlopenFailed,          // the loader described why
    DlopenFailedSilently,  // the loader gave no description
    DlsymFailed,
};

struct CoptApiLoadError {
    std::filesystem::path path;
    std::optional<const char*> symbol;  // absent when opening failed
    LoaderError source;
    // dlerror()'s own description, empty when it gave none; not part of the
    // display text, so that callers can show it beside it.
    std::string loader_message;
    [[nodiscard]] std::string display() const;
};

class CoptApi {
public:
#define NAX_COPT_FIELD(name, parameters) name##_fn* name = nullptr;
    NAX_COPT_ENTRY_POINTS(NAX_COPT_FIELD)
    // Null when the library does not export them.
    NAX_COPT_OPTIONAL_ENTRY_POINTS(NAX_COPT_FIELD)
#undef NAX_COPT_FIELD

    // dlopen(RTLD_LAZY | RTLD_LOCAL) of the file's absolute path, then every
    // entry point in table order; a name that resolves to a null address counts
    // as a failed lookup. The optional entry points follow; a missing one is
    // left null. Errors and path() name the file by its path.
    [[nodiscard]] static std::expected<std::shared_ptr<const CoptApi>, CoptApiLoadError> New(LibraryFile file);

    CoptApi(const CoptApi&) = delete;
    CoptApi& operator=(const CoptApi&) = delete;
    ~CoptApi();

    // The library's path as the search checked it (what messages name).
    [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

private:
    CoptApi() = default;
    void* library_ = nullptr;
    std::filesystem::path path_;
};

}  // namespace nax::copt

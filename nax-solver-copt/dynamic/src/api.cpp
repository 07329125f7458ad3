#include "nax/copt/api.hpp"

#include <dlfcn.h>

#include "nax/copt/loader.hpp"

namespace nax::copt {
namespace {

// A copy of dlerror()'s description (empty for none), taken before the next
// loader call overwrites it.
std::string loader_text(const char* description) { return description != nullptr ? description : ""; }

const char* source_text(LoaderError source) {
    switch (source) {
        case LoaderError::DlopenFailed:
            return "dlopen failed";
        case LoaderError::DlopenFailedSilently:
            return "dlopen failed, but system did not report the error";
        case LoaderError::DlsymFailed:
            return "dlsym failed";
    }
    return "dlopen failed";
}

}  // namespace

std::string CoptApiLoadError::display() const {
    std::string text = symbol ? std::string("failed to load COPT symbol ") + *symbol + " from "
                              : std::string("failed to open COPT library ");
    text += path_text(path);
    text += ": ";
    text += source_text(source);
    return text;
}

std::expected<std::shared_ptr<const CoptApi>, CoptApiLoadError> CoptApi::New(LibraryFile file) {
    // Errors name the file as the search checked it; dlopen gets its absolute form.
    std::filesystem::path& path = file.path;
    // The table exists before the library is opened, so its destructor owns the
    // handle from the moment dlopen returns it.
    std::shared_ptr<CoptApi> api(new CoptApi());
    // dlopen would stop at a zero byte and open another file than the one named.
    if (file.absolute.native().find('\0') != std::string::npos)
        return std::unexpected(CoptApiLoadError{std::move(path), std::nullopt, LoaderError::DlopenFailed, {}});
    api->library_ = dlopen(file.absolute.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (api->library_ == nullptr) {
        const char* description = dlerror();
        const LoaderError source = description != nullptr ? LoaderError::DlopenFailed : LoaderError::DlopenFailedSilently;
        return std::unexpected(CoptApiLoadError{std::move(path), std::nullopt, source, loader_text(description)});
    }
    // A symbol that resolves to a null address cannot be called: it counts as missing.
#define NAX_COPT_RESOLVE(name, parameters)                                                      \
    dlerror();                                                                                  \
    api->name = reinterpret_cast<name##_fn*>(dlsym(api->library_, #name));                      \
    if (api->name == nullptr) {                                                                 \
        std::string message = loader_text(dlerror());                                           \
        dlclose(api->library_);                                                                 \
        api->library_ = nullptr;                                                                \
        return std::unexpected(                                                                 \
            CoptApiLoadError{std::move(path), #name, LoaderError::DlsymFailed, std::move(message)}); \
    }
    NAX_COPT_ENTRY_POINTS(NAX_COPT_RESOLVE)
#undef NAX_COPT_RESOLVE
#define NAX_COPT_RESOLVE_OPTIONAL(name, parameters) \
    api->name = reinterpret_cast<name##_fn*>(dlsym(api->library_, #name));
    NAX_COPT_OPTIONAL_ENTRY_POINTS(NAX_COPT_RESOLVE_OPTIONAL)
#undef NAX_COPT_RESOLVE_OPTIONAL
    dlerror();  // a missing optional entry point is no error to report later
    api->path_ = std::move(path);
    return std::shared_ptr<const CoptApi>(std::move(api));
}

CoptApi::~CoptApi() {
    if (library_ != nullptr) dlclose(library_);
}

}  // namespace nax::copt

/*
 * Finds the COPT library, loads its entry points and builds an environment on them, turning a
 * failure at any step into a Python RuntimeError. A null return means that the exception is
 * already set, so a caller only has to pass the null on.
 */
#include "library.hpp"

#include <filesystem>

#include "errors.hpp"
#include "nax/copt/loader.hpp"

namespace quorlix {
namespace {

// Where to get a library, under "COPT native library was not found".
constexpr const char* kNotFoundHint =
    "set COPT_HOME (or pass dll_path) to a COPT installation, or pass dll_path=quorlix_highs.home() "
    "to use the HiGHS-based runtime installed with quorlix_copt";

}  // namespace

std::shared_ptr<const nax::copt::CoptApi> load_api(const std::optional<std::string>& dll_path) {
    std::optional<std::filesystem::path> explicit_path;
    // Only an absent dll_path leaves the search to resolve_library; a given one is handed on as it
    // stands.
    if (dll_path) explicit_path.emplace(*dll_path);
    auto file = nax::copt::resolve_library(explicit_path);
    if (!file) {
        raise_text(PyExc_RuntimeError, file.error().display());
        // Comes after the raise, since the note belongs to the exception that is then pending.
        add_note(kNotFoundHint);
        return nullptr;
    }
    auto api = nax::copt::CoptApi::New(std::move(*file));
    if (!api) {
        raise_text(PyExc_RuntimeError, "failed to load COPT library: " + api.error().display());
        // The loader's own reason (a wrong architecture, a missing dependency, ...).
        if (!api.error().loader_message.empty()) add_note(api.error().loader_message);
        return nullptr;
    }
    return std::move(*api);
}

nax::copt::SharedCoptEnv new_shared_env(const std::optional<std::string>& dll_path) {
    auto api = load_api(dll_path);
    // load_api has already raised, note included; raising again here would replace that message.
    if (!api) return nullptr;
    auto env = nax::copt::CoptEnv::New(std::move(api));
    if (!env) {
        to_py_runtime_error(std::move(env.error()));
        return nullptr;
    }
    return nax::copt::share_env(std::move(*env));
}

}  // namespace quorlix

// Loading the COPT library for a constructor and creating an environment in it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "nax/copt/api.hpp"
#include "nax/copt/env.hpp"
#include "py.hpp"

namespace quorlix {

// Resolves the library (the explicit path, else $COPT_HOME, then the default
// directory) and loads a fresh entry-point table; nullptr with RuntimeError set
// when it is not found (with a note on where to get one) or not loadable (with
// the loader's own description as a note, when it gave one).
[[nodiscard]] std::shared_ptr<const nax::copt::CoptApi> load_api(const std::optional<std::string>& dll_path);

// load_api, then a new environment with its only handle; nullptr with
// RuntimeError set on failure, leaving nothing loaded.
[[nodiscard]] nax::copt::SharedCoptEnv new_shared_env(const std::optional<std::string>& dll_path);

}  // namespace quorlix

// The class Env: the Python owner of one shared native COPT environment.
#pragma once

#include <optional>

#include "nax/copt/env.hpp"
#include "py.hpp"

namespace quorlix {

inline constexpr char kEnvTypeName[] = "quorlix_copt::env::Env";

// The class, created once per process; nullptr with the error set on failure.
[[nodiscard]] PyObject* env_type();

// The `env` argument of Model(): None (or not passed) is absent; an Env object,
// checked for its thread and read under shared access, gives a new handle to
// its environment.
struct EnvArgument {
    std::optional<nax::copt::SharedCoptEnv> handle;
};
[[nodiscard]] bool from_python(PyObject* object, EnvArgument& out);

}  // namespace quorlix

// The class Model: the Python owner of one CoptOptimizer. Its methods live in
// one file per group (variables, constraints and objective, solve and queries,
// solution reads, changes); each file declares its methods' glue beside their
// implementations, and the class's method table is made from the groups.
//
// An implementation receives the optimizer and its converted arguments, the
// binding, thread check and access already done (method_glue.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "convert.hpp"
#include "method_glue.hpp"
#include "nax/copt/optimizer.hpp"
#include "native_object.hpp"
#include "py.hpp"
#include "solve_callback.hpp"
#include "solve_control.hpp"

namespace quorlix {

inline constexpr char kModelTypeName[] = "quorlix_copt::model::Model";

// The optimizer, the log callback set on the Model (a strong reference, or
// none: sys.stdout) and the solve's callback; the sink stays where it is for
// the object's life, since it ties the log's lines to the model's solves, and
// the object itself is the solve callback's userdata.
struct ModelObject : NativeObject<nax::copt::CoptOptimizer> {
    [[nodiscard]] static ModelObject& from(PyObject* self) { return *reinterpret_cast<ModelObject*>(self); }

    LogSink log;
    SolveCallback callback;
};

// The class, created once per process; nullptr with the error set on failure.
[[nodiscard]] PyObject* model_type();

namespace model {

using nax::copt::CoptOptimizer;
using Index = std::uint64_t;
using Glue = MethodGlue<CoptOptimizer, kModelTypeName, "Model">;

// The methods of each group, each declared beside its implementation.
[[nodiscard]] std::span<const PyMethodDef> variable_methods();    // model_variables.cpp
[[nodiscard]] std::span<const PyMethodDef> constraint_methods();  // model_constraints.cpp
[[nodiscard]] std::span<const PyMethodDef> csr_constraint_methods();  // model_constraints_csr.cpp
[[nodiscard]] std::span<const PyMethodDef> solve_methods();       // model_solve.cpp
[[nodiscard]] std::span<const PyMethodDef> async_solve_methods(); // model_solve_async.cpp
[[nodiscard]] std::span<const PyMethodDef> solution_methods();    // model_solution.cpp
[[nodiscard]] std::span<const PyMethodDef> change_methods();      // model_changes.cpp
[[nodiscard]] std::span<const PyMethodDef> read_back_methods();   // model_read_back.cpp
[[nodiscard]] std::span<const PyMethodDef> deletion_methods();    // model_deletion.cpp
[[nodiscard]] std::span<const PyMethodDef> quadratic_methods();   // model_quadratic.cpp
[[nodiscard]] std::span<const PyMethodDef> iis_methods();         // model_iis.cpp
[[nodiscard]] std::span<const PyMethodDef> callback_methods();    // model_callbacks.cpp

}  // namespace model
}  // namespace quorlix

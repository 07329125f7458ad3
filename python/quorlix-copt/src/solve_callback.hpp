// The callback a Model's solves call (Model.set_callback): the Python callable
// and its contexts, COPT's callback function that calls it with the
// interpreter lock taken again on whichever thread COPT calls from, and the
// first exception it raised in a solve, which optimize() raises once the
// solve's outcome is cached.
//
//   optimizer.set_callback(callback_to_python, mask, &model);   // userdata: the ModelObject
//   ... COPT_Solve: callback(ctx) in each context asked for ...
//   if (model.callback.raised) return model.callback.raised.raise();
#pragma once

#include "copt_abi/entry_points.h"
#include "py.hpp"

namespace quorlix {

// An exception taken from the interpreter with its traceback, owned until
// raised again. Zeroed memory holds none.
struct RaisedException {
    PyObject* type;
    PyObject* value;
    PyObject* traceback;

    explicit operator bool() const { return type != nullptr; }
    // Takes the pending exception, normalized, with its traceback.
    void take_pending() noexcept;
    // Raises it again, as it was; nullptr for the caller to return.
    PyObject* raise() noexcept;
    void move_to(RaisedException& other) noexcept;
    void clear() noexcept;
    int visit(visitproc visit, void* arg) const;
};

// Zeroed memory is a model without a callback.
struct SolveCallback {
    PyObject* callable;       // strong, or nullptr when none is set
    RaisedException raised;   // the first exception of the running solve; no call after it
};

// The names of the contexts and their COPT_CBCONTEXT_ codes, in the order the
// messages list them.
struct CallbackContextName {
    int code;
    const char* name;
};
inline constexpr CallbackContextName kCallbackContexts[] = {
    {COPT_CBCONTEXT_MIPSOL, "mip_solution"},
    {COPT_CBCONTEXT_MIPNODE, "mip_node"},
    {COPT_CBCONTEXT_INCUMBENT, "incumbent"},
    {COPT_CBCONTEXT_MIPRELAX, "mip_relaxation"},
};
[[nodiscard]] const char* callback_context_name(int code) noexcept;

// contexts: an iterable of context names (not a str), each one a str among
// them, made into the bitwise OR of their codes; a name may repeat.
struct CallbackContexts {
    int mask = 0;
};
[[nodiscard]] bool from_python(PyObject* object, CallbackContexts& out);

// COPT's callback; `userdata` is the ModelObject whose solve runs. Calls the
// model's callable with a new context object, made for that call alone. When
// it raises, the exception is kept (the first one only), the solve is stopped
// with COPT_Interrupt, and no further call reaches Python; without
// COPT_Interrupt the callback returns 1 instead of 0.
int callback_to_python(copt_prob* prob, void* cbdata, int cbctx, void* userdata) noexcept;

}  // namespace quorlix

// Stopping a model's running solve from any thread: each model that asked for
// one has a SolveSlot, aimed at its problem exactly while COPT_Solve runs, and
// Model.interrupter() hands out objects that share the slot. The model drops
// the slot when it goes; an interrupter that outlives it then finds nothing to
// stop, since only a live model's solve ever aims it.
//
//   auto slot = solve_slot_of(&optimizer);      // with the interpreter lock
//   slot->aim(interrupt, prob);                 // around COPT_Solve, no lock needed
//   ... COPT_Solve ...
//   slot->disarm();
#pragma once

#include <memory>
#include <mutex>

#include "nax/copt/api.hpp"
#include "py.hpp"

namespace quorlix {

class SolveSlot {
public:
    void aim(COPT_Interrupt_fn* interrupt, copt_prob* prob) noexcept;
    void disarm() noexcept;
    // COPT_Interrupt on the problem aimed at, once per solve; nothing when no
    // solve runs, so that no request is left for the next one.
    void interrupt() noexcept;

private:
    std::mutex mutex_;
    COPT_Interrupt_fn* interrupt_ = nullptr;
    copt_prob* prob_ = nullptr;
    bool interrupted_ = false;
};

// The slot of the model whose optimizer is `model_key`, made on first use;
// with the interpreter lock. May throw std::bad_alloc.
[[nodiscard]] std::shared_ptr<SolveSlot> solve_slot_of(const void* model_key);
// Called as the model goes: its slot is no longer found.
void forget_solve_slot(const void* model_key) noexcept;

// A new interrupter object sharing the slot; nullptr with the error set on failure.
[[nodiscard]] PyObject* new_interrupter(std::shared_ptr<SolveSlot> slot);

}  // namespace quorlix

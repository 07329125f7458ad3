// The answer of an adding method, made while the adapter holds the checked
// batch and before COPT takes it, so that running out of memory for it leaves
// the model unchanged:
//
//   NewIds answer(NewIds::Shape::List);
//   auto ids = optimizer.add_variables(n, ..., &answer);
//   if (!ids) return to_py_runtime_error(std::move(ids.error()));
//   return answer.release();
#pragma once

#include <cstdint>

#include "nax/solver_api/optimizer.hpp"
#include "py.hpp"

namespace quorlix {

class NewIds final : public nax::BeforeAdd {
public:
    // One: the int of the batch's only id; List: a list of ints, one per id;
    // Range: range(first, first + n).
    enum class Shape { One, List, Range };
    explicit NewIds(Shape shape) : shape_(shape) {}

    // Throws std::bad_alloc when the interpreter cannot make the answer.
    void ready(std::uint64_t first, std::uint64_t n) override;

    // The answer (a new reference), once the adapter succeeded.
    [[nodiscard]] PyObject* release() { return answer_.release(); }

private:
    Shape shape_;
    Ref answer_;
};

}  // namespace quorlix

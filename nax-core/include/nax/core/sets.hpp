// The set a constraint confines its function's value to. Bound values may be
// infinite or NaN at this level; the consumer decides what it refuses.
#pragma once

#include <variant>

namespace nax {

struct AtLeast {
    double value;
};
struct AtMost {
    double value;
};
struct Equal {
    double value;
};
struct Between {
    double lower;
    double upper;
};

using ScalarSetType = std::variant<AtLeast, AtMost, Equal, Between>;

}  // namespace nax

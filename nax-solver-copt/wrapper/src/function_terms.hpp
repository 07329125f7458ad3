// A scalar function read in place as its terms and constant, with exactly the
// content scalar_function_to_linear would produce, but without copying.
#pragma once

#include <span>

#include "nax/core/functions.hpp"

namespace nax::copt {

class FunctionTerms {
public:
    explicit FunctionTerms(const ScalarFunctionType& function) {
        if (const auto* variable = std::get_if<VariableFunction>(&function)) {
            single_ = LinearTerm{variable->variable, 1.0};
            terms_ = std::span<const LinearTerm>(&single_, 1);
        } else {
            const auto& linear = std::get<LinearFunction>(function);
            terms_ = linear.terms;
            constant_ = linear.constant;
        }
    }
    FunctionTerms(const FunctionTerms&) = delete;  // terms_ may point at single_
    FunctionTerms& operator=(const FunctionTerms&) = delete;

    [[nodiscard]] std::span<const LinearTerm> terms() const { return terms_; }
    [[nodiscard]] double constant() const { return constant_; }

private:
    LinearTerm single_{};
    std::span<const LinearTerm> terms_;
    double constant_ = 0.0;
};

// Number of terms without building the view.
[[nodiscard]] inline std::size_t term_count(const ScalarFunctionType& function) {
    if (const auto* linear = std::get_if<LinearFunction>(&function)) return linear->terms.size();
    return 1;
}

}  // namespace nax::copt

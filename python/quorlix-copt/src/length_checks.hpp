// The ValueError of an argument whose shape does not fit the others, noted
// with the parameter it is about: "{parameter} has length {actual}, expected {n}".
#pragma once

#include <cstddef>
#include <string_view>

namespace quorlix {

// False with ValueError `message` set and noted "while processing '{parameter}'".
[[nodiscard]] bool refuse_shape(const char* parameter, std::string_view message) noexcept;

// False with ValueError "{label} has length {actual}, expected {expected}" unless the two are equal,
// noted "while processing '{label}'" when the label is a parameter's name (`noted`).
[[nodiscard]] bool ensure_length(std::size_t actual, std::size_t expected, const char* label,
                                 bool noted = true) noexcept;

}  // namespace quorlix

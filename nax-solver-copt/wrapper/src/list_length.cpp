/*
 * Compares a list's length with the expected one and, on a mismatch, returns an error carrying
 * both numbers and the argument's name.
 */
#include "list_length.hpp"

#include <string>

namespace nax::copt {

OpStatus check_length(std::size_t actual, std::size_t expected, const char* parameter) {
    if (actual == expected) return {};
    return std::unexpected(OpError{ErrorKind::WrongLength,
                                   std::string(parameter) + " has length " + std::to_string(actual) + ", expected " +
                                       std::to_string(expected),
                                   parameter});
}

}  // namespace nax::copt

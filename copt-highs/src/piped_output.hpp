// Runs a writer that takes a file name and checks none of its writes (HiGHS's
// model writers), so that every byte it writes is checked all the same.
//
// `produce` runs on a thread of its own with every signal blocked, given the
// name of a pipe ("/proc/self/fd/{n}"): no signal handler can interrupt one of
// its writes (a write cut short by EINTR would silently lose data), and a pipe
// is exempt from the file size limit. The calling thread reads the pipe and
// hands what arrives, in order, to `file`. After a failed write the rest is
// read and dropped, so that `produce` always runs to its end and the thread
// is joined before this returns.
//
//     auto produced = pipe_into(file, [&](const std::string& name) { return write_to(name); });
//     if (!produced) return std::unexpected(produced.error());   // a write to `file` failed
//     if (!*produced) ...                                        // the writer reported a failure
#pragma once

#include <functional>
#include <span>
#include <string>

#include "return_codes.hpp"
#include "whole_file.hpp"

namespace copt_highs {

// Takes what arrives, piece by piece, in place of `file.write`.
using Deliver = std::function<Outcome<void>(std::span<const char> bytes)>;

// What `produce` returned, or the first failure of writing to `file` (or of
// `deliver`, when given). An exception thrown by `produce` is thrown again
// here, once the thread has ended.
[[nodiscard]] Outcome<bool> pipe_into(WholeFile& file, const std::function<bool(const std::string& name)>& produce,
                                      const Deliver& deliver = {});

}  // namespace copt_highs

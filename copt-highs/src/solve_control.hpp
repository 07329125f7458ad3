// Control of a running solve: interrupting it and receiving its log.
//
// Each problem's HiGHS instance has one callback, installed when the problem is
// created, that serves both: at HiGHS's interrupt checks (simplex, IPM, MIP,
// PDLP, and with our patch of HiGHS those inside the MIP solver's LPs,
// sub-MIPs and workers) it reports whether COPT_Interrupt was called, and for
// each piece of HiGHS's log it cuts the text into lines for the COPT log
// callback and writes it to the log file. HiGHS's own log_file option stays unset: a failed open
// there is ignored after the old file has been closed.
#pragma once

#include "copt_abi/entry_points.h"
#include "problem.hpp"
#include "return_codes.hpp"

namespace copt_highs {

// Installs the callback on a new problem's HiGHS instance.
void install_highs_callback(copt_prob_s& prob);

// COPT_Interrupt: the running solve, or the next one if none runs, stops at
// HiGHS's next interrupt check. Safe from any thread and from a signal's
// waiting thread: it only changes an atomic state. A request that comes after
// a solve has returned but before the problem is used again (a caller in another
// thread cannot tell it from one during the solve's last steps) belongs to that
// solve and is dropped; from the next call on the problem, a request waits for
// the next solve again.
void request_interrupt(copt_prob_s& prob) noexcept;

// Around a solve: begin_solve takes a waiting request over; end_solve, the
// solve's very last step, spends any request made during it.
void begin_solve(copt_prob_s& prob) noexcept;
void end_solve(copt_prob_s& prob) noexcept;

// True while the running solve was asked to stop.
[[nodiscard]] bool stop_requested(const copt_prob_s& prob) noexcept;

// Every entry point but COPT_Interrupt calls it first: the problem is in use again.
void settle_interrupt(copt_prob_s& prob) noexcept;

// COPT_SetLogCallback: a null function removes the callback.
[[nodiscard]] Outcome<void> set_log_callback(copt_prob_s& prob, COPT_LogCallback* callback, void* userdata);

// COPT_SetLogFile: the log is appended to the file at `path` from now on; null
// stops it. The new file is opened before the old one is closed, so a file
// that cannot be opened changes nothing: cannot_open, with errno as the
// system set it and its text in the message.
[[nodiscard]] Outcome<void> set_log_file(copt_prob_s& prob, const char* path);

// Closes the log file, if any; run when the problem is deleted.
void close_log_file(copt_prob_s& prob) noexcept;

// Hands a last line without its line end to the log callback; run after a solve.
void flush_log(copt_prob_s& prob);

}  // namespace copt_highs

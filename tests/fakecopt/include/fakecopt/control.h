/* Control functions of the test double, exported from the same libcopt.so as
 * the entry points. Tests reach them with dlsym (C++) or ctypes (Python) on the
 * very file the module loaded, so both talk to one loaded instance.
 *
 *     fakecopt_reset();
 *     fakecopt_fail("COPT_AddRows", 7, 1);
 *     fakecopt_set_message(7, "bad rows");
 *     ... drive the module ...
 *     const char* calls = fakecopt_calls_json();
 *
 * Handles are numbered from 1 in creation order; the log shows those numbers,
 * never addresses. */
#ifndef FAKECOPT_CONTROL_H
#define FAKECOPT_CONTROL_H

#ifdef __cplusplus
extern "C" {
#endif

/* Forgets the call log, the scripts, the messages and the attribute values, and
 * restarts handle numbering. Live handles stay alive and counted. */
void fakecopt_reset(void);

/* Every entry-point call since the last reset, as a JSON array of objects
 * {"fn": "COPT_AddRows", "prob": 1, ...arguments...}. Arrays are recorded with
 * the length the call implies; a null pointer is recorded as null. The text
 * stays valid until the next call of any fakecopt_ function. */
const char* fakecopt_calls_json(void);
int fakecopt_call_count(const char* entry_point);

/* The next `times` calls of `entry_point` return `code` (times < 0: every call).
 * A failing call changes nothing in the double. The entry points that take a
 * parameter or attribute name can be failed for one name alone, as
 * "COPT_GetIntAttr(HasSol)"; such a script is consulted first. */
void fakecopt_fail(const char* entry_point, int code, int times);
/* What COPT_GetRetcodeMsg writes for `code`; without a message it writes "". */
void fakecopt_set_message(int code, const char* message);
/* COPT_GetRetcodeMsg itself returns `code` (0 restores it). */
void fakecopt_fail_retcode_msg(int code);
/* COPT_CreateEnv / COPT_CreateProb: mode 1 returns 0 with a null handle; mode 2
 * returns code 99 but still writes a live handle (the caller must delete it);
 * mode 0 restores normal behaviour. */
void fakecopt_set_create_mode(const char* entry_point, int mode);

/* Values that COPT_GetIntAttr / COPT_GetDblAttr report for every problem.
 * Defaults: "Status" 1, "HasSol" 1, "IsMIP" 0, "ObjVal" 0; "Cols", "Rows" and
 * "Elems" (the entries the rows hold) are the problem's own counts, "ObjSense"
 * and "ObjConst" its objective's sense and constant. Unknown names fail with
 * code 3. The variant with the optional entry points reads back names (a column
 * or row without one reads as ""), bounds, types, entries and rows as the
 * double holds them, and deletes columns and rows, renumbering the rest. */
void fakecopt_set_int_attr(const char* name, int value);
void fakecopt_set_dbl_attr(const char* name, double value);
/* Column values COPT_GetSolution and COPT_GetLpSolution write: value i for
 * column i when i < n, else 0.5 * column index. */
void fakecopt_set_solution(const double* values, int n);
/* What COPT_GetLpSolution writes, where asked, besides the column values: each
 * row's activity at those values (the sum of its entries times them), and row
 * dual or reduced cost i as scripted here when i < n, else 0. */
void fakecopt_set_row_duals(const double* values, int n);
void fakecopt_set_reduced_costs(const double* values, int n);

/* What COPT_Solve does beside recording its call: hand each line of `lines`
 * (separated by '\n') to the problem's log callback, when one is set, and run
 * for `seconds` unless COPT_Interrupt stops it first. Both outside the lock, so
 * that the callback and COPT_Interrupt may call into the double. */
void fakecopt_set_log_lines(const char* lines);
void fakecopt_set_solve_seconds(double seconds);

/* Live counters and the ordered lifecycle log: a JSON array of strings such as
 * "create_env 1", "create_prob 1 env 1", "delete_prob 1", "delete_env 1". */
int fakecopt_live_envs(void);
int fakecopt_live_probs(void);
const char* fakecopt_lifecycle_json(void);

/* What one live problem holds, as JSON: {"cols": [{"name","type","lb","ub","obj"}],
 * "rows": [{"name","lb","ub","entries": [[col, value], ...]}], "obj_const",
 * "obj_sense", "int_params": {...}, "dbl_params": {...}, "mip_starts": [[[col, value], ...], ...]};
 * "null" if unknown. COPT_WriteMps and COPT_WriteLp write this text to their file; COPT_ReadMps and
 * COPT_ReadLp read such a text back (columns, rows and objective) into a problem without columns and
 * rows. They refuse with code 2 a problem that has any and a text they cannot read, and with code 6 a
 * file that cannot be opened, errno left as fopen set it (0 after any other call). */
const char* fakecopt_prob_json(int prob);

#ifdef __cplusplus
}
#endif

#endif

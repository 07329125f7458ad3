/* Our own declarations of the COPT C entry points that this project uses.
 *
 * Each entry point gets a function type COPT_<Name>_fn. A caller that loads the
 * library at run time keeps pointers to these types; a library that provides
 * the entry points declares its definitions with the same types, so the
 * compiler holds both sides to one signature:
 *
 *     extern "C" COPT_Solve_fn COPT_Solve;        // provider
 *     COPT_Solve_fn* solve = (COPT_Solve_fn*)dlsym(h, "COPT_Solve");   // caller
 *
 * Every entry point returns 0 on success and a non-zero code otherwise.
 * Counts and indices are C int, reals double, names NUL-terminated bytes. */
#ifndef NAX_COPT_ENTRY_POINTS_H
#define NAX_COPT_ENTRY_POINTS_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct copt_env_s copt_env;
typedef struct copt_prob_s copt_prob;

/* COPT's infinity: every bound handed over lies in [-1e30, 1e30]. */
#define NAX_COPT_INFINITY 1e30

typedef int COPT_GetBanner_fn(char* buffer, int buffer_size);
typedef int COPT_GetRetcodeMsg_fn(int code, char* buffer, int buffer_size);
typedef int COPT_CreateEnv_fn(copt_env** env);
typedef int COPT_DeleteEnv_fn(copt_env** env);
typedef int COPT_CreateProb_fn(copt_env* env, copt_prob** prob);
typedef int COPT_DeleteProb_fn(copt_prob** prob);
typedef int COPT_Update_fn(copt_prob* prob);
/* Matrix arguments (col_begin, col_count, row_index, element) may all be null. */
typedef int COPT_AddCols_fn(copt_prob* prob, int num_cols, const double* objective, const int* col_begin,
                            const int* col_count, const int* row_index, const double* element,
                            const char* types, const double* lower, const double* upper,
                            const char* const* names);
/* With null senses a row is ranged by lower and upper; with senses, `bound` is
 * the right-hand side ('L', 'G', 'E', 'N') or the range's lower end ('R'). */
typedef int COPT_AddRows_fn(copt_prob* prob, int num_rows, const int* row_begin, const int* row_count,
                            const int* col_index, const double* element, const char* senses,
                            const double* bound, const double* upper, const char* const* names);
typedef int COPT_SetColObj_fn(copt_prob* prob, int num, const int* cols, const double* values);
typedef int COPT_SetObjConst_fn(copt_prob* prob, double constant);
/* 1 minimizes, -1 maximizes. */
typedef int COPT_SetObjSense_fn(copt_prob* prob, int sense);
typedef int COPT_SetIntParam_fn(copt_prob* prob, const char* name, int value);
typedef int COPT_SetDblParam_fn(copt_prob* prob, const char* name, double value);
typedef int COPT_GetIntAttr_fn(copt_prob* prob, const char* name, int* value);
typedef int COPT_GetDblAttr_fn(copt_prob* prob, const char* name, double* value);
typedef int COPT_Solve_fn(copt_prob* prob);
typedef int COPT_GetSolution_fn(copt_prob* prob, double* values);
/* Any of the three further outputs may be null. */
typedef int COPT_GetLpSolution_fn(copt_prob* prob, double* values, double* slack, double* row_dual,
                                  double* reduced_cost);

/* Optional entry points: a library may leave any of them out. */
/* Asks a running (or the next) COPT_Solve of `prob` to stop; safe from any thread. */
typedef int COPT_Interrupt_fn(copt_prob* prob);
/* `logcb` receives each line of the solver's log, without its line end; null removes it. */
typedef void COPT_LogCallback(char* msg, void* userdata);
typedef int COPT_SetLogCallback_fn(copt_prob* prob, COPT_LogCallback* logcb, void* userdata);
typedef int COPT_SetColLower_fn(copt_prob* prob, int num, const int* list, const double* lower);
typedef int COPT_SetColUpper_fn(copt_prob* prob, int num, const int* list, const double* upper);
typedef int COPT_SetColType_fn(copt_prob* prob, int num, const int* list, const char* type);
typedef int COPT_SetRowLower_fn(copt_prob* prob, int num, const int* list, const double* lower);
typedef int COPT_SetRowUpper_fn(copt_prob* prob, int num, const int* list, const double* upper);
/* The column comes first. */
typedef int COPT_SetElem_fn(copt_prob* prob, int iCol, int iRow, double newElem);
typedef int COPT_AddMipStart_fn(copt_prob* prob, int num, const int* list, double* colVal);
typedef int COPT_WriteMps_fn(copt_prob* prob, const char* mpsfilename);
typedef int COPT_WriteLp_fn(copt_prob* prob, const char* lpfilename);

/* The entry points in the order the loader resolves them. */
#define NAX_COPT_ENTRY_POINTS(X)                                                                    \
    X(COPT_GetBanner)                                                                               \
    X(COPT_GetRetcodeMsg)                                                                           \
    X(COPT_CreateEnv)                                                                               \
    X(COPT_DeleteEnv)                                                                               \
    X(COPT_CreateProb)                                                                              \
    X(COPT_DeleteProb)                                                                              \
    X(COPT_Update)                                                                                  \
    X(COPT_AddCols)                                                                                 \
    X(COPT_AddRows)                                                                                 \
    X(COPT_SetColObj)                                                                               \
    X(COPT_SetObjConst)                                                                             \
    X(COPT_SetObjSense)                                                                             \
    X(COPT_SetIntParam)                                                                             \
    X(COPT_SetDblParam)                                                                             \
    X(COPT_GetIntAttr)                                                                              \
    X(COPT_GetDblAttr)                                                                              \
    X(COPT_Solve)                                                                                   \
    X(COPT_GetSolution)                                                                             \
    X(COPT_GetLpSolution)

/* The optional entry points, resolved when the library exports them. */
#define NAX_COPT_OPTIONAL_ENTRY_POINTS(X)                                                           \
    X(COPT_Interrupt)                                                                               \
    X(COPT_SetLogCallback)                                                                          \
    X(COPT_SetColLower)                                                                             \
    X(COPT_SetColUpper)                                                                             \
    X(COPT_SetColType)                                                                              \
    X(COPT_SetRowLower)                                                                             \
    X(COPT_SetRowUpper)                                                                             \
    X(COPT_SetElem)                                                                                 \
    X(COPT_AddMipStart)                                                                             \
    X(COPT_WriteMps)                                                                                \
    X(COPT_WriteLp)

#ifdef __cplusplus
}
#endif

#endif

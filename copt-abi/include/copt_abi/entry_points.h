/* Our own declarations of the COPT C entry points that this project uses.
 *
 * Each entry point of the list (entry_point_list.h) gets a function type
 * COPT_<Name>_fn. A caller that loads the library at run time keeps pointers to
 * these types; a library that provides the entry points declares its
 * definitions with the same types, so the compiler holds both sides to one
 * signature:
 *
 *     extern "C" COPT_Solve_fn COPT_Solve;        // provider
 *     COPT_Solve_fn* solve = (COPT_Solve_fn*)dlsym(h, "COPT_Solve");   // caller
 *
 * Adding an optional entry point: its line in NAX_COPT_OPTIONAL_ENTRY_POINTS,
 * its definition in the runtime and in the test double, its call in the adapter. */
#ifndef NAX_COPT_ENTRY_POINTS_H
#define NAX_COPT_ENTRY_POINTS_H

#include "copt_abi/entry_point_list.h"

#ifdef __cplusplus
extern "C" {
#endif

/* An environment, in which problems are created. */
typedef struct copt_env_s copt_env;
/* A problem: one model, its parameters and its last solution. */
typedef struct copt_prob_s copt_prob;

/* COPT's infinity: every bound handed over lies in [-1e30, 1e30]. */
#define NAX_COPT_INFINITY 1e30

/* The log function of COPT_SetLogCallback: one line of the log, and the userdata given. */
typedef void COPT_LogCallback(char* msg, void* userdata);

/* The function of COPT_SetCallback: called during COPT_Solve in each context it was set
 * for, with the context's data (for COPT_GetCallbackInfo and the other callback entry
 * points), the context code and the userdata given; returns 0 to go on. */
typedef int COPT_CallbackFn(copt_prob* prob, void* cbdata, int cbctx, void* userdata);

/* The contexts of COPT_SetCallback, combined with bitwise OR. */
#define COPT_CBCONTEXT_MIPRELAX 0x1   /* a node's LP relaxation was solved */
#define COPT_CBCONTEXT_MIPSOL 0x2     /* a feasible candidate solution was found */
#define COPT_CBCONTEXT_MIPNODE 0x4    /* the search is at a node */
#define COPT_CBCONTEXT_INCUMBENT 0x8  /* a new incumbent was accepted */

#define NAX_COPT_FUNCTION_TYPE(name, parameters) typedef int name##_fn parameters;
NAX_COPT_ENTRY_POINTS(NAX_COPT_FUNCTION_TYPE)
NAX_COPT_OPTIONAL_ENTRY_POINTS(NAX_COPT_FUNCTION_TYPE)
#undef NAX_COPT_FUNCTION_TYPE

#ifdef __cplusplus
}
#endif

#endif

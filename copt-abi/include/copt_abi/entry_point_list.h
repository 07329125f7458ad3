/* The list of COPT entry points this project knows, each with its parameters:
 * the one place an entry point is named and given its signature. Every entry
 * point returns int, 0 on success and a non-zero code otherwise.
 *
 * Each entry is X(name, (parameters)). From it are made the function types
 * (entry_points.h), the loader's table, the exports and linker version script
 * of the runtime, the test double's declarations and the tests' ctypes
 * argument types. Only preprocessor definitions stand here, so that the list
 * can be expanded where no C declaration may appear (the version script).
 *
 * Types: copt_env and copt_prob are opaque handles, COPT_LogCallback is the
 * log function and COPT_CallbackFn the solve's callback (entry_points.h);
 * counts and indices are C int, reals double, names NUL-terminated bytes. An
 * array argument of `num` entries may be null only where said. */
#ifndef COPT_ABI_ENTRY_POINT_LIST_H
#define COPT_ABI_ENTRY_POINT_LIST_H

/* The entry points every library must provide, in the order the loader resolves them. */
#define NAX_COPT_ENTRY_POINTS(X)                                                                    \
    /* Writes the library's banner (name and version), NUL-terminated and cut to fit. */            \
    X(COPT_GetBanner, (char* buffer, int buffer_size))                                              \
    /* Writes the message for a return code, NUL-terminated and cut to fit. */                      \
    X(COPT_GetRetcodeMsg, (int code, char* buffer, int buffer_size))                                \
    /* Creates an environment into *env. */                                                         \
    X(COPT_CreateEnv, (copt_env** env))                                                             \
    /* Deletes *env and sets it to null. */                                                         \
    X(COPT_DeleteEnv, (copt_env** env))                                                             \
    /* Creates an empty problem of `env` into *prob. */                                             \
    X(COPT_CreateProb, (copt_env* env, copt_prob** prob))                                           \
    /* Deletes *prob and sets it to null. */                                                        \
    X(COPT_DeleteProb, (copt_prob** prob))                                                          \
    /* Applies the changes made since the last update. */                                           \
    X(COPT_Update, (copt_prob* prob))                                                               \
    /* Appends `num_cols` columns.                                                                  \
     * @param objective  null: 0 for every column                                                   \
     * @param col_begin, col_count, row_index, element  the columns' matrix entries in               \
     *        compressed form; all four may be null (no entries)                                    \
     * @param types  'C', 'B' or 'I' per column; null: all 'C'                                      \
     * @param lower, upper  null: 0 and +infinity for every column                                  \
     * @param names  one name per column; null: none given */                                       \
    X(COPT_AddCols, (copt_prob* prob, int num_cols, const double* objective, const int* col_begin,  \
                     const int* col_count, const int* row_index, const double* element,             \
                     const char* types, const double* lower, const double* upper,                   \
                     const char* const* names))                                                     \
    /* Appends `num_rows` rows.                                                                     \
     * @param row_begin, row_count, col_index, element  the rows' entries in compressed form         \
     * @param senses  null: each row is ranged by `bound` (its lower end) and `upper`;               \
     *        else 'L', 'G', 'E' or 'N' with `bound` the right-hand side, or 'R' with                \
     *        `bound` the range's lower end                                                         \
     * @param names  one name per row; null: none given */                                          \
    X(COPT_AddRows, (copt_prob* prob, int num_rows, const int* row_begin, const int* row_count,     \
                     const int* col_index, const double* element, const char* senses,               \
                     const double* bound, const double* upper, const char* const* names))           \
    /* Sets the objective coefficients of the `num` columns listed in `cols`. */                    \
    X(COPT_SetColObj, (copt_prob* prob, int num, const int* cols, const double* values))            \
    /* Sets the objective's constant. */                                                            \
    X(COPT_SetObjConst, (copt_prob* prob, double constant))                                         \
    /* Sets the objective's sense: 1 minimizes, -1 maximizes. */                                    \
    X(COPT_SetObjSense, (copt_prob* prob, int sense))                                               \
    /* Sets the integer parameter `name`. */                                                        \
    X(COPT_SetIntParam, (copt_prob* prob, const char* name, int value))                             \
    /* Sets the real parameter `name`. */                                                           \
    X(COPT_SetDblParam, (copt_prob* prob, const char* name, double value))                          \
    /* Reads the integer attribute `name` into *value ("ObjSense": 1 minimizes, -1 maximizes). */ \
    X(COPT_GetIntAttr, (copt_prob* prob, const char* name, int* value))                             \
    /* Reads the real attribute `name` into *value ("ObjConst": the objective's constant). */     \
    X(COPT_GetDblAttr, (copt_prob* prob, const char* name, double* value))                          \
    /* Solves the problem. */                                                                       \
    X(COPT_Solve, (copt_prob* prob))                                                                \
    /* Writes the last solve's value of every column. */                                            \
    X(COPT_GetSolution, (copt_prob* prob, double* values))                                          \
    /* Writes the last solve's column values and, where their pointers are not null,                \
     * its row activities, row duals and reduced costs.                                             \
     * @param slack  the row activities (COPT's name for them), one per row */                      \
    X(COPT_GetLpSolution, (copt_prob* prob, double* values, double* slack, double* row_dual,        \
                           double* reduced_cost))

/* The entry points a library may leave out, resolved when it exports them. */
#define NAX_COPT_OPTIONAL_ENTRY_POINTS(X)                                                           \
    /* Asks a running (or the next) COPT_Solve of `prob` to stop; safe from any thread. */          \
    X(COPT_Interrupt, (copt_prob* prob))                                                            \
    /* Hands each line of the solver's log, without its line end, to `logcb` with                   \
     * `userdata`; a null `logcb` removes it. */                                                    \
    X(COPT_SetLogCallback, (copt_prob* prob, COPT_LogCallback* logcb, void* userdata))              \
    /* Writes the solver's log to the file `logfilename` too, from now on (appending);              \
     * a null `logfilename` stops the log file. */                                                 \
    X(COPT_SetLogFile, (copt_prob* prob, const char* logfilename))                                  \
    /* Sets the lower bounds of the `num` columns in `list`. */                                     \
    X(COPT_SetColLower, (copt_prob* prob, int num, const int* list, const double* lower))           \
    /* Sets the upper bounds of the `num` columns in `list`. */                                     \
    X(COPT_SetColUpper, (copt_prob* prob, int num, const int* list, const double* upper))           \
    /* Sets the types ('C', 'B' or 'I') of the `num` columns in `list`. */                          \
    X(COPT_SetColType, (copt_prob* prob, int num, const int* list, const char* type))               \
    /* Sets the lower bounds of the `num` rows in `list`. */                                        \
    X(COPT_SetRowLower, (copt_prob* prob, int num, const int* list, const double* lower))           \
    /* Sets the upper bounds of the `num` rows in `list`. */                                        \
    X(COPT_SetRowUpper, (copt_prob* prob, int num, const int* list, const double* upper))           \
    /* Sets one matrix entry, the column first; 0 removes it. */                                    \
    X(COPT_SetElem, (copt_prob* prob, int iCol, int iRow, double newElem))                          \
    /* Gives the next MIP solve a (partial) start: the values of the `num` columns in `list`. */    \
    X(COPT_AddMipStart, (copt_prob* prob, int num, const int* list, double* colVal))                \
    /* Writes the model to an MPS file. */                                                          \
    X(COPT_WriteMps, (copt_prob* prob, const char* mpsfilename))                                    \
    /* Writes the model to an LP file. */                                                           \
    X(COPT_WriteLp, (copt_prob* prob, const char* lpfilename))                                      \
    /* Reads the current value of the integer parameter `paramName` into *pIntVal. */               \
    X(COPT_GetIntParam, (copt_prob* prob, const char* paramName, int* pIntVal))                     \
    /* Reads the default, minimum or maximum of the integer parameter `paramName`. */               \
    X(COPT_GetIntParamDef, (copt_prob* prob, const char* paramName, int* pDefVal))                  \
    X(COPT_GetIntParamMin, (copt_prob* prob, const char* paramName, int* pMinVal))                  \
    X(COPT_GetIntParamMax, (copt_prob* prob, const char* paramName, int* pMaxVal))                  \
    /* Reads the current value of the real parameter `paramName` into *pDblVal. */                  \
    X(COPT_GetDblParam, (copt_prob* prob, const char* paramName, double* pDblVal))                  \
    /* Reads the default, minimum or maximum of the real parameter `paramName`. */                  \
    X(COPT_GetDblParamDef, (copt_prob* prob, const char* paramName, double* pDefVal))               \
    X(COPT_GetDblParamMin, (copt_prob* prob, const char* paramName, double* pMinVal))               \
    X(COPT_GetDblParamMax, (copt_prob* prob, const char* paramName, double* pMaxVal))              \
    /* Reads one piece of information of the `num` columns in `list` into info[0..num):            \
     * `infoName` "LB" (lower bounds), "UB" (upper bounds) or "Obj" (objective                      \
     * coefficients). An infinite bound reads as -1e30 or 1e30. */                                  \
    X(COPT_GetColInfo, (copt_prob* prob, const char* infoName, int num, const int* list, double* info)) \
    /* The same for rows: "LB" or "UB". */                                                          \
    X(COPT_GetRowInfo, (copt_prob* prob, const char* infoName, int num, const int* list, double* info)) \
    /* Reads the types ('C', 'B' or 'I') of the `num` columns in `list`. */                         \
    X(COPT_GetColType, (copt_prob* prob, int num, const int* list, char* type))                     \
    /* Writes the name of column `iCol` into `buff`, NUL-terminated and cut to fit `buffSize`,      \
     * and the size the whole name needs, NUL included, into *pReqSize (when not null).             \
     * `buff` may be null (then only *pReqSize is written). */                                      \
    X(COPT_GetColName, (copt_prob* prob, int iCol, char* buff, int buffSize, int* pReqSize))        \
    /* The same for row `iRow`. */                                                                  \
    X(COPT_GetRowName, (copt_prob* prob, int iRow, char* buff, int buffSize, int* pReqSize))        \
    /* Reads the matrix entry of column `iCol` and row `iRow` (0 where there is none). */           \
    X(COPT_GetElem, (copt_prob* prob, int iCol, int iRow, double* p_elem))                          \
    /* Reads the `num` rows in `list` in compressed form: row k's entries are                       \
     * rowMatIdx/rowMatElem[rowMatBeg[k] .. rowMatBeg[k] + rowMatCnt[k]), which hold                \
     * `elemSize` entries. With a null `rowMatIdx` only *pReqSize is written: the number            \
     * of entries of the listed rows (and rowMatBeg, rowMatCnt where not null). */                  \
    X(COPT_GetRows, (copt_prob* prob, int num, const int* list, int* rowMatBeg, int* rowMatCnt,     \
                     int* rowMatIdx, double* rowMatElem, int elemSize, int* pReqSize))              \
    /* Deletes the `num` columns in `list`; the remaining ones are renumbered down in order. */     \
    X(COPT_DelCols, (copt_prob* prob, int num, const int* list))                                    \
    /* Deletes the `num` rows in `list`; the remaining ones are renumbered down in order. */        \
    X(COPT_DelRows, (copt_prob* prob, int num, const int* list))                                    \
    /* Reads the model of an MPS file into the problem. */                                          \
    X(COPT_ReadMps, (copt_prob* prob, const char* mpsfilename))                                     \
    /* Reads the model of an LP file into the problem. */                                           \
    X(COPT_ReadLp, (copt_prob* prob, const char* lpfilename))                                       \
    /* Finds an irreducible infeasible subsystem of the model; afterwards "HasIIS" is 1 when         \
     * one was found and the getters below tell its members. */                                    \
    X(COPT_ComputeIIS, (copt_prob* prob))                                                           \
    /* For each of the `num` columns (rows) in `list`, 1 when its lower (upper) bound belongs to    \
     * the IIS of the last COPT_ComputeIIS, else 0. */                                              \
    X(COPT_GetColLowerIIS, (copt_prob* prob, int num, const int* list, int* colLowerIIS))           \
    X(COPT_GetColUpperIIS, (copt_prob* prob, int num, const int* list, int* colUpperIIS))           \
    X(COPT_GetRowLowerIIS, (copt_prob* prob, int num, const int* list, int* rowLowerIIS))           \
    X(COPT_GetRowUpperIIS, (copt_prob* prob, int num, const int* list, int* rowUpperIIS))           \
    /* Sets the objective's quadratic part to exactly                                               \
     * sum of qMatElem[k] * x[qMatRow[k]] * x[qMatCol[k]] over k < num (no factor 1/2),             \
     * replacing any earlier one. */                                                                \
    X(COPT_SetQuadObj, (copt_prob* prob, int num, const int* qMatRow, const int* qMatCol,           \
                        const double* qMatElem))                                                    \
    /* Removes the objective's quadratic part. */                                                   \
    X(COPT_DelQuadObj, (copt_prob* prob))                                                           \
    /* Calls `cb` with `userdata` during COPT_Solve in the contexts `cbctx` (a bitwise OR of         \
     * the COPT_CBCONTEXT_ codes); a null `cb` removes it. */                                       \
    X(COPT_SetCallback, (copt_prob* prob, COPT_CallbackFn* cb, int cbctx, void* userdata))          \
    /* Reads the information `cbinfo` of the callback's context into *p_val (a double, an int       \
     * for "HasIncumbent", or an array of one double per column). */                                \
    X(COPT_GetCallbackInfo, (void* cbdata, const char* cbinfo, void* p_val))                        \
    /* Hands the search a solution (one value per column); *p_objval: its objective, or             \
     * COPT's infinity (1e30) when it is not feasible. */                                           \
    X(COPT_AddCallbackSolution, (void* cbdata, const double* sol, double* p_objval))                \
    /* Adds a lazy constraint to the search from the callback: sense 'L', 'G' or 'E'. */            \
    X(COPT_AddCallbackLazyConstr, (void* cbdata, int nRowMatCnt, const int* rowMatIdx,              \
                                   const double* rowMatElem, char cRowSense, double dRowRhs))       \
    /* Reads the objective of the pool's solution `iSol` (0 is the best). */                        \
    X(COPT_GetPoolObjVal, (copt_prob* prob, int iSol, double* p_objVal))                            \
    /* Writes the values of the `num` columns in `list` of the pool's solution `iSol`. */            \
    X(COPT_GetPoolSolution, (copt_prob* prob, int iSol, int num, const int* list, double* colVal))

#endif

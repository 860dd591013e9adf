// PostgreSQL's client library reached on first use. The server backend and
// the other users of libpq in a process call the PQ functions as declared in
// libpq-fe.h; this file defines those they call, each handing its arguments
// to the function of the same name in libpq, which is loaded (dlopen by its
// soname, every function resolved once) at the first of them: a process that
// never names a server never maps libpq, nor its TLS, Kerberos and LDAP
// libraries. Every definition here is hidden, so each module (the engine's
// library, an executable) binds its own calls to them and libpq's calls of
// its own functions stay inside libpq.
//
// A library that cannot be loaded raises rtl::ESharedLibrary at that first
// call. Once loaded, libpq stays loaded until the process ends: connections
// and their results may be let go by objects that outlive any static of
// this file, and libpq's TLS libraries register handlers for the process's
// exit.
#include <libpq-fe.h>

#include "rtl/shared_library.h"

namespace {

// Each row pairs the member that Pq() offers with the libpq symbol it stands for: X(cmd_tuples,
// PQcmdTuples) is what lets PQcmdTuples below call Pq().cmd_tuples. A further libpq function needs
// both a row here and a forwarder below with the exact signature of libpq-fe.h; without the row,
// the forwarder does not compile.
#define OST_LIBPQ_FUNCTIONS(X)                      \
  X(backend_pid, PQbackendPID)                      \
  X(cancel, PQcancel)                               \
  X(clear, PQclear)                                 \
  X(cmd_tuples, PQcmdTuples)                        \
  X(conndefaults, PQconndefaults)                   \
  X(connectdb, PQconnectdb)                         \
  X(connectdb_params, PQconnectdbParams)            \
  X(conninfo_free, PQconninfoFree)                  \
  X(conninfo_parse, PQconninfoParse)                \
  X(consume_input, PQconsumeInput)                  \
  X(describe_prepared, PQdescribePrepared)          \
  X(encrypt_password_conn, PQencryptPasswordConn)   \
  X(enter_pipeline_mode, PQenterPipelineMode)       \
  X(error_message, PQerrorMessage)                  \
  X(exec, PQexec)                                   \
  X(exec_params, PQexecParams)                      \
  X(exec_prepared, PQexecPrepared)                  \
  X(exit_pipeline_mode, PQexitPipelineMode)         \
  X(finish, PQfinish)                               \
  X(fmod, PQfmod)                                   \
  X(fname, PQfname)                                 \
  X(free_cancel, PQfreeCancel)                      \
  X(freemem, PQfreemem)                             \
  X(ftable, PQftable)                               \
  X(ftablecol, PQftablecol)                         \
  X(ftype, PQftype)                                 \
  X(get_cancel, PQgetCancel)                        \
  X(get_result, PQgetResult)                        \
  X(getisnull, PQgetisnull)                         \
  X(getlength, PQgetlength)                         \
  X(getvalue, PQgetvalue)                           \
  X(is_busy, PQisBusy)                              \
  X(nfields, PQnfields)                             \
  X(notifies, PQnotifies)                           \
  X(ntuples, PQntuples)                             \
  X(parameter_status, PQparameterStatus)            \
  X(pipeline_sync, PQpipelineSync)                  \
  X(prepare, PQprepare)                             \
  X(result_error_field, PQresultErrorField)         \
  X(result_status, PQresultStatus)                  \
  X(send_describe_prepared, PQsendDescribePrepared) \
  X(send_prepare, PQsendPrepare)                    \
  X(send_query_params, PQsendQueryParams)           \
  X(send_query_prepared, PQsendQueryPrepared)       \
  X(set_notice_processor, PQsetNoticeProcessor)     \
  X(socket, PQsocket)                               \
  X(status, PQstatus)                               \
  X(transaction_status, PQtransactionStatus)        \
  X(unescape_bytea, PQunescapeBytea)

// Never unloaded (see the top of this file).
OST_SHARED_FUNCTIONS_KEPT(Libpq, Pq, OST_LIBPQ_SONAME, "a PostgreSQL server's connections",
                          OST_LIBPQ_FUNCTIONS)

}  // namespace

// A failed load leaves this and the other forwarders as an exception out of Pq(), before libpq
// sees the arguments. It is therefore never reported through a return value, a PGconn's message or
// an error buffer.
OST_FORWARDER int PQbackendPID(const PGconn* conn) { return Pq().backend_pid(conn); }
// A PGcancel comes from PQgetCancel, so libpq is already loaded by the time a cancel is sent.
// Success means that the request was sent, not that the query stopped: the query's own result
// still has to be read.
OST_FORWARDER int PQcancel(PGcancel* cancel, char* errbuf, int errbufsize) {
  return Pq().cancel(cancel, errbuf, errbufsize);
}
// libpq ignores a null result, but the call still passes through Pq(), so even clearing nothing
// loads the library when it is the first call.
OST_FORWARDER void PQclear(PGresult* res) { Pq().clear(res); }
// The count comes back as text held inside the result, so it must be read before PQclear and not
// freed by itself.
OST_FORWARDER char* PQcmdTuples(PGresult* res) { return Pq().cmd_tuples(res); }
OST_FORWARDER PQconninfoOption* PQconndefaults(void) { return Pq().conndefaults(); }
// A refused connection still yields a PGconn, with its state in PQstatus and the reason in
// PQerrorMessage, and it still needs PQfinish. A library that cannot be loaded yields no PGconn at
// all.
OST_FORWARDER PGconn* PQconnectdb(const char* conninfo) { return Pq().connectdb(conninfo); }
// The two arrays run in parallel and end at the first null keyword; no count is passed, so a
// missing terminator makes libpq read past them.
OST_FORWARDER PGconn* PQconnectdbParams(const char* const* keywords, const char* const* values,
                                        int expand_dbname) {
  return Pq().connectdb_params(keywords, values, expand_dbname);
}
OST_FORWARDER void PQconninfoFree(PQconninfoOption* options) { Pq().conninfo_free(options); }
// On a parse error the result is null and the message left in errmsg is libpq's allocation, to be
// released with PQfreemem.
OST_FORWARDER PQconninfoOption* PQconninfoParse(const char* conninfo, char** errmsg) {
  return Pq().conninfo_parse(conninfo, errmsg);
}
// Success does not mean that a whole result has arrived; PQisBusy tells that afterwards.
OST_FORWARDER int PQconsumeInput(PGconn* conn) { return Pq().consume_input(conn); }
OST_FORWARDER PGresult* PQdescribePrepared(PGconn* conn, const char* stmt) {
  return Pq().describe_prepared(conn, stmt);
}
// With a null algorithm libpq asks the server for its password_encryption setting, so the
// connection must then be free to run a query.
OST_FORWARDER char* PQencryptPasswordConn(PGconn* conn, const char* passwd, const char* user,
                                          const char* algorithm) {
  return Pq().encrypt_password_conn(conn, passwd, user, algorithm);
}
// While pipeline mode is on, libpq refuses the blocking calls such as PQexec and PQexecParams;
// work goes through the PQsend functions and PQpipelineSync.
OST_FORWARDER int PQenterPipelineMode(PGconn* conn) { return Pq().enter_pipeline_mode(conn); }
OST_FORWARDER char* PQerrorMessage(const PGconn* conn) { return Pq().error_message(conn); }
OST_FORWARDER PGresult* PQexec(PGconn* conn, const char* query) { return Pq().exec(conn, query); }
// Lengths come before formats, and both are const int pointers, so swapping them would compile
// unnoticed. A null entry in paramValues sends an SQL NULL.
OST_FORWARDER PGresult* PQexecParams(PGconn* conn, const char* command, int nParams,
                                     const Oid* paramTypes, const char* const* paramValues,
                                     const int* paramLengths, const int* paramFormats,
                                     int resultFormat) {
  return Pq().exec_params(conn, command, nParams, paramTypes, paramValues, paramLengths,
                          paramFormats, resultFormat);
}
// Unlike PQexecParams this takes no parameter types, since they were settled when the statement
// was prepared.
OST_FORWARDER PGresult* PQexecPrepared(PGconn* conn, const char* stmtName, int nParams,
                                       const char* const* paramValues, const int* paramLengths,
                                       const int* paramFormats, int resultFormat) {
  return Pq().exec_prepared(conn, stmtName, nParams, paramValues, paramLengths, paramFormats,
                            resultFormat);
}
// This fails while results are still waiting, so the queue has to be read out with PQgetResult
// first.
OST_FORWARDER int PQexitPipelineMode(PGconn* conn) { return Pq().exit_pipeline_mode(conn); }
OST_FORWARDER void PQfinish(PGconn* conn) { Pq().finish(conn); }
OST_FORWARDER int PQfmod(const PGresult* res, int field_num) { return Pq().fmod(res, field_num); }
OST_FORWARDER char* PQfname(const PGresult* res, int field_num) {
  return Pq().fname(res, field_num);
}
OST_FORWARDER void PQfreeCancel(PGcancel* cancel) { Pq().free_cancel(cancel); }
// Memory that libpq allocated goes back through libpq itself, so that the allocator that made it
// also frees it.
OST_FORWARDER void PQfreemem(void* ptr) { Pq().freemem(ptr); }
OST_FORWARDER Oid PQftable(const PGresult* res, int field_num) {
  return Pq().ftable(res, field_num);
}
// field_num counts from 0 but the table column returned counts from 1, so 0 means that the field
// is not a plain table column.
OST_FORWARDER int PQftablecol(const PGresult* res, int field_num) {
  return Pq().ftablecol(res, field_num);
}
OST_FORWARDER Oid PQftype(const PGresult* res, int field_num) { return Pq().ftype(res, field_num); }
OST_FORWARDER PGcancel* PQgetCancel(PGconn* conn) { return Pq().get_cancel(conn); }
// Outside pipeline mode, call this until it returns null; the connection accepts no new command
// before that.
OST_FORWARDER PGresult* PQgetResult(PGconn* conn) { return Pq().get_result(conn); }
// PQgetvalue gives an empty string for an SQL NULL, so this call is what tells the two apart.
OST_FORWARDER int PQgetisnull(const PGresult* res, int tup_num, int field_num) {
  return Pq().getisnull(res, tup_num, field_num);
}
OST_FORWARDER int PQgetlength(const PGresult* res, int tup_num, int field_num) {
  return Pq().getlength(res, tup_num, field_num);
}
// The pointer leads into the result's own storage and dies with PQclear. A binary value may
// contain zero bytes, so its size must come from PQgetlength.
OST_FORWARDER char* PQgetvalue(const PGresult* res, int tup_num, int field_num) {
  return Pq().getvalue(res, tup_num, field_num);
}
OST_FORWARDER int PQisBusy(PGconn* conn) { return Pq().is_busy(conn); }
OST_FORWARDER int PQnfields(const PGresult* res) { return Pq().nfields(res); }
// This hands out notifications already received and does not read the socket; PQconsumeInput has
// to run first. Each one is released with PQfreemem.
OST_FORWARDER PGnotify* PQnotifies(PGconn* conn) { return Pq().notifies(conn); }
OST_FORWARDER int PQntuples(const PGresult* res) { return Pq().ntuples(res); }
OST_FORWARDER const char* PQparameterStatus(const PGconn* conn, const char* paramName) {
  return Pq().parameter_status(conn, paramName);
}
OST_FORWARDER int PQpipelineSync(PGconn* conn) { return Pq().pipeline_sync(conn); }
OST_FORWARDER PGresult* PQprepare(PGconn* conn, const char* stmtName, const char* query,
                                  int nParams, const Oid* paramTypes) {
  return Pq().prepare(conn, stmtName, query, nParams, paramTypes);
}
OST_FORWARDER char* PQresultErrorField(const PGresult* res, int fieldcode) {
  return Pq().result_error_field(res, fieldcode);
}
// A null result reads as PGRES_FATAL_ERROR, so callers may pass on what PQexec returned without
// testing it first.
OST_FORWARDER ExecStatusType PQresultStatus(const PGresult* res) { return Pq().result_status(res); }
OST_FORWARDER int PQsendDescribePrepared(PGconn* conn, const char* stmt) {
  return Pq().send_describe_prepared(conn, stmt);
}
// As with the other PQsend functions, success means that the request was queued; an error in the
// SQL itself appears later, in the result from PQgetResult.
OST_FORWARDER int PQsendPrepare(PGconn* conn, const char* stmtName, const char* query, int nParams,
                                const Oid* paramTypes) {
  return Pq().send_prepare(conn, stmtName, query, nParams, paramTypes);
}
OST_FORWARDER int PQsendQueryParams(PGconn* conn, const char* command, int nParams,
                                    const Oid* paramTypes, const char* const* paramValues,
                                    const int* paramLengths, const int* paramFormats,
                                    int resultFormat) {
  return Pq().send_query_params(conn, command, nParams, paramTypes, paramValues, paramLengths,
                                paramFormats, resultFormat);
}
OST_FORWARDER int PQsendQueryPrepared(PGconn* conn, const char* stmtName, int nParams,
                                      const char* const* paramValues, const int* paramLengths,
                                      const int* paramFormats, int resultFormat) {
  return Pq().send_query_prepared(conn, stmtName, nParams, paramValues, paramLengths, paramFormats,
                                  resultFormat);
}
// Results made on the connection keep the processor and its arg, so arg must live as long as those
// results, even past PQfinish.
OST_FORWARDER PQnoticeProcessor PQsetNoticeProcessor(PGconn* conn, PQnoticeProcessor proc,
                                                     void* arg) {
  return Pq().set_notice_processor(conn, proc, arg);
}
// The descriptor still belongs to libpq: wait on it, but do not close it. It is negative when
// there is no open connection.
OST_FORWARDER int PQsocket(const PGconn* conn) { return Pq().socket(conn); }
OST_FORWARDER ConnStatusType PQstatus(const PGconn* conn) { return Pq().status(conn); }
OST_FORWARDER PGTransactionStatusType PQtransactionStatus(const PGconn* conn) {
  return Pq().transaction_status(conn);
}
// The returned buffer is a new allocation to release with PQfreemem. Its size is in retbuflen,
// because the decoded bytes may include zeros.
OST_FORWARDER unsigned char* PQunescapeBytea(const unsigned char* strtext, size_t* retbuflen) {
  return Pq().unescape_bytea(strtext, retbuflen);
}

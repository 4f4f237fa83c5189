#pragma once
#include <string>

#include "shell/json.hpp"
#include "sql/connection.hpp"
#include "sql/rows.hpp"

namespace sql {

// Runs every statement of `query` in order on the connection, binding `values` across them (a
// count that does not fit refuses the call). A call of several statements that does not manage
// its own transaction runs inside one, so that a refused call writes nothing. Hands the rows to
// `rows`, in `shape`, when there is one; answers [rowsAffected, lastInsertId]. Throws SqlError.
shell::Json run_statements(Connection& conn, const std::string& query, const shell::Json& values, RowSink* rows,
                           RowShape shape = RowShape::Objects);

}  // namespace sql

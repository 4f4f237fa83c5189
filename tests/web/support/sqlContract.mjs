// What the SQL plugin answers the page, case by case. The same table runs against the host in the
// end-to-end tests and against the page-side test bridge in the unit tests, so the bridge that the
// data layer's tests stand on answers what the host answers.
//
// The cases run in order on one fresh, unmigrated database of their own; each expects either the
// call's value (compared as JSON text, so row keys must come in the same order) or its error text.

export const CONTRACT_DB = "sqlite:contract.db";

const args = (query, values = [], more = {}) => ({ db: CONTRACT_DB, query, values, ...more });
const select = (query, values, more) => ["plugin:sql|select", args(query, values, more)];
const execute = (query, values, more) => ["plugin:sql|execute", args(query, values, more)];
const load = (db) => ["plugin:sql|load", { db }];
const dbError = (code, message) => ({ error: `error returned from database: (code: ${code}) ${message}` });
const badArg = (key, command, detail) => ({ error: `invalid args \`${key}\` for command \`${command}\`: ${detail}` });

/** [name, command, arguments, { value } or { error }] */
export const sqlContract = [
  // Loading
  ["select before the load", ...select("select 1"), { error: `database ${CONTRACT_DB} not loaded` }],
  ["execute before the load", ...execute("select 1"), { error: `database ${CONTRACT_DB} not loaded` }],
  ...["sqlite:../x.db", "sqlite:", "sqlite:.", "sqlite:a/b.db", "sqlite:C:\\x.db", "mysql:plexad.db", "plexad.db"].map((db) => [
    `load refuses ${db}`,
    ...load(db),
    { error: `invalid connection url: ${db}` },
  ]),
  ["load without a database", "plugin:sql|load", {}, badArg("db", "load", "command load missing required key db")],
  ["load of a number", ...load(5), badArg("db", "load", "invalid type: integer `5`, expected a string")],
  ["load of a fraction", ...load(2.5), badArg("db", "load", "invalid type: floating point `2.5`, expected a string")],
  ["load of a list", ...load(["x"]), badArg("db", "load", "invalid type: sequence, expected a string")],
  ["load answers its text", ...load(CONTRACT_DB), { value: CONTRACT_DB }],
  ["a second load answers it again", ...load(CONTRACT_DB), { value: CONTRACT_DB }],

  // Writing
  ["a table", ...execute("create table t (id integer primary key, name text not null unique, n integer, x)"), { value: [0, 0] }],
  [
    "an insert answers the rows it changed and the last row id",
    ...execute("insert into t (name, n) values (?, ?), (?, ?)", ["a", 1, "b", 2.5]),
    { value: [2, 2] },
  ],
  ["a statement that writes, sent to select, answers no rows", ...select("delete from t where name = ?", ["nobody"]), { value: [] }],
  [
    "a returning clause sent to select answers its rows",
    ...select("update t set n = n + 1 where name = ? returning name, n", ["a"]),
    { value: [{ name: "a", n: 2 }] },
  ],

  // Rows
  [
    "rows are objects by default, keys in result-column order",
    ...select("select n, name, id from t order by id"),
    {
      value: [
        { n: 2, name: "a", id: 1 },
        { n: 2.5, name: "b", id: 2 },
      ],
    },
  ],
  ["rows as objects when asked", ...select("select 'z' as zeta, 'a' as alpha", [], { rows: "objects" }), { value: [{ zeta: "z", alpha: "a" }] }],
  ["rows as objects when the option is null", ...select("select 1 as one", [], { rows: null }), { value: [{ one: 1 }] }],
  [
    "rows as arrays when asked",
    ...select("select name, id from t order by id", [], { rows: "arrays" }),
    {
      value: [
        ["a", 1],
        ["b", 2],
      ],
    },
  ],
  ["arrays of no rows", ...select("select * from t where 0", [], { rows: "arrays" }), { value: [] }],
  ["a repeated column name keeps its first place and its last value", ...select("select 1 as a, 2 as b, 3 as a"), { value: [{ a: 3, b: 2 }] }],
  ["an unknown row shape", ...select("select 1", [], { rows: "columns" }), { error: "unknown row shape columns, expected objects or arrays" }],
  ["a row shape that is not a text", ...select("select 1", [], { rows: 1 }), badArg("rows", "select", "invalid type: integer `1`, expected a string")],
  ["execute does not read the row shape", ...execute("insert into t (name) values (?)", ["c"], { rows: "columns" }), { value: [1, 3] }],

  // Values
  ...[
    ["a whole number as REAL", 3, 3, "real"],
    ["a fraction as REAL", 2.5, 2.5, "real"],
    ["a text as TEXT", "é ☃ 😀", "é ☃ 😀", "text"],
    ["true as the text true", true, "true", "text"],
    ["false as the text false", false, "false", "text"],
    ["an object as its compact JSON text, keys in their order", { z: [1, "b"], a: null }, `{"z":[1,"b"],"a":null}`, "text"],
    ["an array as its JSON text", [1, "two"], `[1,"two"]`, "text"],
    ["null as NULL", null, null, "null"],
  ].map(([name, value, back, type]) => [`binds ${name}`, ...select("select ? as v, typeof(?) as t", [value, value]), { value: [{ v: back, t: type }] }]),
  [
    "a whole number in an integer column reads back as an integer",
    ...select("select n, typeof(n) as t from t where id = ?", [1]),
    { value: [{ n: 2, t: "integer" }] },
  ],
  ["a number in an untyped column stays REAL", ...select("update t set x = ? where id = 1 returning typeof(x) as t", [7]), { value: [{ t: "real" }] }],
  ["a number into a text column is its REAL text", ...select("select cast(? as text) as v", [7]), { value: [{ v: "7.0" }] }],
  ["BLOBs as byte lists", ...select("select x'00ff10' as b, x'' as empty"), { value: [{ b: [0, 255, 16], empty: [] }] }],
  ["integers past 2^53 arrive as the nearest number", ...select("select 9007199254740993 as big"), { value: [{ big: 9007199254740992 }] }],
  ["reals keep every digit", ...select("select 0.1 + 0.2 as f"), { value: [{ f: 0.30000000000000004 }] }],
  ["too few values", ...select("select ? + ?", [1]), { error: "the query takes 2 values but 1 was given" }],
  ["too many values", ...select("select ? + ?", [1, 2, 3]), { error: "the query takes 2 values but 3 were given" }],
  ["values for a statement that takes none", ...execute("delete from t where 0", [1]), { error: "the query takes 0 values but 1 was given" }],

  // Arguments
  [
    "select without values",
    "plugin:sql|select",
    { db: CONTRACT_DB, query: "select 1" },
    badArg("values", "select", "command select missing required key values"),
  ],
  ["execute without a query", "plugin:sql|execute", { db: CONTRACT_DB, values: [] }, badArg("query", "execute", "command execute missing required key query")],
  ["values that are not a list", ...select("select 1", "x"), badArg("values", "select", 'invalid type: string "x", expected a sequence')],
  [
    "a database that is null",
    "plugin:sql|select",
    { db: null, query: "select 1", values: [] },
    badArg("db", "select", "invalid type: null, expected a string"),
  ],
  [
    "arguments are read before the database is looked up",
    "plugin:sql|select",
    { db: "sqlite:nope.db", query: "select 1" },
    badArg("values", "select", "command select missing required key values"),
  ],
  ["a database never loaded", "plugin:sql|execute", args("select 1", [], { db: "sqlite:nope.db" }), { error: "database sqlite:nope.db not loaded" }],

  // The database's refusals, with SQLite's extended result code
  ["a syntax error", ...select("selec 1"), dbError(1, 'near "selec": syntax error')],
  ["a table that does not exist", ...select("select * from nope"), dbError(1, "no such table: nope")],
  ["a NOT NULL column left empty", ...execute("insert into t (name) values (?)", [null]), dbError(1299, "NOT NULL constraint failed: t.name")],
  ["a UNIQUE column given a value twice", ...execute("insert into t (name) values (?)", ["a"]), dbError(2067, "UNIQUE constraint failed: t.name")],
  ["a row id that is not an integer", ...execute("insert into t (id, name) values (?, ?)", ["x", "c"]), dbError(20, "datatype mismatch")],
  ["the refused writes wrote nothing", ...select("select count(*) as n from t"), { value: [{ n: 3 }] }],
];

/** A reply {ok, value} or {ok: false, error} as the JSON text a case's expectation is compared with. */
export const answerText = (reply) => JSON.stringify(reply.ok ? { value: reply.value } : { error: reply.error });

// The data layer every page carries: ids, default records, database access and stores.
export * from "./types";
export { generateSnowflake, SNOWFLAKE_EPOCH } from "./snowflake";
export * from "./defaults";
export * from "./gameShape";
export * from "./schema";
export {
  CONNECTION_STRING,
  db,
  isSelectStatement,
  loadDatabase,
  sqlProxyCallback,
  type Database,
  type DatabaseHandle,
  type ProxyMethod,
  type RowObject,
} from "./database";
export * from "./dao";
export * from "./stores";

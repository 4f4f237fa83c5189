export const CONTRACT_DB: string;
export type ContractCase = [name: string, cmd: string, args: Record<string, unknown>, answer: { value: unknown } | { error: string }];
export const sqlContract: ContractCase[];
export function answerText(reply: { ok: boolean; value?: unknown; error?: string }): string;

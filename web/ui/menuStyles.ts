// The look of every drop-down menu of the controller: its panel and its items. Each menu adds
// only its own minimum width.
export const menuPanel = "z-[200] rounded-lg border border-slate-600 bg-slate-800 p-1 shadow-2xl";
export const menuItem = "flex cursor-pointer select-none items-center gap-3 rounded-md px-3 py-2 text-slate-100 outline-none data-[highlighted]:bg-slate-600";

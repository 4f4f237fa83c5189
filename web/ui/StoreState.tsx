export function StoreState({ loading, error }: { loading: boolean; error: string | null }) {
  if (loading) return <p className="animate-pulse text-xl text-slate-300">Loading...</p>;
  return <p className="rounded-lg bg-red-900/40 px-4 py-2 text-lg text-red-300">Error: {error}</p>;
}

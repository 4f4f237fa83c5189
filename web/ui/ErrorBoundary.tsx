import * as Collapsible from "@radix-ui/react-collapsible";
import { ChevronDown } from "lucide-react";
import { Component, type ErrorInfo, type ReactNode } from "react";

interface State {
  error: unknown;
  failed: boolean;
}

export class ErrorBoundary extends Component<{ children?: ReactNode; fallback?: (error: unknown) => ReactNode }, State> {
  state: State = { error: null, failed: false };

  static getDerivedStateFromError(error: unknown): State {
    return { error, failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error("Error caught by boundary:", error);
    console.error("Error info:", info.componentStack);
  }

  render() {
    if (!this.state.failed) return this.props.children;
    const err = this.state.error;
    // A small part (a card's preview) draws its failure in its own size.
    if (this.props.fallback) return this.props.fallback(err);
    const text = err instanceof Error ? err.toString() : String(err);
    return (
      <div role="alert" className="m-6 rounded-xl border border-red-400 bg-red-900/80 p-6 text-red-50 shadow-xl">
        <h1 className="text-2xl font-bold">Something went wrong</h1>
        <Collapsible.Root className="mt-4">
          <Collapsible.Trigger className="group inline-flex items-center gap-1 rounded px-2 py-1 font-semibold hover:bg-red-800">
            Error details
            <ChevronDown size={16} className="transition group-data-[state=open]:rotate-180" />
          </Collapsible.Trigger>
          <Collapsible.Content>
            <pre className="mt-2 whitespace-pre-wrap break-words rounded bg-red-950/70 p-3 text-sm">{text}</pre>
          </Collapsible.Content>
        </Collapsible.Root>
      </div>
    );
  }
}

import { state } from '@/store';

export function render(count: number) {
  return <span>{String(state.parse({ count }).count)}</span>;
}

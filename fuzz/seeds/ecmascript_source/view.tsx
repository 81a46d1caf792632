3import { util } from './util';

export default function View(props: { count: number }) {
  return <span title={util(props.count)}>{props.count}</span>;
}

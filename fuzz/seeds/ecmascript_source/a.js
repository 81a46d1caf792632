0import { helper } from './b.js';
import chunk from 'lodash/chunk';

export function run(items, size) {
  if (!items) {
    return [];
  }
  const parts = chunk(items, size);
  for (const part of parts) {
    if (part.length > 1 && size > 0) {
      helper(part);
    }
  }
  return parts;
}

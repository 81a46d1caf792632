import { render } from './view.js';
import { z } from 'zod';

export const state = z.object({ count: z.number() });
export const show = () => render(1);

import { show } from './store';
show();

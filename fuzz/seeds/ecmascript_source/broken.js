0import { helper } from './lib/helper';
function (( {
const x = require('./config');

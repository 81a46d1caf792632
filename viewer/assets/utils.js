'use strict';
// Text helpers shared by the page modules: formats of dates, durations, numbers and stage
// times, and the two escaping functions every module uses for snapshot text in markup.

function pad2(value) {
  return String(value).padStart(2, '0');
}

function fmtDate(iso) {
  if (!iso) return '';
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return '';
  const day = [date.getFullYear(), pad2(date.getMonth() + 1), pad2(date.getDate())].join('-');
  const time = [date.getHours(), date.getMinutes(), date.getSeconds()].map(pad2).join(':');
  return `${day} ${time}`;
}

function fmtDuration(ms) {
  const total = Math.floor(Number(ms) / 1000);
  const hours = Math.floor(total / 3600);
  const minutes = Math.floor((total % 3600) / 60);
  const parts = [];
  if (hours) parts.push(`${hours}h`);
  if (hours || minutes) parts.push(`${minutes}m`);
  parts.push(`${total % 60}s`);
  return parts.join(' ');
}

function groupThousands(text) {
  const [whole, fraction] = text.split('.');
  const grouped = whole.replace(/\B(?=(\d{3})+(?!\d))/g, ',');
  return fraction === undefined ? grouped : `${grouped}.${fraction}`;
}

function fmtNum(n) {
  if (n === 0) return '0';
  const magnitude = Math.abs(n);
  const scaled = (divisor, suffix) => `${(n / divisor).toFixed(1).replace(/\.0$/, '')}${suffix}`;
  if (magnitude >= 1e9) return scaled(1e9, 'B');
  if (magnitude >= 1e6) return scaled(1e6, 'M');
  if (magnitude >= 1e4) return scaled(1e3, 'K');
  if (magnitude >= 100) return groupThousands(String(Math.round(n)));
  if (Number.isInteger(n)) return groupThousands(String(n));
  return groupThousands(n.toFixed(1));
}

function fmtMs(ms) {
  if (ms < 1000) return `${ms} ms`;
  if (ms < 60000) return `${(ms / 1000).toFixed(1)} s`;
  return `${Math.floor(ms / 60000)}m ${Math.floor((ms % 60000) / 1000)}s`;
}

function escHtml(s) {
  return String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

function escAttr(s) {
  return escHtml(s).replace(/"/g, '&quot;');
}

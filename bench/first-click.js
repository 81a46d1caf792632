'use strict';
// The first click a person makes on a report page: in a chromium that no driver has set up, the
// click lands on the Details table's title as soon as the title is laid out, with no checks
// before it.
const { pathToFileURL } = require('node:url');
const { launchBare, inNewTab, evaluate } = require('./bare-chromium');

// Once the title has a box: its centre, and a listener that gives, for the next click, the time
// from the start of the navigation to the second animation frame after the click's handlers, a
// frame that shows the answer.
const TITLE_PLACE = `(() => {
  const title = document.querySelector('.node-table-wrap .node-table-title');
  const box = title && title.getBoundingClientRect();
  if (!box || box.width === 0) return null;
  window.__firstClick = new Promise((resolve) => document.addEventListener('click', () =>
    requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now()))), { capture: true, once: true }));
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
})()`;

async function firstClick(browser, file) {
  return inNewTab(browser, async (send) => {
    await send('Page.navigate', { url: pathToFileURL(file).href });
    let place = null;
    while (!place) place = await evaluate(send, TITLE_PLACE);
    for (const type of ['mousePressed', 'mouseReleased']) {
      await send('Input.dispatchMouseEvent', { type, x: place.x, y: place.y, button: 'left', clickCount: 1 });
    }
    return evaluate(send, 'window.__firstClick');
  });
}

// The median of `rounds` openings, after one that warms the browser up.
async function medianFirstClick(file, rounds) {
  const browser = launchBare();
  try {
    await firstClick(browser, file);
    const times = [];
    for (let i = 0; i < rounds; i++) times.push(await firstClick(browser, file));
    times.sort((a, b) => a - b);
    return times[Math.floor(rounds / 2)];
  } finally {
    await browser.close();
  }
}

module.exports = { medianFirstClick };

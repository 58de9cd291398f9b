// Drives the browser build in Debian's chromium (headless, through puppeteer-core; no browser is
// downloaded). Serves the site folder on 127.0.0.1 and checks, in one browser profile:
//   - the menu's first frame appears (and how long after the page was opened);
//   - a click on the language button switches the interface to Russian;
//   - Start shows moving disks: two screenshots differ inside the box;
//   - a reload keeps Russian (the configuration comes back from the browser's storage);
//   - Theory shows a rendered page;
//   - a browser that refuses its storage gets one notice, and the program runs on;
//   - Exit ends the program with a page that says so and starts it again;
//   - no error appears in the browser's console.
// Screenshots at 1366 x 768 go into the screenshot folder.
//
//   node tools/web/browser_test.mjs SITE_DIR SCREENSHOT_DIR
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [site, shots] = process.argv.slice(2);
if (!site || !shots) {
  console.error('usage: node browser_test.mjs SITE_DIR SCREENSHOT_DIR');
  process.exit(2);
}
const WIDTH = 1366;
const HEIGHT = 768;
const CONFIG = '/home/web_user/.config/Kelvarium/config.json';
const TOURS = '/home/web_user/.config/Kelvarium/onboarding_state.json';
const PRIMARY = [72, 104, 255];

const say = (text) => console.log(`[test-web] ${text}`);
const fail = (text) => {
  throw new Error(text);
};

// --- a static server for the folder --------------------------------------------------------
const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.txt': 'text/plain; charset=utf-8',
};
const root = path.resolve(site);
const server = http.createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
  const file = path.join(root, name === '/' ? 'index.html' : name);
  if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream'});
  fs.createReadStream(file).pipe(response);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/`;

// --- the browser -----------------------------------------------------------------------------
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvarium-chromium-'));
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  // Root in a container has no user namespace for chromium's sandbox.
  args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
  defaultViewport: {width: WIDTH, height: HEIGHT, deviceScaleFactor: 1},
});
const problems = [];
let exitStatus = 1;
try {
  const page = await browser.newPage();
  page.on('console', (message) => {
    if (message.type() === 'error')
      problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request: ${request.url()} failed`));
  fs.mkdirSync(shots, {recursive: true});

  // Waits until the canvas holds a drawn frame; returns the page's clock at that moment (ms
  // since the page was opened).
  const firstFrame = async () => {
    const handle = await page.waitForFunction(() => {
      const canvas = document.getElementById('canvas');
      if (!canvas || canvas.width === 0 || !document.getElementById('loading').hidden)
        return false;
      const context = canvas.getContext('2d');
      const pixel = context.getImageData(canvas.width >> 1, canvas.height >> 1, 1, 1).data;
      return pixel[3] === 255 ? performance.now() : false;
    }, {polling: 'raf', timeout: 60000});
    return handle.jsonValue();
  };
  const readFile = (file) => page.evaluate((f) => {
    try {
      return Module.FS.readFile(f, {encoding: 'utf8'});
    } catch (e) {
      return null;
    }
  }, file);
  const pixels = () => page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return {width: canvas.width, height: canvas.height, data: Array.from(data)};
  });
  // The centre of the pixels of `color` inside the rectangle, or null.
  const centreOf = (image, color, [x0, y0, x1, y1]) => {
    let n = 0, sx = 0, sy = 0;
    for (let y = y0; y < y1; ++y)
      for (let x = x0; x < x1; ++x) {
        const i = 4 * (y * image.width + x);
        if (image.data[i] === color[0] && image.data[i + 1] === color[1] && image.data[i + 2] === color[2]) {
          ++n;
          sx += x;
          sy += y;
        }
      }
    return n > 50 ? {x: Math.round(sx / n), y: Math.round(sy / n), n} : null;
  };
  // The share of pixels that differ between two images inside the rectangle.
  const difference = (a, b, [x0, y0, x1, y1]) => {
    let changed = 0;
    for (let y = y0; y < y1; ++y)
      for (let x = x0; x < x1; ++x) {
        const i = 4 * (y * a.width + x);
        if (a.data[i] !== b.data[i] || a.data[i + 1] !== b.data[i + 1] || a.data[i + 2] !== b.data[i + 2])
          ++changed;
      }
    return changed / ((x1 - x0) * (y1 - y0));
  };
  const shot = (name) => page.screenshot({path: path.join(shots, name)});
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const clickAt = async ({x, y}) => {
    await page.mouse.click(x, y);
    await pause(400);
  };
  // The menu's buttons are stacked in one card under the primary one (Start); their rows are
  // the runs of the card buttons' fill down a column just inside the buttons' left edge.
  const menuButtons = (image) => {
    const top = Math.round(image.height / 4);
    const start = centreOf(image, PRIMARY, [0, top, image.width, image.height]);
    if (!start)
      fail('the menu shows no Start button');
    // The buttons' left edge: the leftmost pixel of Start's fill.
    let left = image.width;
    const d = image.data;
    const isPrimary = (i) => d[i] === PRIMARY[0] && d[i + 1] === PRIMARY[1] && d[i + 2] === PRIMARY[2];
    for (let y = top; y < image.height; ++y)
      for (let x = 0; x < left; ++x)
        if (isPrimary(4 * (y * image.width + x)))
          left = x;
    const x = left + 12;
    const runs = [];
    let from = -1;
    for (let y = top; y < image.height; ++y) {
      const i = 4 * (y * image.width + x);
      const inside = (d[i] === 249 && d[i + 1] === 250 && d[i + 2] === 253) || isPrimary(i);
      if (inside && from < 0)
        from = y;
      if (!inside && from >= 0) {
        if (y - from > 10)
          runs.push(Math.round((from + y) / 2));
        from = -1;
      }
    }
    return runs.map((y) => ({x: start.x, y}));
  };

  // 1. The first frame of the menu.
  say(`opening ${url} at ${WIDTH} x ${HEIGHT}`);
  await page.goto(url, {waitUntil: 'load'});
  const firstAt = await firstFrame();
  say(`the menu's first frame appeared ${Math.round(firstAt)} ms after the page was opened`);
  await shot('menu-first-frame.png');
  if (!JSON.parse(await readFile(TOURS) || '{}').menu_done) {
    // The menu's tour on the first visit; Escape ends it.
    await page.keyboard.press('Escape');
    await pause(400);
  }
  await shot('menu-english.png');

  // 2. The language button (the round primary button in the header's right corner).
  let image = await pixels();
  const languageButton = centreOf(image, PRIMARY, [Math.round(image.width * 2 / 3), 0, image.width,
                                                   Math.round(image.height / 4)]);
  if (!languageButton)
    fail('no language button in the header');
  await clickAt(languageButton);
  const after = await pixels();
  const language = JSON.parse(await readFile(CONFIG) || '{}').language;
  if (language !== 'rus')
    fail(`after the language button the configuration says "${language}", not "rus"`);
  if (difference(image, after, [0, 0, image.width, image.height]) < 0.002)
    fail('the menu did not change with the language');
  await shot('menu-russian.png');
  say('the language button switched the interface to Russian');

  // 3. Start: the gas moves.
  await clickAt(menuButtons(after)[0]);
  await pause(1500);
  if (!JSON.parse(await readFile(TOURS) || '{}').demo_done) {
    await page.keyboard.press('Escape');
    await pause(600);
  }
  const first = await pixels();
  await shot('demo-1.png');
  await pause(700);
  const second = await pixels();
  await shot('demo-2.png');
  // The box fills the left part of the window; its middle is all gas.
  const box = [Math.round(first.width * 0.1), Math.round(first.height * 0.25),
               Math.round(first.width * 0.5), Math.round(first.height * 0.75)];
  const moved = difference(first, second, box);
  if (moved < 0.002)
    fail(`the disks did not move (${(100 * moved).toFixed(2)} % of the box changed)`);
  say(`Start shows moving disks (${(100 * moved).toFixed(1)} % of the box changed in 0.7 s)`);

  // 4. A reload keeps Russian.
  await page.reload({waitUntil: 'load'});
  await firstFrame();
  await pause(300);
  const reloaded = JSON.parse(await readFile(CONFIG) || '{}').language;
  if (reloaded !== 'rus')
    fail(`after a reload the configuration says "${reloaded}", not "rus"`);
  const menu = await pixels();
  if (difference(after, menu, [0, 0, menu.width, menu.height]) > 0.01)
    fail('after a reload the menu is not the Russian one it was');
  await shot('menu-after-reload.png');
  say('a reload keeps Russian (and the finished tours)');

  // 5. Theory: a rendered page, white paper with dark type.
  await clickAt(menuButtons(menu)[2]);
  await pause(2500);
  await shot('theory.png');
  const theory = await pixels();
  let paper = 0, ink = 0;
  const area = [Math.round(theory.width * 0.3), Math.round(theory.height * 0.2),
                Math.round(theory.width * 0.7), Math.round(theory.height * 0.7)];
  for (let y = area[1]; y < area[3]; ++y)
    for (let x = area[0]; x < area[2]; ++x) {
      const i = 4 * (y * theory.width + x);
      const sum = theory.data[i] + theory.data[i + 1] + theory.data[i + 2];
      if (sum > 720)
        ++paper;
      else if (sum < 300)
        ++ink;
    }
  const total = (area[2] - area[0]) * (area[3] - area[1]);
  if (paper / total < 0.5 || ink / total < 0.005)
    fail(`the theory screen shows no page (paper ${(100 * paper / total).toFixed(1)} %, ` +
         `type ${(100 * ink / total).toFixed(2)} %)`);
  say(`Theory shows a rendered page (paper ${(100 * paper / total).toFixed(0)} %, type ` +
      `${(100 * ink / total).toFixed(1)} %)`);

  // 6. A browser that refuses its storage (as some private windows do): the page says so
  // once, in a line above the program, and the program runs on.
  const context = await browser.createBrowserContext();
  const refusing = await context.newPage();
  await refusing.setViewport({width: WIDTH, height: HEIGHT, deviceScaleFactor: 1});
  refusing.on('pageerror', (error) => problems.push(`page (refused storage): ${error.message}`));
  await refusing.evaluateOnNewDocument(() => {
    indexedDB.open = () => {
      throw new DOMException('The user denied permission to access the database.',
                             'InvalidStateError');
    };
  });
  await refusing.goto(url, {waitUntil: 'load'});
  await refusing.waitForFunction(() => {
    const canvas = document.getElementById('canvas');
    if (!canvas || canvas.width === 0 || !document.getElementById('loading').hidden)
      return false;
    const pixel = canvas.getContext('2d').getImageData(canvas.width >> 1, canvas.height >> 1, 1, 1).data;
    return pixel[3] === 255;
  }, {polling: 'raf', timeout: 60000});
  const notice = await refusing.evaluate(() => {
    const line = document.getElementById('notice');
    return line.hidden ? null : line.querySelector('span').textContent;
  });
  if (!notice)
    fail('a refused storage was not reported');
  await refusing.screenshot({path: path.join(shots, 'storage-refused.png')});
  await refusing.keyboard.press('Escape');
  await pause(300);
  const running = await refusing.evaluate(() => !!document.getElementById('canvas'));
  if (!running)
    fail('the program did not run on without storage');
  say(`a refused storage is reported ("${notice.slice(0, 60)}...") and the program runs on`);

  // 7. Exit ends the program: the page says so in the interface's language (English here)
  // and starts it again on request.
  const shown = await refusing.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return {width: canvas.width, height: canvas.height, data: Array.from(data)};
  });
  const exitButton = menuButtons(shown)[4];
  await refusing.mouse.click(exitButton.x, exitButton.y);
  await refusing.waitForFunction(() => !document.getElementById('ended').hidden, {timeout: 10000});
  const ended = await refusing.evaluate(() => ({
    message: document.querySelector('#ended p').textContent,
    button: document.querySelector('#ended button').textContent,
  }));
  if (!/has ended/.test(ended.message) || ended.button !== 'Start again')
    fail(`the ended page reads "${ended.message}" / "${ended.button}"`);
  await refusing.screenshot({path: path.join(shots, 'ended.png')});
  await refusing.click('#ended button');
  await refusing.waitForFunction(() => {
    const canvas = document.getElementById('canvas');
    return canvas && canvas.width > 0 && document.getElementById('loading').hidden;
  }, {polling: 'raf', timeout: 60000});
  await context.close();
  say(`Exit shows "${ended.message}" and "${ended.button}" starts the program again`);

  if (problems.length)
    fail(`the browser reported:\n  ${problems.join('\n  ')}`);
  say('no error in the browser console');
  exitStatus = 0;
} catch (error) {
  console.error(`[test-web] FAILED: ${error.message}`);
  if (problems.length)
    console.error(`[test-web] the browser reported:\n  ${problems.join('\n  ')}`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, {recursive: true, force: true});
}
process.exit(exitStatus);

// Opens modeler-render's web pages in a headless browser (Debian's Chromium or
// Firefox ESR, driven by puppeteer-core; Firefox needs an X display for WebGL)
// from file://, refusing every request that would leave the page, and checks
// and records what they show. For each job of JOBS.json:
//   {"page": FILE, "hash": "#frame=K", "prefix": PREFIX, "drag": [DX, DY],
//    "screenshot": PNG, "plays": true, "noWebgl": true}   (all but page optional)
// the page must become ready with no console error and no request; then
//   "plays"      it must move on from its first frame by itself;
//   "screenshot" the window is saved as PNG;
//   "hash"       the page must stand paused at frame K;
//   "drag"       a left drag of DX, DY pixels from the middle orbits the camera
//                (the pictures are then taken there), Home returns it to the
//                file's camera exactly, a middle drag pans, a right drag and the
//                wheel dolly;
//   "prefix"     four 24-bit BMP pictures are written, read back from WebGL:
//                PREFIX-lit.bmp, -spot-off.bmp (spot light at intensity 0),
//                -no-lamp.bmp (and the "lamp" node hidden) and -rug.bmp (a mask:
//                the rug white, all else black);
//   "noWebgl"    in a browser without WebGL the page must say so in its text.
//   node render_html_page.js NODE_MODULES BROWSER WxH JOBS.json
'use strict';
const fs = require('fs');
const path = require('path');
const {pathToFileURL} = require('url');
const {launchBrowser, bmpOf, limitTime} = require('./test_browser.js');

const kSeconds = 240;  // the whole run

// In the page: its pictures, as base64 RGBA rows read back from WebGL.
function takePictures() {
  const page = window.modelerPage;
  const gl = page.renderer.getContext();
  const width = gl.drawingBufferWidth, height = gl.drawingBufferHeight;
  const pixels = () => {
    page.draw();
    const rgba = new Uint8Array(width * height * 4);
    gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
    let text = '';
    for (let i = 0; i < rgba.length; i += 0x8000)
      text += String.fromCharCode.apply(null, rgba.subarray(i, i + 0x8000));
    return btoa(text);
  };
  const spots = [];
  page.scene.traverse((o) => { if (o.isSpotLight) spots.push(o); });
  if (spots.length !== 1) throw new Error('the page has ' + spots.length + ' spot lights');
  const lamp = page.scene.getObjectByName('lamp');
  if (!lamp) throw new Error('the page has no lamp node');
  const pictures = {width, height, lit: pixels()};
  spots[0].intensity = 0;
  pictures['spot-off'] = pixels();
  lamp.visible = false;
  pictures['no-lamp'] = pixels();
  lamp.visible = true;
  const white = new THREE.MeshBasicMaterial({color: 0xffffff});
  const black = new THREE.MeshBasicMaterial({color: 0x000000});
  let rugMeshes = 0;
  page.scene.traverse((o) => {
    if (!o.isMesh) return;
    let rug = false;
    for (let p = o; p; p = p.parent) rug = rug || p.name === 'rug';
    rugMeshes += rug ? 1 : 0;
    o.material = rug ? white : black;
  });
  if (rugMeshes === 0) throw new Error('the page has no rug node');
  pictures.rug = pixels();
  return pictures;
}

// In the page: the lit picture alone, and where the camera and its target are.
function cameraState() {
  const page = window.modelerPage;
  const gl = page.renderer.getContext();
  page.draw();
  const rgba = new Uint8Array(gl.drawingBufferWidth * gl.drawingBufferHeight * 4);
  gl.readPixels(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight, gl.RGBA,
                gl.UNSIGNED_BYTE, rgba);
  let sum = 0;
  for (let i = 0; i < rgba.length; ++i) sum = (sum * 31 + rgba[i]) >>> 0;
  return {picture: sum, eye: page.camera.position.toArray(),
          target: page.controls.target.toArray()};
}

const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);

async function drag(tab, button, dx, dy) {
  const box = await (await tab.$('canvas')).boundingBox();
  const x = Math.round(box.x + box.width / 2), y = Math.round(box.y + box.height / 2);
  await tab.mouse.move(x, y);
  await tab.mouse.down({button});
  await tab.mouse.move(x + dx, y + dy, {steps: 8});
  await tab.mouse.up({button});
}

async function home(tab, start) {
  await tab.keyboard.press('Home');
  const back = await tab.evaluate(cameraState);
  if (back.picture !== start.picture || distance(back.eye, start.eye) > 1e-9)
    throw new Error('Home did not return to the file\'s camera');
}

// The middle button pans (the target moves, the distance stays), the right
// button and the wheel dolly (the distance changes, the target stays).
async function checkButtons(tab, start) {
  const startDistance = distance(start.eye, start.target);
  await drag(tab, 'middle', 0, 20);
  let now = await tab.evaluate(cameraState);
  if (distance(now.target, start.target) < 0.1 ||
      Math.abs(distance(now.eye, now.target) - startDistance) > 1e-3)
    throw new Error('a middle drag does not pan: ' + JSON.stringify(now));
  await home(tab, start);
  await drag(tab, 'right', 0, 20);
  now = await tab.evaluate(cameraState);
  if (distance(now.target, start.target) > 1e-6 || distance(now.eye, now.target) <= startDistance)
    throw new Error('a right drag down does not dolly away: ' + JSON.stringify(now));
  await home(tab, start);
  await tab.mouse.wheel({deltaY: -100});
  now = await tab.evaluate(cameraState);
  if (distance(now.target, start.target) > 1e-6 ||
      Math.abs(distance(now.eye, now.target) - startDistance) < 1e-3)
    throw new Error('the wheel does not dolly: ' + JSON.stringify(now));
  await home(tab, start);
}

function writePictures(prefix, pictures) {
  for (const name of ['lit', 'spot-off', 'no-lamp', 'rug'])
    fs.writeFileSync(prefix + '-' + name + '.bmp',
                     bmpOf(Buffer.from(pictures[name], 'base64'), pictures.width,
                           pictures.height));
}

// Opens the job's page in a new tab: every request but the page's own file (and
// the blob: and data: URLs the page makes itself) is refused and noted.
async function openPage(browser, job, width, height, problems) {
  const tab = await browser.newPage();
  await tab.setViewport({width, height, deviceScaleFactor: 1});
  const file = pathToFileURL(path.resolve(job.page)).href;
  tab.on('pageerror', (e) => problems.push('page error: ' + String(e)));
  tab.on('console', (m) => { if (m.type() === 'error') problems.push('console: ' + m.text()); });
  await tab.setRequestInterception(true);
  tab.on('request', (request) => {
    const url = request.url();
    if (url.split('#')[0] === file || url.startsWith('blob:') || url.startsWith('data:'))
      return request.continue();
    problems.push('the page asked for ' + url);
    return request.abort();
  });
  await tab.goto(file + (job.hash || ''), {timeout: 60000});
  return tab;
}

async function runJob(browser, job, width, height) {
  const problems = [];
  const tab = await openPage(browser, job, width, height, problems);
  await tab.waitForFunction(
      () => document.documentElement.dataset.ready === 'true' ||
            document.documentElement.dataset.error !== undefined, {timeout: 90000});
  const state = await tab.evaluate(() => ({
    ready: document.documentElement.dataset.ready, error: document.documentElement.dataset.error,
    message: document.getElementById('message').hidden ? '' :
        document.getElementById('message').textContent,
    frame: document.documentElement.dataset.frame,
    play: document.getElementById('play').textContent}));
  if (job.noWebgl) {
    if (state.ready === 'true' || !/WebGL/.test(state.message))
      throw new Error(job.page + ' without WebGL shows no message about it: ' +
                      JSON.stringify(state));
    console.log(`${job.page} without WebGL: "${state.message}"`);
    return tab.close();
  }
  if (state.error !== undefined) throw new Error(job.page + ': ' + state.error);
  if (problems.length) throw new Error(job.page + ': ' + problems.join('; '));
  if (job.plays) {
    const first = state.frame;
    await tab.waitForFunction((f) => document.documentElement.dataset.frame !== f,
                              {timeout: 60000}, first);
  }
  if (job.screenshot) await tab.screenshot({path: job.screenshot});
  if (job.hash) {
    const wanted = /frame=(-?\d+)/.exec(job.hash)[1];
    if (state.frame !== wanted || state.play !== 'Play')
      throw new Error(`${job.page}${job.hash} stands at frame ${state.frame}, ` +
                      `its button says ${state.play}`);
  }
  if (job.drag) {
    const start = await tab.evaluate(cameraState);
    await checkButtons(tab, start);
    await drag(tab, 'left', job.drag[0], job.drag[1]);
    const moved = await tab.evaluate(cameraState);
    if (Math.abs(distance(moved.eye, moved.target) - distance(start.eye, start.target)) > 1e-3 ||
        distance(moved.target, start.target) > 1e-6)
      throw new Error('a left drag does not orbit about the look-at point');
  }
  if (job.prefix) writePictures(job.prefix, await tab.evaluate(takePictures));
  if (problems.length) throw new Error(job.page + ': ' + problems.join('; '));
  console.log(`${job.page}${job.hash || ''}: ready` + (job.drag ? ', dragged' : ''));
  return tab.close();
}

async function main() {
  const [modules, executable, size, jobsFile] = process.argv.slice(2);
  const match = /^(\d+)x(\d+)$/.exec(size || '');
  if (!modules || !executable || !match || !jobsFile)
    throw new Error('usage: render_html_page.js NODE_MODULES BROWSER WxH JOBS.json');
  const width = Number(match[1]), height = Number(match[2]);
  const jobs = JSON.parse(fs.readFileSync(jobsFile, 'utf8'));
  for (const withWebgl of [true, false]) {
    const own = jobs.filter((job) => !job.noWebgl === withWebgl);
    if (own.length === 0) continue;
    const {browser, close} = await launchBrowser(modules, executable, {webgl: withWebgl});
    try {
      for (const job of own) await runJob(browser, job, width, height);
    } finally {
      await close();
    }
  }
}

limitTime('render_html_page.js', kSeconds, main);

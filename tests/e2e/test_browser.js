// What the browser tests share: Debian's Chromium or Firefox ESR started
// through puppeteer-core (Chromium headless with WebGL on its software
// rasteriser; Firefox, whose WebGL needs an X display, on the caller's), with
// nothing of their own reaching the network, and WebGL pixels turned into 24-bit
// BMP files.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

const isFirefox = (executable) => /firefox/.test(path.basename(executable));

// Chromium's sandbox refuses root, and without a setuid helper it needs user
// namespaces; where they are refused it runs without it, and says so.
async function launch(puppeteer, options) {
  if (isFirefox(options.executablePath)) return puppeteer.launch(options);
  const unsandboxed = {...options, args: [...options.args, '--no-sandbox']};
  if (process.getuid && process.getuid() === 0) return puppeteer.launch(unsandboxed);
  try {
    return await puppeteer.launch(options);
  } catch (e) {
    if (!/No usable sandbox/.test(String(e && e.message))) throw e;
    console.log('Chromium has no usable sandbox here (user namespaces are refused): ' +
                'running it with --no-sandbox');
    return puppeteer.launch(unsandboxed);
  }
}

// Starts the browser at executable, WebGL on or off, Chromium with extraArgs. close() also removes the
// profile folder made for it.
async function launchBrowser(modules, executable, {webgl = true, extraArgs = []} = {}) {
  const puppeteer = require(path.join(modules, 'puppeteer-core'));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'modeler-browser-'));
  const options = {executablePath: executable, headless: true, userDataDir: profile,
                   timeout: 60000, protocolTimeout: 60000};
  if (isFirefox(executable)) {
    options.browser = 'firefox';
    options.extraPrefsFirefox = {'webgl.disabled': !webgl, 'webgl.force-enabled': webgl,
                                 'network.captive-portal-service.enabled': false,
                                 'app.update.enabled': false};
  } else {
    options.args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
                    '--disable-background-networking', '--disable-component-update',
                    '--disable-default-apps', '--disable-sync', '--disable-extensions'];
    if (!webgl) options.args.push('--disable-webgl', '--disable-3d-apis');
    options.args.push(...extraArgs);
  }
  const browser = await launch(puppeteer, options);
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

// A 24-bit BMP of bottom-up RGBA rows.
function bmpOf(rgba, width, height) {
  const stride = (width * 3 + 3) & ~3;
  const bmp = Buffer.alloc(54 + stride * height);
  bmp.write('BM', 0, 'latin1');
  bmp.writeUInt32LE(bmp.length, 2);
  bmp.writeUInt32LE(54, 10);
  bmp.writeUInt32LE(40, 14);
  bmp.writeInt32LE(width, 18);
  bmp.writeInt32LE(height, 22);
  bmp.writeUInt16LE(1, 26);
  bmp.writeUInt16LE(24, 28);
  bmp.writeUInt32LE(stride * height, 34);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const from = (y * width + x) * 4, to = 54 + y * stride + x * 3;
      bmp[to] = rgba[from + 2];
      bmp[to + 1] = rgba[from + 1];
      bmp[to + 2] = rgba[from];
    }
  return bmp;
}

// Ends the process with status 2 when seconds pass first: a hung browser fails
// the test instead of holding it.
function limitTime(name, seconds, main) {
  const timer = setTimeout(() => {
    console.error(`${name}: no result within ${seconds} s`);
    process.exit(2);
  }, seconds * 1000);
  main().then(() => clearTimeout(timer), (e) => {
    console.error(`${name}: ` + (e && e.message ? e.message : e));
    process.exit(1);
  });
}

module.exports = {launchBrowser, isFirefox, bmpOf, limitTime};

// Opens .glb files with three.js's GLTFLoader in headless Chromium (Debian's,
// driven by puppeteer-core) through the file's own camera, and writes four
// 24-bit BMP pictures per file, read back from WebGL:
//   PREFIX-lit.bmp      the scene as loaded, with three's default renderer settings;
//   PREFIX-spot-off.bmp the same with the spot light at intensity 0;
//   PREFIX-no-lamp.bmp  spot light off and the "lamp" node hidden;
//   PREFIX-rug.bmp      a mask: the rug's visible pixels white, all else black.
// The page and three's modules are answered from disk by request interception,
// so no server runs and nothing leaves the machine.
//   node render_gltf_three.js NODE_MODULES CHROMIUM WxH GLB PREFIX [GLB PREFIX ...]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

const kOrigin = 'http://gltf.test';
const kSeconds = 150;  // the whole run; a hung browser fails instead of waiting

const page = `<!doctype html><html><body style="margin:0">
<script type="importmap">{"imports": {"three": "/three/build/three.module.js",
  "three/addons/": "/three/examples/jsm/"}}</script>
<script type="module">
import * as THREE from 'three';
import {GLTFLoader} from 'three/addons/loaders/GLTFLoader.js';

function pixels(renderer, scene, camera, width, height) {
  renderer.render(scene, camera);
  const gl = renderer.getContext();
  const rgba = new Uint8Array(width * height * 4);
  gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, rgba);  // bottom row first
  let text = '';
  for (let i = 0; i < rgba.length; i += 0x8000)
    text += String.fromCharCode.apply(null, rgba.subarray(i, i + 0x8000));
  return btoa(text);
}

function below(object, name) {
  for (let o = object; o; o = o.parent)
    if (o.name === name) return true;
  return false;
}

window.renderGlb = async (url, width, height) => {
  const renderer = new THREE.WebGLRenderer({preserveDrawingBuffer: true, antialias: false});
  renderer.setPixelRatio(1);
  renderer.setSize(width, height);
  document.body.appendChild(renderer.domElement);
  const gltf = await new GLTFLoader().loadAsync(url);
  const scene = gltf.scene;
  if (gltf.cameras.length === 0) throw new Error('the file has no camera');
  const camera = gltf.cameras[0];
  scene.updateMatrixWorld(true);
  const spots = [];
  scene.traverse((o) => { if (o.isSpotLight) spots.push(o); });
  if (spots.length !== 1) throw new Error('the file has ' + spots.length + ' spot lights');
  const lamp = scene.getObjectByName('lamp');
  if (!lamp) throw new Error('the file has no lamp node');
  const pictures = {lit: pixels(renderer, scene, camera, width, height)};
  const intensity = spots[0].intensity;
  spots[0].intensity = 0;
  pictures['spot-off'] = pixels(renderer, scene, camera, width, height);
  lamp.visible = false;
  pictures['no-lamp'] = pixels(renderer, scene, camera, width, height);
  lamp.visible = true;
  const white = new THREE.MeshBasicMaterial({color: 0xffffff});
  const black = new THREE.MeshBasicMaterial({color: 0x000000});
  let rugMeshes = 0;
  scene.traverse((o) => {
    if (!o.isMesh) return;
    const rug = below(o, 'rug');
    rugMeshes += rug ? 1 : 0;
    o.material = rug ? white : black;
  });
  if (rugMeshes === 0) throw new Error('the file has no rug node');
  pictures.rug = pixels(renderer, scene, camera, width, height);
  renderer.dispose();
  renderer.domElement.remove();
  return {pictures, intensity};
};
window.pageReady = true;
</script></body></html>`;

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

function contentType(file) {
  if (file.endsWith('.js')) return 'text/javascript';
  if (file.endsWith('.glb')) return 'model/gltf-binary';
  return 'application/octet-stream';
}

// Answers the page, three's files and the .glb files from disk; refuses all else.
function answer(request, modules, glbs) {
  const url = new URL(request.url());
  if (url.origin !== kOrigin) return request.abort();
  if (url.pathname === '/') return request.respond({contentType: 'text/html', body: page});
  if (url.pathname === '/favicon.ico') return request.respond({status: 204, body: ''});
  let file = null;
  if (url.pathname.startsWith('/three/'))
    file = path.join(modules, 'three', path.normalize(url.pathname.slice(7)));
  else if (url.pathname.startsWith('/glb/'))
    file = glbs[Number(url.pathname.slice(5))];
  if (!file || !fs.existsSync(file)) return request.respond({status: 404, body: 'not found'});
  return request.respond({contentType: contentType(file), body: fs.readFileSync(file)});
}

// Chromium's sandbox refuses root, and without a setuid helper it needs user
// namespaces; where they are refused it runs without it, and says so.
async function launch(puppeteer, options) {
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

async function main() {
  const [modules, chromium, size, ...jobs] = process.argv.slice(2);
  const match = /^(\d+)x(\d+)$/.exec(size || '');
  if (!modules || !chromium || !match || jobs.length === 0 || jobs.length % 2 !== 0)
    throw new Error('usage: render_gltf_three.js NODE_MODULES CHROMIUM WxH GLB PREFIX ...');
  const width = Number(match[1]), height = Number(match[2]);
  const puppeteer = require(path.join(modules, 'puppeteer-core'));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gltf-chromium-'));
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
                '--disable-background-networking', '--disable-component-update',
                '--disable-default-apps', '--disable-sync', '--disable-extensions'];
  const browser = await launch(puppeteer, {executablePath: chromium, headless: true, args,
                                           userDataDir: profile, timeout: 60000,
                                           protocolTimeout: 60000});
  try {
    const tab = await browser.newPage();
    const problems = [];
    tab.on('pageerror', (e) => problems.push(String(e)));
    tab.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
    const glbs = [];
    for (let i = 0; i < jobs.length; i += 2) glbs.push(path.resolve(jobs[i]));
    await tab.setRequestInterception(true);
    tab.on('request', (request) => answer(request, modules, glbs));
    await tab.goto(kOrigin + '/', {timeout: 60000});
    await tab.waitForFunction('window.pageReady === true', {timeout: 60000})
        .catch(() => { throw new Error('the page did not start: ' + problems.join('; ')); });
    for (let i = 0; i < glbs.length; ++i) {
      const result = await tab.evaluate((url, w, h) => window.renderGlb(url, w, h),
                                        kOrigin + '/glb/' + i, width, height);
      for (const [name, data] of Object.entries(result.pictures))
        fs.writeFileSync(jobs[2 * i + 1] + '-' + name + '.bmp',
                         bmpOf(Buffer.from(data, 'base64'), width, height));
      console.log(`${jobs[2 * i]}: spot light intensity ${result.intensity}`);
    }
    if (problems.length) console.log('page messages: ' + problems.join('; '));
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

const timer = setTimeout(() => {
  console.error(`render_gltf_three.js: no result within ${kSeconds} s`);
  process.exit(2);
}, kSeconds * 1000);
main().then(() => clearTimeout(timer), (e) => {
  console.error('render_gltf_three.js: ' + (e && e.message ? e.message : e));
  process.exit(1);
});

// Opens videos in a <video> element of headless Chromium (Debian's, driven by
// puppeteer-core) and prints the length the browser gives each once its
// metadata is in, before any of it is played: one line "FILE SECONDS" a video
// ("Infinity" when the file states none). The page and the videos are answered
// from disk by request interception, ranges included, so no server runs and
// nothing leaves the machine.
//   node video_length_chromium.js NODE_MODULES CHROMIUM VIDEO [VIDEO ...]
'use strict';
const fs = require('fs');
const path = require('path');
const {launchBrowser} = require('./test_browser');

const kOrigin = 'http://video.test';
const kSeconds = 120;  // the whole run; a hung browser fails instead of waiting

const page = `<!doctype html><html><body><script>
window.lengthOf = (url) => new Promise((resolve, reject) => {
  const video = document.createElement('video');
  video.preload = 'metadata';
  video.muted = true;
  video.onloadedmetadata = () => { resolve(String(video.duration)); video.remove(); };
  video.onerror = () => reject(new Error(url + ': ' + (video.error ? video.error.message : '?')));
  video.src = url;
  document.body.appendChild(video);
});
window.pageReady = true;
</script></body></html>`;

function contentType(file) {
  if (file.endsWith('.webm')) return 'video/webm';
  if (file.endsWith('.mp4')) return 'video/mp4';
  return 'application/octet-stream';
}

// The bytes of file that a Range header such as "bytes=100-" asks for, as a 206.
function partOf(file, range) {
  const bytes = fs.readFileSync(file);
  const match = /^bytes=(\d+)-(\d*)$/.exec(range || '');
  if (!match)
    return {status: 200, contentType: contentType(file), body: bytes,
            headers: {'Accept-Ranges': 'bytes'}};
  const first = Number(match[1]);
  const last = Math.min(match[2] === '' ? bytes.length - 1 : Number(match[2]), bytes.length - 1);
  if (first > last)
    return {status: 416, headers: {'Content-Range': `bytes */${bytes.length}`}, body: ''};
  return {status: 206, contentType: contentType(file), body: bytes.subarray(first, last + 1),
          headers: {'Accept-Ranges': 'bytes',
                    'Content-Range': `bytes ${first}-${last}/${bytes.length}`}};
}

// Answers the page and the videos from disk; refuses all else.
function answer(request, videos) {
  const url = new URL(request.url());
  if (url.origin !== kOrigin) return request.abort();
  if (url.pathname === '/') return request.respond({contentType: 'text/html', body: page});
  if (url.pathname === '/favicon.ico') return request.respond({status: 204, body: ''});
  const file = url.pathname.startsWith('/video/') ? videos[Number(url.pathname.slice(7))] : null;
  if (!file || !fs.existsSync(file)) return request.respond({status: 404, body: 'not found'});
  return request.respond(partOf(file, request.headers()['range']));
}

async function main() {
  const [modules, chromium, ...files] = process.argv.slice(2);
  if (!modules || !chromium || files.length === 0)
    throw new Error('usage: video_length_chromium.js NODE_MODULES CHROMIUM VIDEO ...');
  const {browser, close} = await launchBrowser(
      modules, chromium, {extraArgs: ['--autoplay-policy=no-user-gesture-required']});
  try {
    const tab = await browser.newPage();
    const videos = files.map((file) => path.resolve(file));
    await tab.setRequestInterception(true);
    tab.on('request', (request) => answer(request, videos));
    await tab.goto(kOrigin + '/', {timeout: 60000});
    await tab.waitForFunction('window.pageReady === true', {timeout: 60000});
    for (let i = 0; i < videos.length; ++i) {
      const seconds = await tab.evaluate((url) => window.lengthOf(url), kOrigin + '/video/' + i);
      console.log(`${files[i]} ${seconds}`);
    }
  } finally {
    await close();
  }
}

const timer = setTimeout(() => {
  console.error(`video_length_chromium.js: no result within ${kSeconds} s`);
  process.exit(2);
}, kSeconds * 1000);
main().then(() => clearTimeout(timer), (e) => {
  console.error('video_length_chromium.js: ' + (e && e.message ? e.message : e));
  process.exit(1);
});

// The web page's viewer, on three.js r111 (THREE, THREE.GLTFLoader and
// THREE.OrbitControls, inlined before it): the embedded .glb drawn through the
// file's camera, the mouse of the modeler's view, and the animation's frames.
(function () {
  'use strict';
  const root = document.documentElement;
  const message = document.getElementById('message');

  function showError(text) {
    message.textContent = text;
    message.hidden = false;
    root.dataset.error = text;
  }
  window.addEventListener('error', (event) => showError('The page failed: ' + event.message));

  const settings = JSON.parse(document.getElementById('page-settings').textContent);

  // The .glb's bytes, from the base64 text of its script element.
  function embeddedGlb() {
    const text = atob(document.getElementById('scene').textContent.trim());
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  // The .glb with every node's name unique: r111's GLTFLoader binds animation
  // tracks by name, and the lamp repeats its parts' names. The file itself stays
  // the one --gltf writes; only this copy is renamed.
  function withUniqueNodeNames(glb) {
    const words = new DataView(glb.buffer, glb.byteOffset, glb.byteLength);
    const jsonLength = words.getUint32(12, true);
    const json = JSON.parse(new TextDecoder().decode(glb.subarray(20, 20 + jsonLength)));
    const sanitized = (name) => THREE.PropertyBinding.sanitizeNodeName(name);
    const taken = new Set();
    const repeated = [];
    for (const node of json.nodes || []) {
      if (node.name === undefined) continue;
      if (taken.has(sanitized(node.name))) repeated.push(node);
      else taken.add(sanitized(node.name));
    }
    if (repeated.length === 0) return glb;
    for (const node of repeated) {
      let n = 2;
      while (taken.has(sanitized(node.name + ' ' + n))) ++n;
      node.name += ' ' + n;
      taken.add(sanitized(node.name));
    }
    let text = JSON.stringify(json);
    text += ' '.repeat((4 - new TextEncoder().encode(text).length % 4) % 4);
    const newJson = new TextEncoder().encode(text);
    const rest = glb.subarray(20 + jsonLength);
    const out = new Uint8Array(20 + newJson.length + rest.length);
    const header = new DataView(out.buffer);
    out.set(glb.subarray(0, 20));
    header.setUint32(8, out.length, true);
    header.setUint32(12, newJson.length, true);
    out.set(newJson, 20);
    out.set(rest, 20 + newJson.length);
    return out;
  }

  let renderer;
  try {
    renderer = new THREE.WebGLRenderer({antialias: settings.antialias});
  } catch (e) {
    showError('This browser cannot show the scene: it has no WebGL (' + e.message + ').');
    return;
  }
  // The file's lights fade with the square of the distance; the modeler's colours
  // are those of a display of gamma 2.2.
  renderer.physicallyCorrectLights = true;
  if ('outputEncoding' in renderer) {
    renderer.outputEncoding = THREE.sRGBEncoding;
  } else {
    renderer.gammaOutput = true;
    renderer.gammaFactor = 2.2;
  }
  renderer.setPixelRatio(window.devicePixelRatio || 1);
  const canvas = renderer.domElement;
  canvas.tabIndex = 0;
  document.getElementById('view').appendChild(canvas);

  // For scripts: the scene, the view's camera and controls, the frame shown, and
  // draw() to show a change at once.
  const page = {scene: null, camera: null, controls: null, renderer, frame: settings.firstFrame,
                draw};
  window.modelerPage = page;

  let fileCamera = null;      // the glTF camera, moved by the animation
  let onFileCamera = true;    // the view follows the file's camera until the mouse moves it
  let controls = null;
  let frameSetters = [];      // each track's key values applied to its node
  let frameCount = 1;
  let playing = false;
  let playStart = 0;          // performance.now() at the frame playFrom
  let playFrom = 0;

  function lookAtOf(frame) {
    let point = settings.lookAt[0];
    for (const entry of settings.lookAt)
      if (entry[0] <= frame) point = entry;
    return new THREE.Vector3(point[1], point[2], point[3]);
  }

  // The largest box of the picture's shape that the window holds, centred.
  function layout() {
    const aspect = settings.width / settings.height;
    let width = window.innerWidth, height = window.innerHeight;
    if (width / height > aspect) width = Math.max(1, Math.round(height * aspect));
    else height = Math.max(1, Math.round(width / aspect));
    renderer.setSize(width, height);
    if (controls) {
      // The modeler's gains, per pixel of the picture at its own size.
      controls.rotateSpeed = settings.height / (180 * Math.PI);
    }
    draw();
  }

  function draw() {
    if (!page.scene) return;
    if (onFileCamera) {
      page.scene.updateMatrixWorld(true);
      fileCamera.matrixWorld.decompose(page.camera.position, page.camera.quaternion,
                                       new THREE.Vector3());
      controls.target.copy(lookAtOf(page.frame));
    }
    page.camera.updateMatrixWorld(true);
    renderer.render(page.scene, page.camera);
    if (root.dataset.ready !== 'true') root.dataset.ready = 'true';
  }

  function returnToFileCamera() {
    onFileCamera = true;
    draw();
  }

  // The scene as at frame (a frame number of the page), each node at its key.
  function showFrame(frame) {
    const k = Math.min(Math.max(frame - settings.firstFrame, 0), frameCount - 1);
    page.frame = settings.firstFrame + k;
    for (const set of frameSetters) set(k);
    root.dataset.frame = String(page.frame);
    const slider = document.getElementById('frame');
    slider.value = String(page.frame);
    document.getElementById('frame-number').textContent = 'frame ' + page.frame;
    draw();
  }

  function setPlaying(play) {
    playing = play;
    document.getElementById('play').textContent = play ? 'Pause' : 'Play';
    if (play) {
      playFrom = page.frame - settings.firstFrame;
      playStart = performance.now();
      requestAnimationFrame(tick);
    } else {
      history.replaceState(null, '', '#frame=' + page.frame);
    }
  }

  // Frames at the run's --fps, looping, while the page plays.
  function tick(now) {
    if (!playing) return;
    const k = (playFrom + Math.floor((now - playStart) * settings.fps / 1000)) % frameCount;
    if (settings.firstFrame + k !== page.frame) showFrame(settings.firstFrame + k);
    requestAnimationFrame(tick);
  }

  // The frame of the address's #frame=K, or null.
  function addressedFrame() {
    const found = /(?:^#|&)frame=(-?\d+)/.exec(window.location.hash);
    return found ? Number(found[1]) : null;
  }

  // Setters that put each animated node at the key of frame k: the keys are the
  // frames themselves (frame k at k/40 s), so no interpolation is needed.
  function framesOf(clip, scene) {
    const setters = [];
    let keys = 1;
    for (const track of clip.tracks) {
      const size = track.getValueSize();
      keys = Math.max(keys, track.times.length);
      const binding = THREE.PropertyBinding.create(scene, track.name);
      const last = track.times.length - 1;
      setters.push((k) => binding.setValue(track.values, Math.min(k, last) * size));
    }
    return {setters, keys};
  }

  function startPlayer(clip) {
    const found = framesOf(clip, page.scene);
    frameSetters = found.setters;
    frameCount = found.keys;
    const slider = document.getElementById('frame');
    slider.min = String(settings.firstFrame);
    slider.max = String(settings.firstFrame + frameCount - 1);
    slider.title = 'frames ' + slider.min + ' to ' + slider.max + ' (\u2190 \u2192)';
    document.getElementById('player').hidden = false;
    slider.addEventListener('input', () => {
      if (playing) setPlaying(false);
      showFrame(Number(slider.value));
      history.replaceState(null, '', '#frame=' + page.frame);
    });
    document.getElementById('play').addEventListener('click', () => setPlaying(!playing));
    window.addEventListener('hashchange', () => {
      const frame = addressedFrame();
      if (frame === null) return;
      if (playing) setPlaying(false);
      showFrame(frame);
    });
    const frame = addressedFrame();
    showFrame(frame === null ? settings.firstFrame : frame);
    if (frame === null) setPlaying(true);
  }

  // r111's OrbitControls dolly with the middle button and pan with the right;
  // the modeler pans with the middle and dollies with the right.
  function swapMiddleAndRight(event) {
    if (event.button !== 1 && event.button !== 2) return;
    if (event.isTrusted === false && event.swapped) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    const swapped = new MouseEvent('mousedown', {
      bubbles: true, cancelable: true, clientX: event.clientX, clientY: event.clientY,
      screenX: event.screenX, screenY: event.screenY, button: 3 - event.button,
      buttons: event.buttons, ctrlKey: event.ctrlKey, shiftKey: event.shiftKey,
      altKey: event.altKey, metaKey: event.metaKey});
    swapped.swapped = true;
    canvas.dispatchEvent(swapped);
  }

  function startControls() {
    controls = new THREE.OrbitControls(page.camera, canvas);
    page.controls = controls;
    controls.enableKeys = false;
    controls.addEventListener('start', () => {
      onFileCamera = false;
      // Pan as the modeler does: 0.03 scene units per pixel of the picture.
      const distance = page.camera.position.distanceTo(controls.target);
      const across = 2 * distance * Math.tan(page.camera.fov * Math.PI / 360);
      controls.panSpeed = across > 0 ? 0.03 * settings.height / across : 1;
    });
    controls.addEventListener('change', draw);
    canvas.addEventListener('mousedown', swapMiddleAndRight, true);
    document.getElementById('home').addEventListener('click', returnToFileCamera);
    window.addEventListener('keydown', (event) => {
      // A focused button or slider takes Space and the arrows itself.
      const ownKeys = /^(BUTTON|INPUT|SUMMARY)$/.test(event.target.tagName || '');
      if (event.key === 'Home') {
        returnToFileCamera();
      } else if (ownKeys) {
        return;
      } else if (event.key === ' ' && frameCount > 1) {
        setPlaying(!playing);
      } else if ((event.key === 'ArrowLeft' || event.key === 'ArrowRight') && frameCount > 1) {
        if (playing) setPlaying(false);
        showFrame(page.frame + (event.key === 'ArrowLeft' ? -1 : 1));
        history.replaceState(null, '', '#frame=' + page.frame);
      } else {
        return;
      }
      event.preventDefault();
    });
  }

  function loaded(gltf) {
    if (gltf.cameras.length === 0) {
      showError('The scene has no camera.');
      return;
    }
    page.scene = gltf.scene;
    fileCamera = gltf.cameras[0];
    page.camera = new THREE.PerspectiveCamera(fileCamera.fov, settings.width / settings.height,
                                              fileCamera.near, fileCamera.far);
    startControls();
    window.addEventListener('resize', layout);
    layout();
    if (gltf.animations.length > 0) startPlayer(gltf.animations[0]);
    else draw();
  }

  try {
    new THREE.GLTFLoader().parse(withUniqueNodeNames(embeddedGlb()).buffer, '', loaded,
                                 (e) => showError('The scene could not be read: ' + e.message));
  } catch (e) {
    showError('The scene could not be read: ' + e.message);
  }
})();

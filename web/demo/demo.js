// The scanning page: the camera's frames go to a worker that reads them, one at a time; a
// frame that comes while the worker is busy is dropped, so the reading never lags behind the
// camera and the page never stutters. Photos chosen or dropped are all read, in turn.
const $ = (id) => document.getElementById(id);
const video = $('video');
const overlay = $('overlay');
const status = $('status');
const results = $('results');
const worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });

const OUTLINE_MS = 1000;  // an outline stays this long after the last frame that showed it
const FADE_MS = 400;

let stream = null;
let busy = false;  // a camera frame is with the worker
let frames = 0, dropped = 0;
const times = [];  // the worker's time per camera frame, ms
const readTimes = [];  // the part of it the read took, the pixels taken from a canvas aside
let outlines = [];  // {points, seen}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[sorted.length >> 1] : 0;
}

function showStatus(text) {
  status.textContent = text;
}

function showStats(firstFrameMs) {
  status.dataset.frames = String(frames);
  status.dataset.median = median(times).toFixed(2);
  status.dataset.readMedian = median(readTimes).toFixed(2);
  if (firstFrameMs !== undefined) status.dataset.first = firstFrameMs.toFixed(2);
  const formats = status.dataset.everyFormat === 'true' ? '' : ' (common formats while the others load)';
  showStatus(`${frames} frames read${formats}, ${dropped} dropped, median ${status.dataset.median} ms`);
}

async function listCameras() {
  const select = $('camera');
  const chosen = select.value;
  const cameras = (await navigator.mediaDevices.enumerateDevices()).filter((d) => d.kind === 'videoinput');
  select.replaceChildren(...cameras.map((camera, i) => new Option(camera.label || `Camera ${i + 1}`, camera.deviceId)));
  if (cameras.some((c) => c.deviceId === chosen)) select.value = chosen;
}

async function start() {
  stop();
  const deviceId = $('camera').value;
  try {
    stream = await navigator.mediaDevices.getUserMedia({
      video: deviceId ? { deviceId: { exact: deviceId } } : { facingMode: 'environment' },
      audio: false,
    });
  } catch (error) {
    showStatus(`No camera: ${error.message}`);
    return;
  }
  video.srcObject = stream;
  await video.play();
  $('preview').style.aspectRatio = `${video.videoWidth} / ${video.videoHeight}`;
  overlay.width = video.videoWidth;
  overlay.height = video.videoHeight;
  $('hint').hidden = true;
  $('start').disabled = true;
  $('stop').disabled = false;
  results.replaceChildren();
  await listCameras();  // labels are known once the page may use a camera
  nextFrame();
}

function stop() {
  stream?.getTracks().forEach((track) => track.stop());
  stream = null;
  video.srcObject = null;
  $('start').disabled = false;
  $('stop').disabled = true;
}

function nextFrame() {
  if (!stream) return;
  if (video.requestVideoFrameCallback) video.requestVideoFrameCallback(onFrame);
  else requestAnimationFrame(onFrame);
}

async function onFrame() {
  if (!stream) return;
  if (busy || video.readyState < 2) {
    ++dropped;
  } else {
    busy = true;
    try {
      const bitmap = await createImageBitmap(video);
      worker.postMessage({ kind: 'camera', bitmap }, [bitmap]);
    } catch {
      busy = false;
    }
  }
  nextFrame();
}

function readFiles(files) {
  for (const file of files)
    if (file.type.startsWith('image/') || file.type === '') worker.postMessage({ kind: 'file', file, name: file.name });
}

function isWebLink(text) {
  try {
    const url = new URL(text);
    return url.protocol === 'http:' || url.protocol === 'https:';
  } catch {
    return false;
  }
}

// A text the camera sees again is marked where it is; photos' texts are always added.
function list(barcode, fromCamera) {
  if (fromCamera) {
    const known = [...results.children].find((li) => li.dataset.text === barcode.text);
    if (known) {
      results.querySelectorAll('.seen').forEach((li) => li.classList.remove('seen'));
      known.classList.add('seen');
      return;
    }
  }
  const li = $('reading').content.firstElementChild.cloneNode(true);
  li.dataset.text = barcode.text;
  li.querySelector('.text').textContent = barcode.text;
  li.querySelector('.details').textContent = `${barcode.format} · ${new Date().toLocaleTimeString()}`;
  li.querySelector('.copy').addEventListener('click', () => navigator.clipboard.writeText(barcode.text));
  if (isWebLink(barcode.text)) {
    const open = li.querySelector('.open');
    open.hidden = false;
    // The whole address is shown before the browser goes there; other schemes never open.
    open.addEventListener('click', () => {
      if (confirm(`Open this address?\n\n${barcode.text}`)) window.open(barcode.text, '_blank', 'noopener,noreferrer');
    });
  }
  results.prepend(li);
}

function drawOutlines(now) {
  const context = overlay.getContext('2d');
  context.clearRect(0, 0, overlay.width, overlay.height);
  outlines = outlines.filter((o) => now - o.seen < OUTLINE_MS + FADE_MS);
  context.lineWidth = Math.max(3, overlay.width / 160);
  context.lineJoin = 'round';
  for (const { points, seen } of outlines) {
    context.globalAlpha = Math.min(1, (OUTLINE_MS + FADE_MS - (now - seen)) / FADE_MS);
    context.strokeStyle = '#2e4';
    context.beginPath();
    points.forEach(({ x, y }, i) => (i ? context.lineTo(x, y) : context.moveTo(x, y)));
    if (points.length > 2) context.closePath();
    context.stroke();
  }
  requestAnimationFrame(drawOutlines);
}

worker.onmessage = ({ data }) => {
  if (data.kind === 'ready') {
    status.dataset.ready = data.ms.toFixed(2);
    showStatus('Ready');
    return;
  }
  if (data.kind === 'error') {
    if (data.source === 'camera') busy = false;
    showStatus(data.message);
    return;
  }
  if (data.source === 'camera') {
    busy = false;
    ++frames;
    times.push(data.ms);
    readTimes.push(data.readMs);
    status.dataset.everyFormat = String(data.everyFormat);
    const now = performance.now();
    for (const barcode of data.barcodes) outlines.push({ points: barcode.position, seen: now });
    showStats(data.firstFrameMs);
  } else {
    showStatus(`${data.name}: ${data.barcodes.length || 'no'} symbol${data.barcodes.length === 1 ? '' : 's'} read`);
  }
  for (const barcode of data.barcodes) list(barcode, data.source === 'camera');
};

$('start').addEventListener('click', start);
$('stop').addEventListener('click', stop);
$('camera').addEventListener('change', () => stream && start());
$('file').addEventListener('change', (event) => readFiles(event.target.files));
const preview = $('preview');
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  preview.classList.add('dragging');
});
document.addEventListener('dragleave', () => preview.classList.remove('dragging'));
document.addEventListener('drop', (event) => {
  event.preventDefault();
  preview.classList.remove('dragging');
  readFiles(event.dataTransfer.files);
});

requestAnimationFrame(drawOutlines);
if (navigator.mediaDevices?.enumerateDevices) listCameras();
else showStatus('This browser gives the page no camera (it needs https or localhost).');
if (new URLSearchParams(location.search).has('autostart')) start();

"""Camera distortions the sweep scripts share, on greyscale PIL images, and ZBar's readings
of their output, the peer the scripts score beside Quillon."""
import io

import numpy as np
from PIL import Image


def margin(image, pad, fill=255):
    canvas = Image.new('L', (image.width + 2 * pad, image.height + 2 * pad), fill)
    canvas.paste(image, (pad, pad))
    return canvas


def homography(source, target):
    """The eight coefficients of the plane projection taking the four source points to the
    four target points, as PIL's PERSPECTIVE transform takes them."""
    a, b = [], []
    for (x, y), (u, v) in zip(source, target):
        a.append([x, y, 1, 0, 0, 0, -u * x, -u * y])
        a.append([0, 0, 0, x, y, 1, -v * x, -v * y])
        b += [u, v]
    return np.linalg.solve(np.array(a), np.array(b))


def perspective(image, rng, strength, fill=255):
    """Seen at a slant: the image on a canvas a quarter larger each way, its corners moved in
    by up to `strength` of the canvas at random."""
    w, h = image.size
    pad = int(max(w, h) * 0.25)
    canvas = margin(image, pad, fill)
    W, H = canvas.size
    d = strength * min(W, H)
    corners = [(rng.uniform(0, d), rng.uniform(0, d)), (W - rng.uniform(0, d), rng.uniform(0, d)),
               (W - rng.uniform(0, d), H - rng.uniform(0, d)), (rng.uniform(0, d), H - rng.uniform(0, d))]
    source = [(0, 0), (W, 0), (W, H), (0, H)]
    coefficients = homography(corners, source)  # output pixels to input pixels
    return canvas.transform((W, H), Image.PERSPECTIVE, tuple(coefficients), Image.BILINEAR, fillcolor=fill)


def jpeg(image, quality):
    buffer = io.BytesIO()
    image.save(buffer, 'JPEG', quality=quality)
    return Image.open(io.BytesIO(buffer.getvalue())).convert('L')


def noise(image, rng, sigma):
    array = np.asarray(image, dtype=np.float32)
    array = array + np.random.default_rng(rng.randrange(1 << 30)).normal(0, sigma, array.shape)
    return Image.fromarray(np.clip(array, 0, 255).astype(np.uint8))


def zbar_texts(path):
    """The texts ZBar reads in an image file, every symbology it knows enabled (needs
    Debian's python3-zbar)."""
    import zbar
    image = Image.open(path).convert('L')
    scanner = zbar.ImageScanner()
    scanner.parse_config('enable')
    z = zbar.Image(image.width, image.height, 'Y800', image.tobytes())
    scanner.scan(z)
    return [symbol.data for symbol in z]

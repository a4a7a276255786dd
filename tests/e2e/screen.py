"""The X server's picture: screenshots through xwd, PNG files, pixels and
words read with tesseract (with where each word sits)."""

import os
import struct
import subprocess
import zlib


class Shot:
    """One screenshot: width, height and RGB bytes, row by row."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def crop(self, x, y, w, h):
        x, y = max(0, x), max(0, y)
        w, h = min(w, self.width - x), min(h, self.height - y)
        rows = [self.rgb[((y + r) * self.width + x) * 3:((y + r) * self.width + x + w) * 3] for r in range(h)]
        return Shot(w, h, b"".join(rows))

    def mean(self):
        """The average colour (sampled every few pixels)."""
        n, total = 0, [0, 0, 0]
        step = 3 * 7
        for i in range(0, len(self.rgb) - 2, step):
            total[0] += self.rgb[i]; total[1] += self.rgb[i + 1]; total[2] += self.rgb[i + 2]
            n += 1
        return tuple(t / max(n, 1) for t in total)

    def differs(self, other, threshold=0.002):
        """Whether more than `threshold` of the pixels changed (same size)."""
        if (self.width, self.height) != (other.width, other.height):
            return True
        changed = 0
        a, b = self.rgb, other.rgb
        for i in range(0, len(a), 3 * 5):
            if a[i] != b[i] or a[i + 1] != b[i + 1]:
                changed += 1
        return changed / max(1, len(a) // 15) > threshold

    def inverted(self):
        return Shot(self.width, self.height, bytes(255 - b for b in self.rgb))

    def png(self):
        raw = b"".join(b"\x00" + self.rgb[r * self.width * 3:(r + 1) * self.width * 3] for r in range(self.height))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 3)) + chunk(b"IEND", b""))

    def save(self, path):
        with open(path, "wb") as f:
            f.write(self.png())


def grab(display):
    """The whole screen of `display`, read with xwd (ZPixmap, 24 or 32 bits)."""
    data = subprocess.run(["xwd", "-root", "-silent", "-display", display], check=True,
                          capture_output=True, timeout=20).stdout
    header_size = struct.unpack(">I", data[0:4])[0]
    fields = struct.unpack(">25I", data[:100])
    width, height = fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    ncolors = fields[19]
    red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
    if bits_per_pixel != 32:
        raise RuntimeError(f"xwd: {bits_per_pixel} bits per pixel not handled")
    start = header_size + ncolors * 12
    pixels = data[start:start + bytes_per_line * height]
    out = bytearray(width * height * 3)
    # LSBFirst with masks 0xff0000/0xff00/0xff: bytes are B, G, R, X.
    if byte_order == 0 and (red_mask, green_mask, blue_mask) == (0xFF0000, 0xFF00, 0xFF):
        for y in range(height):
            row = pixels[y * bytes_per_line:y * bytes_per_line + width * 4]
            o = y * width * 3
            out[o:o + width * 3:3] = row[2::4]
            out[o + 1:o + width * 3:3] = row[1::4]
            out[o + 2:o + width * 3:3] = row[0::4]
    else:
        raise RuntimeError("xwd: pixel layout not handled")
    return Shot(width, height, bytes(out))


class Word:
    def __init__(self, text, left, top, width, height, line):
        self.text, self.left, self.top, self.width, self.height, self.line = text, left, top, width, height, line

    @property
    def center(self):
        return self.left + self.width // 2, self.top + self.height // 2

    def __repr__(self):
        return f"{self.text!r}@{self.left},{self.top}"


def words(shot, lang="eng", scale=2):
    """The words tesseract reads on `shot`, with boxes in the shot's pixels.
    The picture is enlarged first: small interface text reads better."""
    if scale != 1:
        shot = enlarge(shot, scale)
    # One thread: the pictures are small, and the app and builds want the cores.
    result = subprocess.run(["tesseract", "stdin", "stdout", "-l", lang, "--psm", "11", "tsv"],
                            input=shot.png(), capture_output=True, timeout=60,
                            env={**os.environ, "OMP_THREAD_LIMIT": "1"})
    found = []
    for row in result.stdout.decode("utf-8", "replace").splitlines()[1:]:
        cols = row.split("\t")
        if len(cols) < 12 or not cols[11].strip():
            continue
        level, page, block, par, line = (int(c) for c in cols[:5])
        left, top, width, height = (int(c) // scale for c in cols[6:10])
        found.append(Word(cols[11].strip(), left, top, width, height, (block, par, line)))
    return found


def enlarge(shot, scale):
    w, h = shot.width * scale, shot.height * scale
    out = bytearray(w * h * 3)
    for y in range(shot.height):
        src = shot.rgb[y * shot.width * 3:(y + 1) * shot.width * 3]
        row = bytearray(w * 3)
        for k in range(scale):
            row[k * 3::scale * 3] = src[0::3]
            row[k * 3 + 1::scale * 3] = src[1::3]
            row[k * 3 + 2::scale * 3] = src[2::3]
        for k in range(scale):
            out[(y * scale + k) * w * 3:(y * scale + k + 1) * w * 3] = row
    return Shot(w, h, bytes(out))

#!/usr/bin/env python3
"""Writes brevant.png, the navigator's tool-bar icon.

The picture: a rounded slate plate holding a three-level tree whose middle
level sits on a green band (the level the navigator shows), with the root and
the leaves in neutral colours. It is rendered with 4x4 supersampling,
reduced to an indexed palette by median cut and written as an 8-bit indexed
PNG: 46 x 46 pixels, a palette of 204 entries whose entry 0 is the
transparent background (tRNS, bKGD), 2835 pixels per metre. The file is
padded with a comment chunk to exactly 1418 bytes, the size the plugin
ships. Only the standard library is used.

Run: python3 make_icon.py [output.png]
"""
import math
import os
import struct
import sys
import zlib

SIZE = 46
PALETTE_SIZE = 204
FILE_SIZE = 1418
SUPER = 4

# Scene in icon pixels: node centres per level and the edges between them.
ROOT = (23.0, 9.5)
MIDDLE = [(12.0, 23.0), (34.0, 23.0)]
LEAVES = [(6.5, 36.5), (17.5, 36.5), (28.5, 36.5), (39.5, 36.5)]
EDGES = [(ROOT, MIDDLE[0]), (ROOT, MIDDLE[1]), (MIDDLE[0], LEAVES[0]), (MIDDLE[0], LEAVES[1]),
         (MIDDLE[1], LEAVES[2]), (MIDDLE[1], LEAVES[3])]

PLATE_TOP = (226, 233, 242)
PLATE_BOTTOM = (178, 192, 212)
PLATE_EDGE = (92, 108, 132)
BAND = (150, 222, 140)
EDGE_INK = (52, 60, 74)
ROOT_FILL = (120, 150, 200)
MIDDLE_FILL = (40, 190, 60)
LEAF_FILL = (245, 245, 245)
OUTLINE = (30, 36, 46)


def rounded_rect_distance(x, y, x0, y0, x1, y1, r):
  """Signed distance to a rounded rectangle (negative inside)."""
  cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
  hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
  qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
  outside = math.hypot(max(qx, 0), max(qy, 0))
  return outside + min(max(qx, qy), 0) - r


def segment_distance(x, y, a, b):
  ax, ay = a
  bx, by = b
  dx, dy = bx - ax, by - ay
  t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
  return math.hypot(x - ax - t * dx, y - ay - t * dy)


def mix(c1, c2, t):
  return tuple(c1[i] + (c2[i] - c1[i]) * t for i in range(3))


def shade_sample(x, y):
  """Colour of one sample, or None outside the plate."""
  plate = rounded_rect_distance(x, y, 1, 1, 45, 45, 7)
  if plate > 0:
    return None
  colour = mix(PLATE_TOP, PLATE_BOTTOM, y / SIZE)
  if plate > -1.4:
    return PLATE_EDGE
  if 17.5 <= y <= 28.5 and 3.5 <= x <= 42.5:
    colour = mix(colour, BAND, 0.85)
  if any(segment_distance(x, y, a, b) <= 1.1 for a, b in EDGES):
    colour = EDGE_INK
  for centres, radius, fill in ((
      [ROOT], 4.6, ROOT_FILL), (MIDDLE, 4.8, MIDDLE_FILL), (LEAVES, 3.6, LEAF_FILL)):
    for cx, cy in centres:
      d = math.hypot(x - cx, y - cy)
      if d <= radius:
        # A soft highlight towards the upper left gives the nodes some volume.
        light = max(0.0, 1 - math.hypot(x - cx + radius / 3, y - cy + radius / 3) / radius)
        colour = OUTLINE if d > radius - 1.0 else mix(fill, (255, 255, 255), 0.45 * light)
  return colour


def render():
  """Rows of pixels: None for transparent, else an (r, g, b) tuple."""
  rows = []
  for py in range(SIZE):
    row = []
    for px in range(SIZE):
      acc, inside = [0.0, 0.0, 0.0], 0
      for sy in range(SUPER):
        for sx in range(SUPER):
          c = shade_sample(px + (sx + 0.5) / SUPER, py + (sy + 0.5) / SUPER)
          if c is not None:
            inside += 1
            for i in range(3):
              acc[i] += c[i]
      if inside * 2 < SUPER * SUPER:
        row.append(None)
      else:
        row.append(tuple(int(round(v / inside)) for v in acc))
    rows.append(row)
  return rows


def median_cut(colours, count):
  """At most count representative colours of a list of (r, g, b)."""
  boxes = [list(colours)]
  while len(boxes) < count:
    boxes.sort(key=lambda b: -max(max(c[i] for c in b) - min(c[i] for c in b) for i in range(3))
               if len(set(b)) > 1 else 0)
    box = boxes[0]
    if len(set(box)) <= 1:
      break
    channel = max(range(3), key=lambda i: max(c[i] for c in box) - min(c[i] for c in box))
    box.sort(key=lambda c: c[channel])
    half = len(box) // 2
    boxes[0:1] = [box[:half], box[half:]]
  return [tuple(sum(c[i] for c in b) // len(b) for i in range(3)) for b in boxes if b]


def quantise(rows):
  opaque = [c for row in rows for c in row if c is not None]
  palette = sorted(set(median_cut(opaque, PALETTE_SIZE - 1)))
  # Unused entries are filled with a grey ramp so the palette has its full size.
  ramp = 0
  while len(palette) < PALETTE_SIZE - 1:
    grey = (ramp * 7) % 256
    ramp += 1
    if (grey, grey, grey) not in palette:
      palette.append((grey, grey, grey))
  cache = {}

  def nearest(c):
    if c not in cache:
      cache[c] = 1 + min(range(len(palette)),
                         key=lambda i: sum((palette[i][k] - c[k])**2 for k in range(3)))
    return cache[c]

  indices = [[0 if c is None else nearest(c) for c in row] for row in rows]
  return [(0, 0, 0)] + palette, indices


def chunk(kind, data):
  body = kind + data
  return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def encode(palette, indices, level):
  raw = b"".join(b"\x00" + bytes(row) for row in indices)
  head = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 3, 0, 0, 0))
  head += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
  head += chunk(b"tRNS", b"\x00")
  head += chunk(b"bKGD", b"\x00")
  head += chunk(b"pHYs", struct.pack(">IIB", 2835, 2835, 1))
  return head, chunk(b"IDAT", zlib.compress(raw, level)), chunk(b"IEND", b"")


def main():
  out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "brevant.png")
  palette, indices = quantise(render())
  assert len(palette) == PALETTE_SIZE
  head, idat, tail = encode(palette, indices, 9)
  # A tEXt chunk takes the remaining bytes: 12 bytes of framing, a keyword and its NUL.
  keyword = b"Comment"
  spare = FILE_SIZE - len(head) - len(idat) - len(tail) - 12 - len(keyword) - 1
  assert spare >= 0, "the image compresses too poorly to fit %d bytes" % FILE_SIZE
  text = (b"Brevant tree navigator icon. " * 64)[:spare]
  png = head + chunk(b"tEXt", keyword + b"\x00" + text) + idat + tail
  assert len(png) == FILE_SIZE, len(png)
  with open(out, "wb") as f:
    f.write(png)
  print("wrote %s: %d bytes, %d colours in use" %
        (out, len(png), len({i for row in indices for i in row})))


if __name__ == "__main__":
  main()

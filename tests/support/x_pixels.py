#!/usr/bin/env python3
"""Pixels of the X screen against a PNG file, for tests of programs whose
window cannot capture itself (the Windows program under Wine).

  x_pixels.py grab X Y W H OUT.png   what the X server shows there, as PNG
  x_pixels.py same A.png B.png       exit 0 when the two have equal pixels
"""
import ctypes
import ctypes.util
import struct
import sys
import zlib


def grab(x, y, w, h):
    xlib = ctypes.cdll.LoadLibrary(ctypes.util.find_library('X11'))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XGetImage.restype = ctypes.c_void_p
    xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                               ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    xlib.XGetPixel.restype = ctypes.c_ulong
    xlib.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    display = xlib.XOpenDisplay(None)
    if not display:
        raise SystemExit('x_pixels: no X display')
    image = xlib.XGetImage(display, xlib.XDefaultRootWindow(display), x, y, w, h, 0xFFFFFFFF, 2)
    if not image:
        raise SystemExit('x_pixels: the rectangle is not on the screen')
    rgb = bytearray(w * h * 3)
    for row in range(h):
        for col in range(w):
            p = xlib.XGetPixel(image, col, row)
            i = (row * w + col) * 3
            rgb[i:i + 3] = bytes(((p >> 16) & 255, (p >> 8) & 255, p & 255))
    return bytes(rgb)


def write_png(path, w, h, rgb):
    raw = b''.join(b'\0' + rgb[r * w * 3:(r + 1) * w * 3] for r in range(h))

    def chunk(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data))

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def read_png(path):
    """(width, height, RGB bytes) of an 8-bit RGB or RGBA PNG without interlacing."""
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise SystemExit('x_pixels: %s is no PNG' % path)
    pos, idat = 8, b''
    while pos < len(data):
        length, tag = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if tag == b'IHDR':
            w, h, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
        elif tag == b'IDAT':
            idat += body
        pos += 12 + length
    if depth != 8 or colour not in (2, 6) or interlace:
        raise SystemExit('x_pixels: %s is not 8-bit RGB' % path)
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = w * bpp
    out, prev = bytearray(), bytearray(stride)
    for r in range(h):
        kind = raw[r * (stride + 1)]
        line = bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        for i in range(0, stride, bpp):
            out += line[i:i + 3]
    return w, h, bytes(out)


def main(argv):
    if len(argv) == 7 and argv[1] == 'grab':
        x, y, w, h = map(int, argv[2:6])
        write_png(argv[6], w, h, grab(x, y, w, h))
        return 0
    if len(argv) == 4 and argv[1] == 'same':
        a, b = read_png(argv[2]), read_png(argv[3])
        if a[:2] != b[:2]:
            print('sizes differ: %dx%d and %dx%d' % (a[0], a[1], b[0], b[1]))
            return 1
        differ = sum(1 for i in range(0, len(a[2]), 3) if a[2][i:i + 3] != b[2][i:i + 3])
        if differ:
            print('%d pixels differ' % differ)
        return 1 if differ else 0
    print(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))

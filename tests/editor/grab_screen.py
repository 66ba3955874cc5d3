#!/usr/bin/env python3
"""The whole screen of $DISPLAY, read with a single XGetImage of the root window.

xwd walks the window tree before it reads the screen, and ends with BadWindow when a window
closes while it walks: on a display where a host opens and closes windows (Ardour starting,
a faceplate closed), a screenshot by xwd fails by timing. One request on the root window has
no such race. The checks' servers (Xvfb, 24 bits) keep pixels as 32-bit words.

    grab_screen.py > screen.ppm        a binary PPM (P6) on standard output
    grab_screen.grab(display)          (width, height, rgb bytes), from Python
"""
import ctypes
import ctypes.util
import sys

Z_PIXMAP = 2
ALL_PLANES = ctypes.c_ulong(~0 & 0xFFFFFFFFFFFFFFFF)
LSB_FIRST = 0


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, as far as the pixel format.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


def _xlib():
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultScreen.argtypes = [ctypes.c_void_p]
    x.XRootWindow.restype = ctypes.c_ulong
    x.XRootWindow.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XDisplayWidth.argtypes = x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XGetImage.restype = ctypes.POINTER(XImage)
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x


def grab(name=None):
    """The screen of display NAME ($DISPLAY when None) as (width, height, rgb bytes, three per
    pixel, rows top to bottom)."""
    x = _xlib()
    display = x.XOpenDisplay(name.encode() if name else None)
    if not display:
        raise RuntimeError("cannot open the X display")
    try:
        screen = x.XDefaultScreen(display)
        width, height = x.XDisplayWidth(display, screen), x.XDisplayHeight(display, screen)
        image = x.XGetImage(display, x.XRootWindow(display, screen), 0, 0, width, height, ALL_PLANES, Z_PIXMAP)
        if not image:
            raise RuntimeError("the X server returned no image of the screen")
        try:
            i = image.contents
            masks = (i.red_mask, i.green_mask, i.blue_mask)
            if i.bits_per_pixel != 32 or masks != (0xFF0000, 0xFF00, 0xFF):
                raise RuntimeError("unsupported pixel format: %d bits, masks %s" % (i.bits_per_pixel, masks))
            pixels = ctypes.string_at(i.data, i.bytes_per_line * height)
            lsb_first = i.byte_order == LSB_FIRST
        finally:
            # What XDestroyImage (a macro) does for an image the server sent: Xlib's own
            # allocations, the pixels and the structure.
            x.XFree(ctypes.c_void_p(image.contents.data))
            x.XFree(image)
    finally:
        x.XCloseDisplay(display)
    if len(pixels) != 4 * width * height:      # rows padded: keep each row's pixels only
        stride = len(pixels) // height
        pixels = b"".join(pixels[row * stride:row * stride + 4 * width] for row in range(height))
    # Each pixel is a 32-bit word 0x00RRGGBB, in the image's byte order.
    order = (2, 1, 0) if lsb_first else (1, 2, 3)
    rgb = bytearray(3 * width * height)
    for channel, at in enumerate(order):
        rgb[channel::3] = pixels[at::4]
    return width, height, bytes(rgb)


def main():
    width, height, rgb = grab()
    sys.stdout.buffer.write(b"P6\n%d %d\n255\n" % (width, height) + rgb)
    return 0


if __name__ == "__main__":
    sys.exit(main())

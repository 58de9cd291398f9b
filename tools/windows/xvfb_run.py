#!/usr/bin/env python3
"""Runs the program in a private X server (Xvfb) and walks it through a list of steps.

The program is a Windows executable run by wine (--program with --wine) or a native one
(--native). Steps, in order:
  first-frame     wait until the window shows a frame (the screen stops being one colour and
                  two looks a moment apart agree), then save it as first-frame.png
  shot:NAME       save the screen as NAME.png
  click:X,Y       click the left button at X,Y (xdotool)
  wait:SECONDS    let the program run
After the last step the program is asked to close as a window manager asks (WM_DELETE_WINDOW);
this script's exit status is 0 only when the program ends by itself with status 0.

Only the X server and the program that this script starts are stopped, by their process ids.
"""

import argparse
import ctypes
import os
import struct
import subprocess
import sys
import tempfile
import time
import zlib

START_TIMEOUT = 180.0
CLOSE_TIMEOUT = 60.0


def log(text):
    print(f"[xvfb] {text}", flush=True)


class Framebuffer:
    """The screen of Xvfb -fbdir: an XWD image that the server keeps up to date."""

    def __init__(self, path):
        self.path = path

    def read(self):
        with open(self.path, "rb") as f:
            data = f.read()
        header = struct.unpack(">25I", data[:100])
        header_size, _, _, depth, width, height = header[:6]
        byte_order, bits_per_pixel, bytes_per_line, ncolors = (
            header[7], header[11], header[12], header[19])
        if bits_per_pixel != 32:
            raise RuntimeError(f"unexpected framebuffer format: {bits_per_pixel} bits per pixel")
        start = header_size + ncolors * 12
        rows = []
        for y in range(height):
            row = data[start + y * bytes_per_line:start + y * bytes_per_line + width * 4]
            rows.append(row)
        return width, height, rows, byte_order

    def rgb_rows(self):
        width, height, rows, byte_order = self.read()
        out = []
        for row in rows:
            px = bytearray(width * 3)
            if byte_order == 0:  # B G R X
                px[0::3], px[1::3], px[2::3] = row[2::4], row[1::4], row[0::4]
            else:  # X R G B
                px[0::3], px[1::3], px[2::3] = row[1::4], row[2::4], row[3::4]
            out.append(bytes(px))
        return width, height, out

    def save_png(self, file):
        width, height, rows = self.rgb_rows()
        raw = b"".join(b"\x00" + r for r in rows)

        def chunk(kind, body):
            c = struct.pack(">I", len(body)) + kind + body
            return c + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

        png = (b"\x89PNG\r\n\x1a\n" +
               chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
               chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))
        tmp = file + ".part"
        with open(tmp, "wb") as f:
            f.write(png)
        os.replace(tmp, file)


class Display:
    """Just enough of Xlib, through ctypes, to send a window the close request."""

    def __init__(self, name):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XInternAtom.restype = ctypes.c_ulong
        self.x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                      ctypes.c_long, ctypes.c_void_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = self.x.XOpenDisplay(name.encode())
        if not self.dpy:
            raise RuntimeError(f"cannot open display {name}")

    def close_window(self, window):
        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                        ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("message", ClientMessage), ("pad", ctypes.c_long * 24)]

        protocols = self.x.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        delete = self.x.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)
        event = Event()
        event.message.type = 33  # ClientMessage
        event.message.window = window
        event.message.message_type = protocols
        event.message.format = 32
        event.message.data[0] = delete
        event.message.data[1] = 0  # CurrentTime
        self.x.XSendEvent(self.dpy, window, 0, 0, ctypes.byref(event))
        self.x.XFlush(self.dpy)

    def close(self):
        # Before the server goes: Xlib ends the process when its server vanishes under it.
        if self.dpy:
            self.x.XCloseDisplay(self.dpy)
            self.dpy = None


def screen_signature(fb):
    """A cheap look at the screen: a sample of pixels."""
    width, height, rows, _ = fb.read()
    return b"".join(rows[y][::4 * 37] for y in range(0, height, 23))


def wait_first_frame(fb, program, timeout):
    deadline = time.monotonic() + timeout
    blank = None
    previous = None
    while time.monotonic() < deadline:
        if program.poll() is not None:
            raise RuntimeError(f"the program ended with status {program.returncode} before its first frame")
        sig = screen_signature(fb)
        if blank is None:
            blank = sig
        # A frame is there when the screen holds more than one colour and holds still.
        if len(set(sig[i:i + 4] for i in range(0, len(sig), 4))) > 8 and sig == previous:
            return
        previous = sig
        time.sleep(0.5)
    raise RuntimeError(f"no frame within {timeout:.0f} s")


def program_windows(display, pid_hint=None):
    """The ids of the X windows named Kelvarium (xdotool)."""
    result = subprocess.run(["xdotool", "search", "--name", "^Kelvarium"],
                            env=dict(os.environ, DISPLAY=display), capture_output=True, text=True)
    return [int(w) for w in result.stdout.split()]


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--display", type=int, default=68)
    parser.add_argument("--size", default="1366x768")
    parser.add_argument("--shots", default="screenshots", help="folder for the screenshots")
    parser.add_argument("--wine", help="wine, to run --program")
    parser.add_argument("--program", help="the Windows program, as wine names it")
    parser.add_argument("--native", help="a native program instead")
    parser.add_argument("steps", nargs="*", default=["first-frame"])
    args = parser.parse_args()

    os.makedirs(args.shots, exist_ok=True)
    display = f":{args.display}"
    if os.path.exists(f"/tmp/.X11-unix/X{args.display}"):
        sys.exit(f"display {display} is in use; choose another with --display")
    fbdir = tempfile.mkdtemp(prefix="kelvarium-xvfb-")
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", f"{args.size}x24", "-fbdir", fbdir,
                             "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    program = None
    status = 1
    try:
        fb = Framebuffer(os.path.join(fbdir, "Xvfb_screen0"))
        deadline = time.monotonic() + 30
        while not (os.path.exists(f"/tmp/.X11-unix/X{args.display}") and os.path.exists(fb.path)):
            if time.monotonic() > deadline or xvfb.poll() is not None:
                raise RuntimeError("Xvfb did not start")
            time.sleep(0.2)
        env = dict(os.environ, DISPLAY=display)
        env.pop("SDL_VIDEODRIVER", None)
        command = [args.wine, args.program] if args.program else [args.native]
        log(f"starting {' '.join(command)} on {display} ({args.size})")
        started = time.monotonic()
        program = subprocess.Popen(command, env=env)
        for step in args.steps:
            kind, _, value = step.partition(":")
            if kind == "first-frame":
                wait_first_frame(fb, program, START_TIMEOUT)
                log(f"first frame after {time.monotonic() - started:.1f} s")
                fb.save_png(os.path.join(args.shots, "first-frame.png"))
            elif kind == "shot":
                fb.save_png(os.path.join(args.shots, value + ".png"))
                log(f"screenshot {value}.png")
            elif kind == "click":
                x, y = value.split(",")
                subprocess.run(["xdotool", "mousemove", x, y, "click", "1"], env=env, check=True)
            elif kind == "wait":
                time.sleep(float(value))
            else:
                raise RuntimeError(f"unknown step {step}")
            if program.poll() is not None:
                raise RuntimeError(f"the program ended with status {program.returncode} at {step}")
        windows = program_windows(display)
        if not windows:
            raise RuntimeError("the program has no window named Kelvarium")
        x = Display(display)
        for w in windows:
            x.close_window(w)
        x.close()
        log("asked the window to close")
        status = program.wait(timeout=CLOSE_TIMEOUT)
        log(f"the program ended with status {status}")
        program = None
    except (RuntimeError, subprocess.TimeoutExpired) as e:
        log(f"failed: {e}")
        status = 1
    finally:
        if program is not None and program.poll() is None:
            program.kill()
            program.wait()
        xvfb.terminate()
        xvfb.wait()
        for name in os.listdir(fbdir):
            os.remove(os.path.join(fbdir, name))
        os.rmdir(fbdir)
    sys.exit(0 if status == 0 else 1)


if __name__ == "__main__":
    main()

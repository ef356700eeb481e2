#!/usr/bin/python3
# A mouse for a wlroots compositor that has none: clicks through the
# compositor's virtual pointer protocol (zwlr_virtual_pointer_v1).
#
#   wl_pointer.py WIDTH HEIGHT X Y [X Y ...]
#
# Connects to $WAYLAND_DISPLAY, makes a virtual pointer on the default seat,
# and clicks the left button at each X,Y of the WIDTH x HEIGHT output in
# turn, with pauses that let the client see the pointer arrive first.  The
# Wayland wire format is small enough to speak directly: no client library
# in Python is needed.
import os
import socket
import struct
import sys
import time

BTN_LEFT = 0x110


class Connection:
    def __init__(self):
        name = os.environ.get("WAYLAND_DISPLAY", "wayland-0")
        path = name if name.startswith("/") else os.path.join(os.environ["XDG_RUNTIME_DIR"], name)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 2  # 1 is wl_display
        self.buffer = b""
        self.globals = {}  # interface -> (name, version)
        self.done = set()
        self.registry = None

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, obj, opcode, payload=b""):
        self.sock.sendall(struct.pack("<II", obj, (8 + len(payload)) << 16 | opcode) + payload)

    @staticmethod
    def string(text):
        data = text.encode() + b"\0"
        return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)

    def roundtrip(self):
        callback = self.new_id()
        self.send(1, 0, struct.pack("<I", callback))  # wl_display.sync
        while callback not in self.done:
            self.read()

    def read(self):
        data = self.sock.recv(65536)
        if not data:
            sys.exit("wl_pointer: the compositor closed the connection")
        self.buffer += data
        while len(self.buffer) >= 8:
            obj, word = struct.unpack_from("<II", self.buffer)
            size, opcode = word >> 16, word & 0xFFFF
            if len(self.buffer) < size:
                break
            body, self.buffer = self.buffer[8:size], self.buffer[size:]
            self.event(obj, opcode, body)

    def event(self, obj, opcode, body):
        if obj == 1 and opcode == 0:  # wl_display.error
            _, code = struct.unpack_from("<II", body)
            length = struct.unpack_from("<I", body, 8)[0]
            sys.exit("wl_pointer: protocol error %d: %s" % (code, body[12:12 + length - 1].decode()))
        if obj == self.registry and opcode == 0:  # wl_registry.global
            name, length = struct.unpack_from("<II", body)
            interface = body[8:8 + length - 1].decode()
            version = struct.unpack_from("<I", body, 8 + length + (-length % 4))[0]
            self.globals[interface] = (name, version)
        elif opcode == 0 and obj != 1:  # wl_callback.done (nothing else is listened to)
            self.done.add(obj)

    def bind(self, interface, version):
        if interface not in self.globals:
            sys.exit("wl_pointer: the compositor has no %s" % interface)
        name, _ = self.globals[interface]
        obj = self.new_id()
        self.send(self.registry, 0, struct.pack("<I", name) + self.string(interface) + struct.pack("<II", version, obj))
        return obj

    def start(self):
        self.registry = self.new_id()
        self.send(1, 1, struct.pack("<I", self.registry))  # wl_display.get_registry
        self.roundtrip()


def main(argv):
    if len(argv) < 5 or len(argv) % 2 == 0:
        sys.exit("usage: wl_pointer.py WIDTH HEIGHT X Y [X Y ...]")
    width, height = int(argv[1]), int(argv[2])
    points = [(int(argv[i]), int(argv[i + 1])) for i in range(3, len(argv), 2)]
    c = Connection()
    c.start()
    manager = c.bind("zwlr_virtual_pointer_manager_v1", 1)
    pointer = c.new_id()
    c.send(manager, 0, struct.pack("<II", 0, pointer))  # create_virtual_pointer(default seat)
    c.roundtrip()
    time.sleep(0.3)  # clients bind their wl_pointer once the seat has one
    clock = lambda: int(time.monotonic() * 1000) & 0xFFFFFFFF  # noqa: E731
    for x, y in points:
        c.send(pointer, 1, struct.pack("<IIIII", clock(), x, y, width, height))  # motion_absolute
        c.send(pointer, 4, struct.pack("<I", clock()))  # frame
        c.roundtrip()
        time.sleep(0.15)
        for state in (1, 0):
            c.send(pointer, 2, struct.pack("<III", clock(), BTN_LEFT, state))  # button
            c.send(pointer, 4, struct.pack("<I", clock()))
            c.roundtrip()
            time.sleep(0.05)
        time.sleep(0.2)
    c.send(pointer, 8)  # destroy
    c.roundtrip()


if __name__ == "__main__":
    main(sys.argv)

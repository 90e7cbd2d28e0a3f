#!/usr/bin/env python3
"""Runs a command on an 80x25 pseudo-terminal, types keys once it has drawn, waits for its end.

Used with farm-bench to time whole editor sessions:
  bench/pty_session.py KEYS -- COMMAND [ARG ...]
"""
import fcntl
import os
import pty
import select
import struct
import sys
import termios


def main():
    split = sys.argv.index("--")
    keys = " ".join(sys.argv[1:split]).encode().decode("unicode_escape").encode("latin-1")
    command = sys.argv[split + 1:]
    pid, master = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.execvp(command[0], command)
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    sent = False
    while True:
        ready, _, _ = select.select([master], [], [], 10)
        if not ready:
            break
        try:
            data = os.read(master, 65536)
        except OSError:
            break
        if not data:
            break
        if not sent:
            os.write(master, keys)
            sent = True
    _, status = os.waitpid(pid, 0)
    sys.exit(os.waitstatus_to_exitcode(status))


main()

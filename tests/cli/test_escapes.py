"""Hostile names, addresses and pages never reach a terminal raw: verdo-cli's
messages quote a name that needs it and escape control characters, audit's
lines too, an address is shown without its credentials, and a template goes
to a file or pipe byte for byte but to a terminal escaped."""
import os
import pty
import socket
import subprocess
import tempfile
import tty
import unittest

from clisupport import CLI, run_cli, write


def refused_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Escapes(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.dir = tmp.name.encode()

    def test_messages_quote_names_and_escape_controls(self):
        site = os.path.join(self.dir, b"site")
        os.mkdir(site)
        forged = os.path.join(site, b"x\n1 page, 0 with problems\x1b[2J.htm")
        write(forged, b"<html><head><title>T</title><meta name=description content=D>\n</head>\n<body>\n")
        port = refused_port()
        cases = [
            (["keywords", b"up\x1b[31mper", b"f.tem"], 2, b"", b"verdo-cli: unknown keywords operation 'up\\033[31mper'\n"),
            (["head", b"a\nb\x9b.tem"], 1, b"", b'verdo-cli: "a\\nb\\233.tem": Error Opening File (no such file or directory)\n'),
            (["import", b"http://alice:S3cr3t@127.0.0.1:%d/page.htm" % port], 1, b"",
             b"OpenUrl failed: 7\nverdo-cli: http://127.0.0.1:%d/page.htm: Error Opening File "
             b"(couldn't connect to server)\n" % port),
            (["audit", site], 0,
             b'"%s/x\\n1 page, 0 with problems\\033[2J.htm": title 1, description 1, keywords 0\n1 page, 0 with problems\n'
             % site, b""),
        ]
        for args, status, out, err in cases:
            with self.subTest(args=args):
                result = run_cli(*args)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertEqual(result.stdout, out)
                self.assertEqual(result.stderr if status != 2 else result.stderr.split(b"\n", 1)[0] + b"\n", err)

    def test_a_template_is_exact_in_a_pipe_and_escaped_on_a_terminal(self):
        page = os.path.join(self.dir, b"page.htm")
        write(page, b"<title>\x1b]52;c;eA==\x07Hi\x1b[2J</title>\n")
        address = b"file://" + page
        piped = run_cli("import", address)
        self.assertIn(b"\r\nTITLE=\x1b]52;c;eA==\x07Hi\x1b[2J\r\n", piped.stdout)
        main, child = pty.openpty()
        tty.setraw(child)  # no line discipline: the bytes as written
        with os.fdopen(main, "rb", buffering=0) as terminal:
            process = subprocess.Popen([CLI, "import", address], stdout=child, stderr=subprocess.DEVNULL)
            os.close(child)
            shown = b""
            while True:
                try:
                    chunk = terminal.read(65536)
                except OSError:  # the terminal is gone with its last writer
                    break
                if not chunk:
                    break
                shown += chunk
            self.assertEqual(process.wait(timeout=120), 0)
        self.assertIn(b"\r\nTITLE=\\033]52;c;eA==\\aHi\\033[2J\r\n", shown)
        self.assertNotIn(b"\x1b", shown)
        self.assertEqual(shown.count(b"\r\n"), piped.stdout.count(b"\r\n"))


if __name__ == "__main__":
    unittest.main()

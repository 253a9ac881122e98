"""Names, addresses and pages never reach a terminal raw: messages and audit
lines quote names and escape control characters, addresses lose their
credentials, a template goes to a pipe exact and to a terminal escaped."""
import contextlib
import os
import pty
import subprocess
import tempfile
import tty
import unittest

from clisupport import CLI, run_cli, write


class Escapes(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.dir = tmp.name.encode()

    def test_messages_and_audit_lines_quote_names_and_escape_controls(self):
        page = (b'<html lang=en><meta charset=utf-8><meta name=viewport content=width=device-width><title>%s</title>'
                b"<meta name=description content=%s>\n</head>\n<body>\n" % (b"T" * 30, b"D" * 70))
        write(os.path.join(self.dir, b"x\n1 page\x1b[2J.htm"), page)
        audited = b'"%s/x\\n1 page\\033[2J.htm": title 30, description 70, keywords 0\n' % self.dir
        cases = [
            (["head", b"a\nb\x9b.tem"], 1, b"", b'verdo-cli: "a\\nb\\233.tem": Error Opening File ('),
            (["keywords", b"up\x1b[31m", b"f.tem"], 2, b"", b"verdo-cli: unknown keywords operation 'up\\033[31m'\n"),
            (["import", b"http://alice:S3cr3t@127.0.0.1:1/\x1b"], 1, b"",
             b'verdo-cli: "http://127.0.0.1:1/\\033": Error Opening File ('),
            (["audit", self.dir], 0, audited + b"1 page, 0 with problems\n", b""),
        ]
        for args, status, out, err in cases:
            with self.subTest(args=args):
                result = run_cli(*args)
                self.assertEqual((result.returncode, result.stdout), (status, out), result.stderr)
                self.assertIn(err, result.stderr)

    def test_a_template_is_exact_in_a_pipe_and_escaped_on_a_terminal(self):
        address = b"file://%s/page.htm" % self.dir
        write(address[7:], b"<title>\x1b]52;c;eA==\x07Hi</title>\n")
        self.assertIn(b"\r\nTITLE=\x1b]52;c;eA==\x07Hi\r\n", run_cli("import", address).stdout)
        main, child = pty.openpty()
        tty.setraw(child)  # the bytes as written, no line discipline
        subprocess.run([CLI, "import", address], stdout=child, timeout=120, check=True)
        os.close(child)
        shown = b""
        with contextlib.suppress(OSError):  # EIO: the terminal's last writer is gone
            while chunk := os.read(main, 65536):
                shown += chunk
        os.close(main)
        self.assertIn(b"\r\nTITLE=\\033]52;c;eA==\\aHi\r\n", shown)
        self.assertNotIn(b"\x1b", shown)


if __name__ == "__main__":
    unittest.main()

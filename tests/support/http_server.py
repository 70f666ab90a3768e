#!/usr/bin/env python3
"""Local HTTP server for the download and update tests (loopback only, standard library only).

Usage:
  http_server.py start --port P --root DIR --pid-file F [--log F] [--idle-exit S]
      Binds 127.0.0.1:P, then runs in the background detached from the caller's terminal and
      output; returns once the port accepts connections. A server still named in the pid file
      is stopped first.
      [--tls-cert PEM --tls-key KEY]
      With a certificate and its key, the same server speaks https (TLS) instead.
  http_server.py stop --pid-file F
  http_server.py serve --port P --root DIR [--log F] [--idle-exit S]
      Runs in the foreground (used by the benchmark).
  http_server.py free-port [--port P] [--count N --ports P1;P2...]
      Prints P when nothing listens on it, else a loopback port that is free now (configuring
      picks the test server's port so, and two build trees then test side by side); with
      --count, N distinct ports separated by ';', the preferred ones kept while they are free.

Files are served from the document root with GET and HEAD, HTTP/1.1 keep-alive, Content-Length
and single Range requests ("bytes=a-b", "bytes=a-", "bytes=-n"; 206 with Content-Range, 416 past
the end). URL paths are percent-decoded as UTF-8 (code page 936 as a fallback).

Behaviours chosen by the first path segments (<file> is a path under the document root):
  /drop/<offset>/<file>    announces the full length but closes the connection once the body
                           reaches file offset <offset>; a Range request starting at or after
                           <offset> is served in full, so a resumed download can complete.
  /norange/<file>          ignores Range and always answers 200 with the whole file.
  /slow/<bytes-per-second>/<file>
                           sends the body at about that rate, in pieces of a tenth of it.
  /stall/<seconds>/<file>  sends the headers, then waits that long before the body.
  /hang/<seconds>/<file>   accepts the request and sends nothing at all for that long.
  /trickle/<seconds>/<file>
                           sends the headers, then one byte of the body every <seconds>.
  /endless/<megabytes>/<file>
                           sends the file and then zero bytes up to <megabytes> in all, as
                           fast as it can, without Content-Length (the body ends when the
                           connection closes): a server that would fill the disk.
  /elsewhere/<code>/<host:port>/<path>
                           answers <code> with Location: http://<host:port>/<path> (another
                           origin when host or port differ from the server's own).
  /status/<code>           answers with that status code and a short text body.
  /redirect/<code>/<path>  answers <code> (301, 302, 303, 307, 308) with Location: /<path>.
  /headers                 answers 200 with the request line and headers as the text body.

Files carry a validator: ETag (from the file's modification time and size) and Last-Modified;
a GET with If-None-Match (or, without it, If-Modified-Since) that still matches is answered
304 without a body.
A Range request with If-Range is served as a range only while the validator still matches;
otherwise the whole file is sent with 200, as a changed file must be.

Every request appends one line to the request log (default: requests.log in the document
root, emptied by "start"), fields separated by tabs:
  METHOD <tab> raw path <tab> Range header or "-" <tab> status <tab> If-Range header or "-"
The server ends by itself after --idle-exit seconds without a request (default 1800).
"""
import argparse
import email.utils
import os
import signal
import socket
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

CHUNK = 1 << 20


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64

    def __init__(self, address, root, log_path, idle_exit):
        super().__init__(address, Handler)
        self.root = os.path.realpath(root)
        self.log_path = log_path
        self.log_lock = threading.Lock()
        self.idle_exit = idle_exit
        self.last_request = time.monotonic()

    def log_request_line(self, method, path, range_header, status, if_range):
        self.last_request = time.monotonic()
        line = "%s\t%s\t%s\t%s\t%s\n" % (method, path, range_header or "-", status, if_range or "-")
        with self.log_lock:
            with open(self.log_path, "a", encoding="utf-8", errors="replace") as f:
                f.write(line)

    def watch_idle(self):
        while True:
            time.sleep(5)
            if time.monotonic() - self.last_request > self.idle_exit:
                self.shutdown()
                return


def parse_range(header, size):
    """(start, end_inclusive) for a single byte range, None when absent or not understood,
    or "unsatisfiable"."""
    if not header or not header.startswith("bytes=") or "," in header:
        return None
    byte_range = header[len("bytes="):].strip()
    first, sep, last = byte_range.partition("-")
    if not sep:
        return None
    try:
        if first == "":
            n = int(last)
            if n <= 0:
                return "unsatisfiable"
            return (max(0, size - n), size - 1)
        start = int(first)
        end = int(last) if last else size - 1
    except ValueError:
        return None
    if start >= size or end < start:
        return "unsatisfiable"
    return (start, min(end, size - 1))


def decode_path(raw):
    quoted = raw.split("?", 1)[0].split("#", 1)[0]
    data = urllib.parse.unquote_to_bytes(quoted)
    for encoding in ("utf-8", "gbk"):
        try:
            return data.decode(encoding)
        except UnicodeDecodeError:
            pass
    return data.decode("latin-1")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "RepliqoTestHTTP/1.0"

    def log_message(self, format, *args):  # quiet: the request log says enough
        pass

    def do_HEAD(self):
        self.handle_request(send_body=False)

    def do_GET(self):
        self.handle_request(send_body=True)

    def answer_text(self, code, text, extra_headers=()):
        body = text.encode("utf-8")
        self.send_response(code)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        for k, v in extra_headers:
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)
        return code

    def handle_request(self, send_body):
        range_header = self.headers.get("Range")
        status = 500
        try:
            status = self.route(send_body, range_header)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True
        finally:
            self.server.log_request_line(self.command, self.path, range_header, status, self.headers.get("If-Range"))

    def route(self, send_body, range_header):
        path = decode_path(self.path)
        parts = path.lstrip("/").split("/")
        head = parts[0]
        if head == "status" and len(parts) >= 2 and parts[1].isdigit():
            code = int(parts[1])
            return self.answer_text(code, "status %d\n" % code)
        if head == "redirect" and len(parts) >= 3 and parts[1].isdigit():
            target = "/" + "/".join(urllib.parse.quote(p) for p in parts[2:])
            return self.answer_text(int(parts[1]), "see %s\n" % target, [("Location", target)])
        if head == "elsewhere" and len(parts) >= 4 and parts[1].isdigit():
            target = "http://" + parts[2] + "/" + "/".join(urllib.parse.quote(p) for p in parts[3:])
            return self.answer_text(int(parts[1]), "see %s\n" % target, [("Location", target)])
        if head == "hang" and len(parts) >= 3:
            try:
                time.sleep(float(parts[1]))
            except ValueError:
                pass
            self.close_connection = True
            return 0
        if head == "endless" and len(parts) >= 3 and parts[1].isdigit():
            return self.send_endless("/".join(parts[2:]), int(parts[1]) << 20)
        if head == "headers":
            return self.answer_text(200, self.requestline + "\n" + str(self.headers))
        options = {"drop": None, "norange": False, "rate": None, "stall": 0.0, "trickle": None}
        if head == "drop" and len(parts) >= 3 and parts[1].isdigit():
            options["drop"] = int(parts[1])
            parts = parts[2:]
        elif head == "norange" and len(parts) >= 2:
            options["norange"] = True
            parts = parts[1:]
        elif head == "slow" and len(parts) >= 3 and parts[1].isdigit():
            options["rate"] = max(1, int(parts[1]))
            parts = parts[2:]
        elif head == "stall" and len(parts) >= 3:
            try:
                options["stall"] = float(parts[1])
            except ValueError:
                return self.answer_text(400, "bad stall\n")
            parts = parts[2:]
        elif head == "trickle" and len(parts) >= 3:
            try:
                options["trickle"] = float(parts[1])
            except ValueError:
                return self.answer_text(400, "bad trickle\n")
            parts = parts[2:]
        return self.serve_file("/".join(parts), send_body, range_header, options)

    def serve_file(self, relative, send_body, range_header, options):
        full = os.path.realpath(os.path.join(self.server.root, relative))
        if not (full == self.server.root or full.startswith(self.server.root + os.sep)):
            return self.answer_text(403, "forbidden\n")
        if not os.path.isfile(full):
            return self.answer_text(404, "not found\n")
        info = os.stat(full)
        size = info.st_size
        etag = '"%x-%x"' % (info.st_mtime_ns, size)
        last_modified = email.utils.formatdate(info.st_mtime, usegmt=True)
        if not range_header and self.is_unchanged(etag, info.st_mtime):
            self.send_response(304)
            self.send_header("ETag", etag)
            self.send_header("Last-Modified", last_modified)
            self.end_headers()
            return 304
        if_range = self.headers.get("If-Range")
        if range_header and if_range and if_range not in (etag, last_modified):
            range_header = None  # the file changed since the client's copy: send it whole
        wanted = None if options["norange"] else parse_range(range_header, size)
        if wanted == "unsatisfiable":
            return self.answer_text(416, "range not satisfiable\n", [("Content-Range", "bytes */%d" % size)])
        if wanted is None:
            status, start, end = 200, 0, size - 1
        else:
            status, (start, end) = 206, wanted
        length = end - start + 1 if size else 0
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(length))
        if not options["norange"]:
            self.send_header("Accept-Ranges", "bytes")
            self.send_header("ETag", etag)
            self.send_header("Last-Modified", last_modified)
        if status == 206:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end, size))
        self.end_headers()
        if not send_body or length == 0:
            return status
        self.wfile.flush()
        if options["stall"]:
            time.sleep(options["stall"])
        stop = start + length
        drop = options["drop"]
        if drop is not None and start < drop < stop:
            stop = drop
        with open(full, "rb") as f:
            if options["trickle"]:
                f.seek(start)
                for _ in range(stop - start):
                    time.sleep(options["trickle"])
                    self.wfile.write(f.read(1))
                    self.wfile.flush()
            elif options["rate"]:
                self.send_throttled(f, start, stop, options["rate"])
            else:
                self.connection.sendfile(f, offset=start, count=stop - start)
        if stop < start + length:
            # Break the connection with the body incomplete.
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
        return status

    def is_unchanged(self, etag, mtime):
        """A conditional GET (If-None-Match, else If-Modified-Since) of a file not changed since."""
        if_none_match = self.headers.get("If-None-Match")
        if if_none_match:
            return etag in [t.strip() for t in if_none_match.split(",")] or if_none_match.strip() == "*"
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                return int(mtime) <= email.utils.parsedate_to_datetime(since).timestamp()
            except (TypeError, ValueError):
                return False
        return False

    def send_endless(self, relative, limit):
        full = os.path.realpath(os.path.join(self.server.root, relative))
        if not full.startswith(self.server.root + os.sep) or not os.path.isfile(full):
            return self.answer_text(404, "not found\n")
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True
        with open(full, "rb") as f:
            data = f.read()
        sent = 0
        zeros = bytes(CHUNK)
        self.wfile.write(data)
        sent += len(data)
        while sent < limit:
            self.wfile.write(zeros)
            sent += len(zeros)
        return 200

    def send_throttled(self, f, start, stop, rate):
        piece = max(1, rate // 10)
        f.seek(start)
        begun = time.monotonic()
        sent = 0
        while start + sent < stop:
            data = f.read(min(piece, stop - start - sent))
            if not data:
                break
            self.wfile.write(data)
            self.wfile.flush()
            sent += len(data)
            delay = begun + sent / rate - time.monotonic()
            if delay > 0:
                time.sleep(delay)


def make_server(args):
    log_path = args.log or os.path.join(args.root, "requests.log")
    os.makedirs(args.root, exist_ok=True)
    server = Server(("127.0.0.1", args.port), args.root, log_path, args.idle_exit)
    if args.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls_cert, args.tls_key)
        # The handshake is made on the request's own thread: a client that stalls in it holds
        # only its own connection.
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    return server


def running(pid):
    """False once the process is gone or has ended and only waits to be reaped."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        try:
            os.kill(pid, 0)
            return True
        except OSError:
            return False


def is_this_server(pid):
    """Guards against a stale pid file naming a process that is not one of these servers."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return os.path.basename(__file__).encode() in f.read()
    except OSError:
        return True  # no /proc to ask


def stop_from_pid_file(pid_file):
    try:
        with open(pid_file) as f:
            pid = int(f.read().strip() or "0")
    except (OSError, ValueError):
        return
    if pid > 0 and is_this_server(pid):
        try:
            os.kill(pid, signal.SIGTERM)
            for _ in range(100):
                time.sleep(0.05)
                if not running(pid):
                    break
        except (ProcessLookupError, PermissionError):
            pass
    try:
        os.remove(pid_file)
    except OSError:
        pass


def run(server):
    signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=server.shutdown, daemon=True).start())
    threading.Thread(target=server.watch_idle, daemon=True).start()
    server.serve_forever(poll_interval=0.2)
    server.server_close()


def free_ports(preferred, count):
    """count distinct ports free now: preferred ones while they can be bound, else ports the
    system hands out (all held until every one is chosen, so none is handed out twice)."""
    held = []
    try:
        for i in range(count):
            wanted = preferred[i] if i < len(preferred) else 0
            for port in ([wanted] if wanted else []) + [0]:
                probe = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                try:
                    probe.bind(("127.0.0.1", port))
                    held.append(probe)
                    break
                except OSError:
                    probe.close()
            else:
                raise SystemExit("no free loopback port")
        return [p.getsockname()[1] for p in held]
    finally:
        for p in held:
            p.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=["start", "stop", "serve", "free-port"])
    parser.add_argument("--port", type=lambda v: int(v) if v.strip() else 0, default=0)
    parser.add_argument("--root", default=".")
    parser.add_argument("--pid-file")
    parser.add_argument("--log")
    parser.add_argument("--count", type=int, default=1)
    parser.add_argument("--ports", default="", help="free-port: the ports preferred, separated by ';' or ','")
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    parser.add_argument("--idle-exit", type=float, default=1800.0)
    args = parser.parse_args()

    if args.command == "stop":
        if not args.pid_file:
            parser.error("stop needs --pid-file")
        stop_from_pid_file(args.pid_file)
        return 0
    if args.command == "serve":
        run(make_server(args))
        return 0
    if args.command == "free-port":
        preferred = [int(p) for p in args.ports.replace(";", ",").split(",") if p.strip().isdigit()]
        print(";".join(str(p) for p in free_ports(preferred or [args.port], args.count)))
        return 0

    if not args.pid_file:
        parser.error("start needs --pid-file")
    stop_from_pid_file(args.pid_file)
    try:
        server = make_server(args)
    except OSError as e:
        sys.stderr.write("http_server.py: cannot listen on 127.0.0.1:%d (%s); another program holds it. "
                         "Configure the build tree again without REPLIQO_TEST_HTTP_PORT (or with another port) "
                         "to take a free one.\n" % (args.port, e.strerror))
        return 1
    open(server.log_path, "w").close()  # a fresh log for each run of the tests  # listening before the caller is told to go on
    pid = os.fork()
    if pid:
        with open(args.pid_file, "w") as f:
            f.write("%d\n" % pid)
        with socket.create_connection(("127.0.0.1", args.port), timeout=10):
            pass
        return 0
    os.setsid()
    devnull = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(devnull, fd)
    os.close(devnull)
    try:
        run(server)
    finally:
        os._exit(0)


if __name__ == "__main__":
    sys.exit(main())

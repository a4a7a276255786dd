"""What the app talks to in the end-to-end run: the local backend (through a
proxy that can stop answering, for offline), a loopback web server with the
pages to save, and the backend's REST API as the user sees it."""

import http.server
import json
import socket
import threading
import urllib.error
import urllib.request


def read_env(path):
    values = {}
    with open(path) as f:
        for line in f:
            line = line.strip()
            if "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                values[key] = value
    return values


class Proxy:
    """Forwards loopback connections to the backend. `offline()` closes every
    connection and refuses new ones (as an unplugged network does);
    `online()` answers again on the same port."""

    def __init__(self, target_port):
        self.target_port = target_port
        self.port = None
        self.listener = None
        self.conns = []
        self.lock = threading.Lock()
        self.online()

    def online(self):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", self.port or 0))
        listener.listen(64)
        self.port = listener.getsockname()[1]
        self.listener = listener
        threading.Thread(target=self._accept, args=(listener,), daemon=True).start()

    def offline(self):
        listener, self.listener = self.listener, None
        if listener:
            # Wakes the accepting thread, which holds the port until then.
            try:
                listener.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            listener.close()
        with self.lock:
            conns, self.conns = self.conns, []
        for c in conns:
            try:
                c.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            c.close()

    def _accept(self, listener):
        while True:
            try:
                client, _ = listener.accept()
            except OSError:
                return
            try:
                upstream = socket.create_connection(("127.0.0.1", self.target_port), timeout=10)
                upstream.settimeout(None)
            except OSError:
                client.close()
                continue
            with self.lock:
                self.conns += [client, upstream]
            for a, b in ((client, upstream), (upstream, client)):
                threading.Thread(target=self._pipe, args=(a, b), daemon=True).start()

    @staticmethod
    def _pipe(src, dst):
        try:
            while True:
                data = src.recv(65536)
                if not data:
                    break
                dst.sendall(data)
        except OSError:
            pass
        for s in (src, dst):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


class Pages:
    """A loopback web server: /<name>.html is a page titled as asked."""

    def __init__(self):
        pages = self.pages = {}

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                body = pages.get(self.path.split("?")[0])
                if body is None:
                    self.send_error(404)
                    return
                data = body.encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def add(self, name, title, description, article=()):
        """`article`: paragraphs of the page's article, if it has one."""
        paragraphs = "".join(f"<p>{p}</p>" for p in article)
        self.pages[f"/{name}.html"] = (
            f"<!doctype html><html><head><title>{title}</title>"
            f'<meta name="description" content="{description}"></head><body>'
            f"<nav><a href='/'>Home</a> <a href='/about'>About</a></nav>"
            f"<article><h1>{title}</h1>{paragraphs}</article></body></html>")
        return f"http://127.0.0.1:{self.port}/{name}.html"

    def stop(self):
        self.server.shutdown()


class Rest:
    """The backend's REST API with a user's token."""

    def __init__(self, url, anon_key):
        self.url, self.anon_key, self.token = url.rstrip("/"), anon_key, None

    def _call(self, method, path, body=None):
        headers = {"apikey": self.anon_key, "Content-Type": "application/json"}
        if self.token:
            headers["Authorization"] = f"Bearer {self.token}"
        request = urllib.request.Request(self.url + path, method=method, headers=headers,
                                         data=json.dumps(body).encode() if body is not None else None)
        with urllib.request.urlopen(request, timeout=10) as reply:
            return json.loads(reply.read() or b"null")

    def sign_in(self, email, password):
        answer = self._call("POST", "/auth/v1/token?grant_type=password", {"email": email, "password": password})
        self.token = answer["access_token"]
        return answer["user"]

    def rows(self, table, query="select=*"):
        return self._call("GET", f"/rest/v1/{table}?{query}")

    def items(self):
        return [r for r in self.rows("items") if not r.get("deleted_at")]

    def collections(self):
        return [r for r in self.rows("collections") if not r.get("deleted_at")]

#!/usr/bin/env python3
"""A real SMTP server on 127.0.0.1 for the mail tests (aiosmtpd).

Listens on a free port and prints "PORT <n>" once it accepts connections. Requires AUTH with
the given user and password; --mode starttls offers STARTTLS and refuses AUTH before it, tls
speaks TLS from the first byte, plain has no encryption. Recipients named with --refuse get a
550. Each connection and login attempt is appended to <out>/events.log ("CONNECT",
"LOGIN ok", "LOGIN refused"); each message is kept as <out>/msg-<n>.eml with its envelope in
<out>/msg-<n>.json. While <out>/hold names a number n, a message after the n-th is held unanswered
until the file goes, then refused and never kept: a test can stop its client at a known point."""
import argparse
import asyncio
import json
import logging
import os
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

parser = argparse.ArgumentParser()
parser.add_argument("--out", required=True)
parser.add_argument("--mode", choices=["plain", "starttls", "tls"], default="starttls")
parser.add_argument("--cert")
parser.add_argument("--key")
parser.add_argument("--user", default="jan")
parser.add_argument("--password", default="geheim")
parser.add_argument("--refuse", default="")
parser.add_argument("--discard", action="store_true", help="keep no messages (benchmarks)")
args = parser.parse_args()
# The failures the tests provoke on purpose are no news on the test output.
warnings.simplefilter("ignore")
logging.getLogger("mail.log").setLevel(logging.CRITICAL + 1)
refused = {a.strip().lower() for a in args.refuse.split(",") if a.strip()}
messages = 0


def event(text):
    with open(os.path.join(args.out, "events.log"), "a") as log:
        log.write(text + "\n")


class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in refused:
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        global messages
        if await held():
            return "451 4.3.0 Held by the test"
        messages += 1
        if args.discard:
            return "250 Message accepted for delivery"
        base = os.path.join(args.out, "msg-%03d" % messages)
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content)
        with open(base + ".json", "w") as f:
            json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos}, f)
        return "250 Message accepted for delivery"


async def held():
    hold = os.path.join(args.out, "hold")
    try:
        with open(hold) as f:
            if messages < int(f.read()):
                return False
    except (OSError, ValueError):
        return False
    while os.path.exists(hold):
        await asyncio.sleep(0.02)
    return True


def authenticate(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword)
          and auth_data.login == args.user.encode() and auth_data.password == args.password.encode())
    event("LOGIN ok" if ok else "LOGIN refused")
    return AuthResult(success=ok, handled=False)


class CountingSMTP(SMTP):
    def connection_made(self, transport):
        if self._original_transport is None:  # not the second call after STARTTLS
            event("CONNECT")
        super().connection_made(transport)


def tls_context():
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)
    return context


async def main():
    loop = asyncio.get_running_loop()
    handler = Handler()

    def factory():
        return CountingSMTP(handler, hostname="quillon.test", authenticator=authenticate, auth_required=True,
                            auth_require_tls=args.mode == "starttls",
                            tls_context=tls_context() if args.mode == "starttls" else None,
                            require_starttls=args.mode == "starttls")

    server = await loop.create_server(factory, "127.0.0.1", 0,
                                      ssl=tls_context() if args.mode == "tls" else None)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    # Ends when the test closes our standard input.
    reader = asyncio.StreamReader()
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)
    await reader.read()
    server.close()


asyncio.run(main())

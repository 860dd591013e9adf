#!/usr/bin/python3
"""A local SMTP sink for the mail tests.

Listens on 127.0.0.1 at a free port, prints "PORT <n>" once it accepts
connections, and writes every message it receives into OUT/<n>/ as files:
envelope_from, envelope_to (one address a line), from, to, subject (decoded),
body (decoded text), attachment_name and attachment (raw bytes), auth (the
login and the password of the AUTH, one a line, when there was one) and tls
("1" when the session ran in TLS). It accepts at most --max-messages messages
(later ones are refused with 452) and ends after --seconds seconds.
The AUTH password is taken from the environment variable SINK_PASSWORD.
"""
import argparse
import asyncio
import email
import email.header
import email.policy
import os
import socket
import ssl
import sys
import logging
import threading
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Sink:
    def __init__(self, out, max_messages):
        self.out = out
        self.max_messages = max_messages
        self.count = 0
        self.logins = {}

    def authenticator(self, server, session, envelope, mechanism, auth_data):
        expected = os.environ.get("SINK_PASSWORD", "")
        if isinstance(auth_data, LoginPassword):
            login = auth_data.login.decode("utf-8", "replace")
            password = auth_data.password.decode("utf-8", "replace")
            if expected and password == expected:
                self.logins[id(session)] = (login, password)
                return AuthResult(success=True)
        return AuthResult(success=False, handled=False)

    async def handle_DATA(self, server, session, envelope):
        if self.count >= self.max_messages:
            return "452 Too many messages for this sink"
        self.count += 1
        folder = os.path.join(self.out, str(self.count))
        os.makedirs(folder, exist_ok=True)

        def write(name, data):
            mode = "wb" if isinstance(data, bytes) else "w"
            with open(os.path.join(folder, name), mode) as f:
                f.write(data)

        message = email.message_from_bytes(envelope.content, policy=email.policy.default)
        write("raw", envelope.content)
        write("envelope_from", envelope.mail_from)
        write("envelope_to", "\n".join(envelope.rcpt_tos))
        write("from", str(message.get("From", "")))
        write("to", str(message.get("To", "")))
        write("subject", str(message.get("Subject", "")))
        body = message.get_body(preferencelist=("plain",))
        write("body", body.get_content() if body is not None else "")
        for part in message.iter_attachments():
            write("attachment_name", part.get_filename() or "")
            write("attachment", part.get_payload(decode=True))
        if id(session) in self.logins:
            write("auth", "\n".join(self.logins[id(session)]))
        write("tls", "1" if session.ssl else "0")
        return "250 Message accepted"


def main():
    # The sink requires AUTH without TLS on purpose in some tests.
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--max-messages", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--auth", action="store_true", help="require AUTH")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()

    sink = Sink(args.out, args.max_messages)
    kwargs = dict(authenticator=sink.authenticator, auth_required=args.auth,
                  auth_require_tls=args.cert is not None)
    if args.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
        kwargs.update(tls_context=context, require_starttls=True)
    port = free_port()
    controller = Controller(sink, hostname="127.0.0.1", port=port, **kwargs)
    controller.start()
    print("PORT %d" % port, flush=True)
    done = threading.Event()

    def stop_on_stdin_close():
        sys.stdin.read()
        done.set()

    threading.Thread(target=stop_on_stdin_close, daemon=True).start()
    done.wait(args.seconds)
    controller.stop()


if __name__ == "__main__":
    main()

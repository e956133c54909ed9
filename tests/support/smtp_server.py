"""A real SMTP server for the mail tests: STARTTLS with the given certificate, a login with the
given user and password, and every accepted message kept as a file in the given folder.

With SMTP_SERVER_RELAY set it is a local relay instead: plain text, no login asked for. With
SMTP_SERVER_DELAY set it takes that many seconds over each message before it answers.

Unless SMTP_SERVER_RAW_ONLY is set (the benchmark), each message is also taken apart by Python's own mail parser into NNNN.parts/: body.txt, and
for each attachment N.bin with its name and type on line N of names.txt.

Recipients whose address starts with "refused", or is one of the optional comma-separated
REFUSED addresses, are refused with 550. A message to an address starting with "dropped" is
read to its end and then the connection is cut without a reply, as a server that goes away
mid-message does. Prints the port it listens on, then serves until its standard input closes.

usage: smtp_server.py CERT KEY USER PASSWORD FOLDER [REFUSED]
"""
import asyncio
import email
import email.policy
import os
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

cert, key, user, password, folder = sys.argv[1:6]
refused = set(a.strip().lower() for a in (sys.argv[6] if len(sys.argv) > 6 else "").split(",") if a.strip())


class Keeper:
    def __init__(self):
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().startswith("refused") or address.lower() in refused:
            return "550 5.1.1 <%s>: mailbox unavailable" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if any(a.lower().startswith("dropped") for a in envelope.rcpt_tos):
            server.transport.abort()
            return "421 4.3.2 going away"
        delay = float(os.environ.get("SMTP_SERVER_DELAY") or 0)
        if delay:
            await asyncio.sleep(delay)
        self.count += 1
        name = os.path.join(folder, "%04d.eml" % self.count)
        with open(name + ".part", "wb") as f:
            f.write(("X-Envelope-From: %s\r\n" % envelope.mail_from).encode())
            f.write(("X-Envelope-To: %s\r\n" % ",".join(envelope.rcpt_tos)).encode())
            f.write(("X-Authenticated: %s\r\n" % (session.authenticated and "yes" or "no")).encode())
            f.write(envelope.original_content)
        if os.environ.get("SMTP_SERVER_RAW_ONLY"):
            os.rename(name + ".part", name)
            return "250 Message accepted"
        parts = name[:-4] + ".parts"
        os.mkdir(parts)
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        body = message.get_body(preferencelist=("plain",))
        with open(os.path.join(parts, "body.txt"), "w", encoding="utf-8") as f:
            f.write(body.get_content() if body is not None else "")
        with open(os.path.join(parts, "names.txt"), "w", encoding="utf-8") as names:
            for i, part in enumerate(message.iter_attachments()):
                names.write("%s\t%s\n" % (part.get_filename(), part.get_content_type()))
                with open(os.path.join(parts, "%d.bin" % i), "wb") as f:
                    f.write(part.get_payload(decode=True))
        os.rename(name + ".part", name)
        return "250 Message accepted"


def authenticate(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user
          and auth_data.password.decode() == password)
    return AuthResult(success=ok, handled=False)


context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
context.load_cert_chain(cert, key)

probe = socket.socket()
probe.bind(("127.0.0.1", 0))
port = probe.getsockname()[1]
probe.close()

#SMTP_SERVER_RELAY : a relay on this machine, taking mail in plain text without a login.
secure = not os.environ.get("SMTP_SERVER_RELAY")
controller = Controller(Keeper(), hostname="127.0.0.1", port=port, tls_context=context,
                        require_starttls=secure, auth_required=secure, auth_require_tls=True,
                        authenticator=authenticate)
controller.start()
print(port, flush=True)
sys.stdin.read()
controller.stop()

#!/usr/bin/env python3
"""The mail benchmark's peer: python's own smtplib sends the same messages over one STARTTLS
connection and login, each built with the email package, and prints the milliseconds taken.
   smtplib_peer.py <port> <ca file> <user> <password> <count> <body file> [--per-message]
With --per-message each message gets its own connection and login."""
import smtplib
import ssl
import sys
import time
from email.message import EmailMessage

port, cafile, user, password, count = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
body = open(sys.argv[6], encoding="utf-8").read()

per_message = "--per-message" in sys.argv[7:]
context = ssl.create_default_context(cafile=cafile)


def message_for(i):
    message = EmailMessage()
    message["From"] = "Zaakvoerder <ella@example.be>"
    message["To"] = "Klant %d <klant%d@example.be>" % (i, i)
    message["Subject"] = "Offerte nummer %d voor uw zaak" % i
    message.set_content(body, charset="utf-8", cte="quoted-printable")
    return message


def connect():
    smtp = smtplib.SMTP("127.0.0.1", port)
    smtp.starttls(context=context)
    smtp.login(user, password)
    return smtp


start = time.perf_counter()
if per_message:
    for i in range(count):
        with connect() as smtp:
            smtp.send_message(message_for(i))
else:
    with connect() as smtp:
        for i in range(count):
            smtp.send_message(message_for(i))
print("%.3f" % ((time.perf_counter() - start) * 1000.0))

#!/usr/bin/env python3
"""Reads one message file with python's own e-mail parser and prints what it found as JSON:
the decoded headers, the raw header names, and each leaf part with its file name and bytes."""
import base64
import email
import email.policy
import json
import sys

with open(sys.argv[1], "rb") as f:
    message = email.message_from_binary_file(f, policy=email.policy.default)

parts = []
for part in message.walk():
    if part.is_multipart():
        continue
    payload = part.get_payload(decode=True) or b""
    parts.append({
        "type": part.get_content_type(),
        "charset": part.get_content_charset() or "",
        "filename": part.get_filename() or "",
        "disposition": part.get_content_disposition() or "",
        "base64": base64.b64encode(payload).decode("ascii"),
        "text": part.get_content() if part.get_content_maintype() == "text" else "",
    })

print(json.dumps({
    "headers": {k.lower(): str(v) for k, v in message.items()},
    "names": [k.lower() for k in message.keys()],
    "defects": [type(d).__name__ for d in message.defects],
    "multipart": message.is_multipart(),
    "parts": parts,
}))

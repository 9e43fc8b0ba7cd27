#!/usr/bin/env python3
"""A small Secret Service (org.freedesktop.secrets) on the session bus, for the password tests:
plain sessions, one "default" collection, items created, searched and read. Prints "READY" once
it owns the name; writes every stored item to <out> as JSON; ends when standard input closes."""
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

SERVICE = "org.freedesktop.Secret.Service"
COLLECTION = "org.freedesktop.Secret.Collection"
ROOT = "/org/freedesktop/secrets"
COLLECTION_PATH = ROOT + "/collection/login"
out = sys.argv[1]
items = {}


def dump():
    with open(out, "w") as f:
        json.dump([{"attributes": a, "label": l, "secret": s.decode("utf-8")} for a, l, s in items.values()], f)


class NotSupported(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.DBus.Error.NotSupported"


class Properties(dbus.service.Object):
    props = {}

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.props.get(interface, {})

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.props.get(interface, {})[name]


class Service(Properties):
    def __init__(self, bus):
        super().__init__(bus, ROOT)
        self.props = {SERVICE: {"Collections": dbus.Array([dbus.ObjectPath(COLLECTION_PATH)], signature="o")}}

    @dbus.service.method(SERVICE, in_signature="sv", out_signature="vo")
    def OpenSession(self, algorithm, argument):
        if algorithm != "plain":
            raise NotSupported("only plain")
        return dbus.String("", variant_level=1), dbus.ObjectPath(ROOT + "/session/1")

    @dbus.service.method(SERVICE, in_signature="a{ss}", out_signature="aoao")
    def SearchItems(self, attributes):
        found = [dbus.ObjectPath(p) for p, (a, _, _) in items.items()
                 if all(a.get(k) == v for k, v in attributes.items())]
        return dbus.Array(found, signature="o"), dbus.Array([], signature="o")

    @dbus.service.method(SERVICE, in_signature="aoo", out_signature="a{o(oayays)}")
    def GetSecrets(self, paths, session):
        return dbus.Dictionary({p: (session, dbus.ByteArray(b""), dbus.ByteArray(items[str(p)][2]), "text/plain")
                                for p in paths if str(p) in items}, signature="o(oayays)")

    @dbus.service.method(SERVICE, in_signature="s", out_signature="o")
    def ReadAlias(self, name):
        return dbus.ObjectPath(COLLECTION_PATH if name == "default" else "/")

    @dbus.service.method(SERVICE, in_signature="a{sv}s", out_signature="oo")
    def CreateCollection(self, properties, alias):
        return dbus.ObjectPath(COLLECTION_PATH), dbus.ObjectPath("/")

    @dbus.service.method(SERVICE, in_signature="ao", out_signature="aoo")
    def Unlock(self, paths):
        return dbus.Array(paths, signature="o"), dbus.ObjectPath("/")


class Collection(Properties):
    def __init__(self, bus, path):
        super().__init__(bus, path)
        self.props = {COLLECTION: {"Label": "Login", "Locked": False,
                                   "Items": dbus.Array([], signature="o")}}

    @dbus.service.method(COLLECTION, in_signature="a{sv}(oayays)b", out_signature="oo")
    def CreateItem(self, properties, secret, replace):
        attributes = {str(k): str(v) for k, v in properties["org.freedesktop.Secret.Item.Attributes"].items()}
        label = str(properties.get("org.freedesktop.Secret.Item.Label", ""))
        path = next((p for p, (a, _, _) in items.items() if replace and a == attributes), None)
        path = path or COLLECTION_PATH + "/%d" % (len(items) + 1)
        items[path] = (attributes, label, bytes(secret[2]))
        dump()
        return dbus.ObjectPath(path), dbus.ObjectPath("/")


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
service = Service(bus)
# The collection answers under its own path and under the "default" alias, as clients use both.
collections = [Collection(bus, COLLECTION_PATH), Collection(bus, ROOT + "/aliases/default")]
name = dbus.service.BusName("org.freedesktop.secrets", bus)
loop = GLib.MainLoop()
GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, lambda *a: loop.quit() or False)
print("READY", flush=True)
loop.run()

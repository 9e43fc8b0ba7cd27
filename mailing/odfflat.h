#pragma once

#include <QByteArray>
#include <QString>

// Turns a flat OpenDocument text (".fodt": one readable XML file, as LibreOffice saves it)
// into a package (".ott"/".odt"): content.xml, styles.xml, meta.xml and settings.xml, the
// media type from the root's office:mimetype. The shipped templates are made this way at
// build time, so their source stays readable and diffable. False with the reason.
bool PackFlatOdf(const QByteArray& flat, const QString& packagePath, QString* error);

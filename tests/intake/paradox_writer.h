/*
 * Builds small Paradox tables through pxlib so tests can feed real files to the importer.
 * ParadoxField lists the columns in order, and WriteParadoxTable creates the file. It attaches a
 * memo file when any column is a memo, then inserts each record as one QVariant per column in the
 * same order. It returns false if the file cannot be created or if any record fails to insert.
 */
#pragma once

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QList>
#include <QTime>
#include <QVariant>

#include <cstring>

// pxlib's header declares no C linkage of its own.
extern "C" {
#include <paradox.h>
}

// Writes a Paradox table (and its ".mb" when a field is a memo) with pxlib, for the tests.
// Values by field: QString (text, Windows-1252), qint64, double, bool, QDate, QTime; null
// for an empty field.
struct ParadoxField
{
    const char* name;
    char type;
    int length;
};

inline bool WriteParadoxTable(const QString& file, const QList<ParadoxField>& fields,
                              const QList<QVariantList>& records)
{
    // PX_boot runs once per process, since this static's initializer is the only place that calls
    // it.
    static const bool booted = [] {
        PX_boot();
        return true;
    }();
    Q_UNUSED(booted);
    pxdoc_t* doc = PX_new();
    // pxlib frees the field list and the names with its own allocator.
    auto* list = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * fields.size(), "fields"));
    bool memo = false;
    for (int i = 0; i < fields.size(); ++i) {
        list[i].px_fname = static_cast<char*>(doc->malloc(doc, std::strlen(fields.at(i).name) + 1, "name"));
        std::strcpy(list[i].px_fname, fields.at(i).name);
        list[i].px_ftype = fields.at(i).type;
        list[i].px_flen = fields.at(i).length;
        list[i].px_fdc = 0;
        memo = memo || fields.at(i).type == pxfMemoBLOb;
    }
    const QByteArray name = QFile::encodeName(file);
    // A failed create returns at once, before any record is tried.
    if (PX_create_file(doc, list, int(fields.size()), name.constData(), pxfFileTypNonIndexDB) < 0) {
        PX_delete(doc);
        return false;
    }
    PX_set_value(doc, "codepage", 1252);
    if (memo) {
        QByteArray blob = name;
        // Assumes a three-character extension: "klanten.db" loses ".db" and becomes "klanten.mb".
        blob.chop(3);
        blob += ".mb";
        PX_set_blob_file(doc, blob.constData());
    }
    // Holds the current record's encoded texts so the pointers handed to pxlib stay valid until
    // PX_insert_record for that record returns; it is cleared before each record.
    QList<QByteArray> texts;
    bool ok = true;
    for (const QVariantList& record : records) {
        QList<pxval_t*> values(fields.size());
        texts.clear();
        for (int i = 0; i < fields.size(); ++i) {
            MAKE_PXVAL(doc, values[i]);
            pxval_t* v = values[i];
            const QVariant& value = record.at(i);
            v->type = fields.at(i).type;
            v->isnull = value.isNull() ? 1 : 0;
            if (value.isNull())
                continue;
            switch (fields.at(i).type) {
            case pxfAlpha:
            case pxfMemoBLOb: {
                texts.append(value.toString().toLatin1());
                v->value.str.val = texts.last().data();
                v->value.str.len = int(texts.last().size());
                break;
            }
            case pxfDate:
                v->value.lval = long(value.toDate().toJulianDay() - 1721425);
                break;
            case pxfTime:
                v->value.lval = value.toTime().msecsSinceStartOfDay();
                break;
            case pxfNumber:
            case pxfCurrency:
                v->value.dval = value.toDouble();
                break;
            // The remaining types, long and logical in the tests' fields, take the integer value,
            // so a bool true is stored as 1.
            default:
                v->value.lval = long(value.toLongLong());
                break;
            }
        }
        // The insert comes first so every record is tried even after an earlier failure; ok only
        // records whether any insert failed.
        ok = PX_insert_record(doc, values.data()) >= 0 && ok;
        for (pxval_t* v : values)
            FREE_PXVAL(doc, v);
    }
    PX_close(doc);
    PX_delete(doc);
    return ok;
}

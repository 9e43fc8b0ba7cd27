#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringDecoder>
#include <QStringList>

#include "intake/importsource.h"

// The memo file (".mb") beside a Paradox table. pxlib's own reader of it overruns its stack,
// so we read it: 4 KB blocks, a blob alone in a block (type 2) or sharing one through a table
// of 64 slots (type 3). Every offset and length is checked against the block and the file.
class TParadoxMemoFile
{
public:
    bool Open(const QString& tableFile);
    bool IsOpen() const { return m_file.isOpen(); }
    // The memo a record's field points at: the field's last 10 bytes give the block and slot,
    // the length and a modification count; the bytes before them hold the memo's start, the
    // whole memo when it fits. Empty when the pointer leads nowhere.
    QByteArray Read(const QByteArray& field);

    static constexpr qint64 MaxMemoSize = 16 * 1024 * 1024;

private:
    QFile m_file;
};

// A Paradox table (".db") as a source of records, read through pxlib after the header's sizes
// were checked against the file's length; memos from the ".mb" beside it. Texts are decoded
// with the table's code page.
class TParadoxSource : public TImportSource
{
public:
    explicit TParadoxSource(const QString& file);
    ~TParadoxSource() override;

    // False with a translated message when the file is no readable Paradox table.
    bool Open(QString* error);

    QStringList FieldNames() const override { return m_names; }
    QList<int> FieldTypes() const override { return m_types; }
    bool IsTable() const override { return true; }
    qint64 RecordCount() const override { return m_records; }
    bool Next(QVariantList* values) override;
    qint64 SourceRow() const override { return m_row; }
    QString Error() const override { return m_error; }

private:
    QVariant ValueOf(int field, char* data);

    QString m_fileName;
    void* m_doc = nullptr;     // pxlib's pxdoc_t
    QStringList m_names;
    QList<int> m_types;
    QList<char> m_native;
    QList<int> m_offsets;
    QList<int> m_lengths;
    QList<int> m_decimals;
    QByteArray m_record;
    qint64 m_records = 0;
    qint64 m_row = 0;
    QString m_error;
    QStringDecoder m_decoder;
    TParadoxMemoFile m_memo;
};

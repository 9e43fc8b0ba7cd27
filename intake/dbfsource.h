#pragma once

#include <QList>
#include <QStringDecoder>
#include <QStringList>

#include "intake/dbfmemo.h"
#include "intake/importsource.h"

// A dBase table (".dbf") as a source of records, read through shapelib; memos from the
// ".dbt"/".fpt" beside it. The header's sizes are checked against the file's length before the
// table is opened, so a truncated file gives a message, not a wild read. Texts are decoded
// with the table's code page (Windows-1252 unless it names DOS 437 or 850).
class TDbfSource : public TImportSource
{
public:
    explicit TDbfSource(const QString& file);
    ~TDbfSource() override;

    // False with a translated message when the file is no readable dBase table.
    bool Open(QString* error);

    QStringList FieldNames() const override { return m_names; }
    QList<int> FieldTypes() const override { return m_types; }
    bool IsTable() const override { return true; }
    qint64 RecordCount() const override { return m_records; }
    bool Next(QVariantList* values) override;
    qint64 SourceRow() const override { return m_row; }
    QString Error() const override { return m_error; }

private:
    QString m_fileName;
    void* m_table = nullptr;   // shapelib's DBFHandle
    QStringList m_names;
    QList<int> m_types;
    QList<char> m_native;
    qint64 m_records = 0;
    qint64 m_row = 0;
    QString m_error;
    QStringDecoder m_decoder;
    TDbfMemoFile m_memo;
    bool m_memoMissing = false;
};

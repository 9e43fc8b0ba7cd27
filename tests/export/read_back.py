#!/usr/bin/env python3
"""Reads an exported file with an independent reader and prints its header and rows as JSON,
each value typed as that reader types it: numbers, booleans, dates as "YYYY-MM-DD", texts,
null for an empty value.

  read_back.py csv FILE ENCODING DELIMITER QUOTECHAR TYPES DECIMAL DATEFORMAT TRUE
      TYPES has one letter per column (i integer, f floating, d date, b yes/no, s text);
      CSV holds texts only, so they are read back by the export's display rules.
  read_back.py dbf FILE
  read_back.py xlsx FILE
"""
import csv
import datetime
import json
import sys


def typed(value):
    if isinstance(value, datetime.datetime):
        return value.date().isoformat()
    if isinstance(value, datetime.date):
        return value.isoformat()
    if value == "":
        return None
    return value


def read_csv(path, encoding, delimiter, quotechar, types, decimal, dateformat, true_text):
    quoting = csv.QUOTE_MINIMAL
    if quotechar == "":
        quotechar = '"'
    with open(path, encoding=encoding, newline="") as f:
        rows = list(csv.reader(f, delimiter=delimiter, quotechar=quotechar, quoting=quoting))
    header, body = rows[0], rows[1:]

    def convert(kind, text):
        if text.strip() == "":
            return None
        if kind == "i":
            return int(text)
        if kind == "f":
            return float(text.replace(decimal, "."))
        if kind == "d":
            return datetime.datetime.strptime(text, dateformat).date().isoformat()
        if kind == "b":
            return text == true_text
        return text.replace("<br>", "\n")

    return header, [[convert(k, t) for k, t in zip(types, row)] for row in body]


def read_dbf(path):
    import dbfread
    table = dbfread.DBF(path, char_decode_errors="strict")
    header = list(table.field_names)
    return header, [[typed(record[name]) for name in header] for record in table]


def read_xlsx(path):
    import openpyxl
    sheet = openpyxl.load_workbook(path, read_only=True).worksheets[0]
    rows = [[typed(cell) for cell in row] for row in sheet.iter_rows(values_only=True)]
    return rows[0], rows[1:]


def main(argv):
    kind = argv[1]
    if kind == "csv":
        header, rows = read_csv(*argv[2:])
    elif kind == "dbf":
        header, rows = read_dbf(argv[2])
    elif kind == "xlsx":
        header, rows = read_xlsx(argv[2])
    else:
        raise SystemExit("unknown format " + kind)
    json.dump({"header": header, "rows": rows}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv)

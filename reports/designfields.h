#pragma once

#include "reports/reporttemplate.h"

#include <QList>
#include <QString>

class Tdm;

// The fields the designer's field menus offer: the profile's under "Gebruikersprofiel", then
// the columns of the list number's data set in the groups the list number shows.

struct DesignField
{
    QString caption;   // the column's display label (its name when it has none)
    QString text;      // what a field element prints: the column, "Profielen." + a profile column
    ElementKind kind = ElementKind::Field; // memo columns as memos, pictures as images
};

struct DesignFieldGroup
{
    QString caption;   // Dutch, to translate
    QList<DesignField> fields;
};

// A column of a data set as the menus need it.
struct DesignColumn
{
    QString name;
    QString label;
    int dataType = 0;
    int displayWidth = 10; // characters a list gives it
};

// "Gebruikersprofiel": Naam, Bedrijf, Functie, Postcode, Adres, Plaats, Telefoon Privé,
// Telefoon werk, Fax, Gsm, Email, Web, BTW, Rekeningnr, Creditcard, Hr and Land.
DesignFieldGroup ProfileFieldGroup();

// The data set's columns in the list number's groups: 1 "Contacten"; 6 and 16 "Contacten"
// (the leading columns) and "Producten"; 69 "Producten"; 7, 70-86, 89, 90, 97, 101 and 102
// "Contacten" and "Facturen"; 100 "Kalender"; 9 "?". Internal columns are left out; empty
// groups are not returned.
QList<DesignFieldGroup> DataFieldGroups(int listNumber, const QList<DesignColumn>& columns, int leadingColumns);

// The columns of the list number's data set in the administration (the data set opened the
// way the pipeline prints it, and closed again when it was closed); none when it has no data.
QList<DesignColumn> ListColumns(Tdm& dm, int listNumber, int* leadingColumns);

// Leaves out the field elements whose column is neither one of the columns nor a profile
// column ("Profielen." + name, or the bare name). How many were left out.
int RemoveUnknownFields(ReportTemplate* report, const QList<DesignColumn>& columns);

// The data a template of the list number is designed over, as "Open" leaves it for the
// preview: the document table for list 7; otherwise the list's query, open, the lists of one
// contact's documents over the current contact (1 when there is none). False when the list
// number has no data here or it does not open.
bool OpenDesignData(Tdm& dm, int listNumber);
// The number of the contacts table's current record, 0 when there is none.
qint64 CurrentContactNumber(Tdm& dm);

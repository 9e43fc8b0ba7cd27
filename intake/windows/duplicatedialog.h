#pragma once

#include <QDialog>
#include <QList>

#include "intake/importrun.h"

class QTableWidget;

// "Dubbele gegevens gevonden:": the existing record (OUD) beside the incoming one (NIEUW).
// NIEUW cells may be typed in, or take a value dragged from OUD, before one of the six
// actions is chosen. Closing the window skips the record ("Negeren").
class TDBL : public QDialog
{
    Q_OBJECT
public:
    TDBL(const QList<DuplicateRow>& rows, QWidget* parent = nullptr);

    DuplicateAction Action() const { return m_action; }
    // The rows with the NIEUW values as they stand now.
    QList<DuplicateRow> Rows() const;

    // Shows the dialog for the rows, writes the NIEUW values back and gives the action.
    static DuplicateAction Resolve(QList<DuplicateRow>* rows, QWidget* parent);

private:
    QList<DuplicateRow> m_rows;
    QTableWidget* m_grid = nullptr;
    DuplicateAction m_action = DuplicateAction::Ignore;
};

#pragma once

#include <QDialog>

class QListWidget;

// "Er is een voor het systeem onbekende munt gevonden": the user picks one of the known codes
// for an unknown one. Ok takes the pick; closing otherwise gives an empty text.
class TfrmMuntDlg : public QDialog
{
    Q_OBJECT
public:
    TfrmMuntDlg(const QString& code, const QStringList& known, QWidget* parent = nullptr);
    QString Choice() const;

    // Shows the dialog: the chosen code, or empty when it was closed.
    static QString Choose(const QString& code, const QStringList& known, QWidget* parent);

private:
    QListWidget* m_list = nullptr;
};

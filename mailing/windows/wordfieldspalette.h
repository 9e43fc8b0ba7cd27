#pragma once

#include <QWidget>

#include <functional>

#include "mailing/wordfields.h"

class QComboBox;
class QLabel;
class QPushButton;

// What the palette works with.
struct TWordFieldsSetup
{
    QString templatePath;           // the template open in LibreOffice
    bool existingTemplate = false;  // "Samenvoegen" only for a template that was there already
    QList<TListedColumn> contactColumns;
    QStringList profileColumns;
    QString applicationTitle;
    // "Samenvoegen": merges the template.
    std::function<void(const QString& templatePath)> merge;
};

// The field palette beside LibreOffice while a merge template is edited (in place of a
// toolbar inside the word processor): choosing a contact or profile field puts its bookmark
// name on the clipboard and says how to insert it; "Alles verwijderen" takes every field
// bookmark out of the template; "Adresblok" offers the address block's bookmark; "Samenvoegen"
// merges the template.
class TfrmWordFields : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmWordFields(TWordFieldsSetup setup, QWidget* parent = nullptr);

    QComboBox* ContactFields() const { return m_contactFields; }
    QComboBox* ProfileFields() const { return m_profileFields; }
    QString Hint() const;
    QString TemplatePath() const { return m_setup.templatePath; }

    // "Alles verwijderen" after the question; true when the bookmarks were taken out.
    bool RemoveAllFields();

private:
    void Offer(const QString& bookmark);

    TWordFieldsSetup m_setup;
    QComboBox* m_contactFields = nullptr;
    QComboBox* m_profileFields = nullptr;
    QLabel* m_hint = nullptr;
};

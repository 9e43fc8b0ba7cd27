/*
 * Builds the floating field palette that sits beside LibreOffice: two drop-down lists of contact
 * and profile fields, whose items carry their bookmark names as item data, plus buttons for the
 * address block, for removing all fields and, for an existing template, for merging. Choosing an
 * item or the address block calls Offer, which puts the bookmark name on the clipboard and
 * rewrites the hint to tell the user to paste it as a bookmark. RemoveAllFields asks first and
 * then changes the template file through RemoveFieldBookmarks. The setup is kept whole, so the
 * template path and merge callback are read from it at each click.
 */
#include "mailing/windows/wordfieldspalette.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/messages.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "mailing/wordtemplates.h"

namespace {

// The tooltip is also the placeholder text, which shows while no item is chosen; the constructor
// sets the index to -1 for that.
QComboBox* FieldList(QWidget* parent, const char* name, const QString& tooltip)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->setToolTip(tooltip);
    list->setMinimumWidth(160);
    list->setPlaceholderText(tooltip);
    return list;
}

// Caption and tooltip are translated here, so callers pass the untranslated NL texts.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption, const QString& tooltip)
{
    auto* button = new QPushButton(Translate(caption), parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(Translate(tooltip));
    return button;
}

}  // namespace

TfrmWordFields::TfrmWordFields(TWordFieldsSetup setup, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_setup(std::move(setup))
{
    setObjectName(QStringLiteral("TfrmWordFields"));
    setWindowTitle(FillPlaceholders(Translate(NL("%s link voor LibreOffice")), {m_setup.applicationTitle}) + QStringLiteral(" - ")
                   + QFileInfo(m_setup.templatePath).fileName());

    m_contactFields = FieldList(this, "cbContactVelden", Translate(NL("Selecteer hier een contactveld")));
    // Only the columns MergeableContactFields accepts are listed. The shown text is translated,
    // but the item data keeps the untranslated name in bookmark form: "Telephone private" becomes
    // X_Telephone_private.
    for (const QString& field : MergeableContactFields(m_setup.contactColumns))
        m_contactFields->addItem(Translate(field), BookmarkOfField(TBookmarkSource::Contact, field));
    m_profileFields = FieldList(this, "cbGebruikersVelden", Translate(NL("Selecteer hier een gebruikersveld")));
    // Every profile column is listed as given, with a translated prefix in the shown text; its
    // bookmark starts with Y_.
    for (const QString& field : m_setup.profileColumns)
        m_profileFields->addItem(Translate(NL("Mijn")) + QLatin1Char(' ') + Translate(field),
                                 BookmarkOfField(TBookmarkSource::Profile, field));
    // activated fires on each user pick, even of the item already shown, so the same field can be
    // offered again; with no current item, even the first entry counts as a choice.
    for (QComboBox* list : {m_contactFields, m_profileFields}) {
        list->setCurrentIndex(-1);
        connect(list, &QComboBox::activated, this, [this, list](int index) {
            if (index >= 0)
                Offer(list->itemData(index).toString());
        });
    }

    QPushButton* removeAll = Button(this, "btnAllesVerwijderen", NL("Alles verwijderen"),
                                    NL("Alle velden uit het huidige document verwijderen"));
    removeAll->setMinimumWidth(140);
    connect(removeAll, &QPushButton::clicked, this, &TfrmWordFields::RemoveAllFields);
    QPushButton* addressBlock = Button(this, "btnAdresblok", NL("Adresblok"), NL("Adresblok in document toevoegen"));
    // The address block is offered as the contact bookmark X_ABLOK, which IsAddressBlockField
    // recognises during the merge.
    connect(addressBlock, &QPushButton::clicked, this,
            [this] { Offer(BookmarkOfField(TBookmarkSource::Contact, QStringLiteral("ABLOK"))); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(removeAll);
    buttons->addWidget(addressBlock);
    // The merge button exists only for an existing template, and its click does nothing when no
    // merge callback was given.
    if (m_setup.existingTemplate) {
        QPushButton* merge = Button(this, "btnSamenvoegen", NL("Samenvoegen"),
                                    NL("Opmaken van documenten en samenvoegen tot één LibreOffice-document"));
        connect(merge, &QPushButton::clicked, this, [this] {
            if (m_setup.merge)
                m_setup.merge(m_setup.templatePath);
        });
        buttons->addWidget(merge);
    }
    buttons->addStretch();

    m_hint = new QLabel(Translate(NL("Kies een veld: de naam van zijn bladwijzer komt op het klembord.")), this);
    m_hint->setObjectName(QStringLiteral("labHint"));
    m_hint->setWordWrap(true);

    auto* lists = new QHBoxLayout;
    lists->addWidget(m_contactFields);
    lists->addWidget(m_profileFields);
    // The hint's minimum width sets the palette's width, since the lists and buttons are narrower.
    m_hint->setMinimumWidth(480);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttons);
    layout->addWidget(m_hint);
}

QString TfrmWordFields::Hint() const
{
    return m_hint->text();
}

// Replaces whatever was on the clipboard. The hint names the bookmark, so after choosing Company
// from the contact list it shows X_Company.
void TfrmWordFields::Offer(const QString& bookmark)
{
    QApplication::clipboard()->setText(bookmark);
    m_hint->setText(FillPlaceholders(
        Translate(NL("%s staat op het klembord. Kies in LibreOffice Invoegen > Bladwijzer en plak die naam.")), {bookmark}));
    // The wrapped hint may need another line.
    adjustSize();
}

// Returns false for any answer but the first button, as for a failed removal. On failure, the
// error text from RemoveFieldBookmarks is shown and the hint stays as it was.
bool TfrmWordFields::RemoveAllFields()
{
    const QString question = FillPlaceholders(Translate(NL("Alle velden uit %s verwijderen?")),
                                              {QFileInfo(m_setup.templatePath).fileName()});
    if (Ask(question, false) != AskFirst)
        return false;
    QString error;
    if (!RemoveFieldBookmarks(m_setup.templatePath, &error)) {
        ShowNotice(error, false);
        return false;
    }
    m_hint->setText(Translate(NL("De velden zijn uit het sjabloon verwijderd.")));
    return true;
}

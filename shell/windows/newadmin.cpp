/*
 * A dialog for making a new administration. The constructor builds the name box, the template
 * list, the preview picture and the VAT-inclusive check box, then Prepare fills the list from the
 * datadefs folder. Changing the chosen template reloads the picture through ShowPreview. OK trims
 * the name, requires both a name and a template, checks the name, and closes only when the create
 * callback reports success.
 */
#include "shell/windows/newadmin.h"

#include "data/newadministration.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/translate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>

TdlNewAdmin::TdlNewAdmin(Create create, QWidget* parent)
    : TfrmDefaultDialog(parent)
    , m_create(std::move(create))
{
    setObjectName(QStringLiteral("dlNewAdmin"));
    setWindowTitle(QStringLiteral("Admin"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edNaam"));
    // Names are limited to 60 characters.
    m_name->setMaxLength(60);
    m_templates = new QComboBox(this);
    m_templates->setObjectName(QStringLiteral("cbSjabloon"));
    form->addRow(NL("Naam"), m_name);
    form->addRow(NL("Sjabloon"), m_templates);
    layout->addLayout(form);
    auto* previewCaption = new QLabel(NL("Voorbeeld"), this);
    layout->addWidget(previewCaption);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("imVoorbeeld"));
    m_preview->setFixedSize(320, 200);
    m_preview->setScaledContents(true);
    m_preview->setFrameShape(QFrame::Box);
    layout->addWidget(m_preview);
    m_vat = new QCheckBox(NL("Deze Administratie werkt  BTW inclusief"), this);
    m_vat->setObjectName(QStringLiteral("cbBTWi"));
    layout->addWidget(m_vat);
    layout->addWidget(OkCancelButtons(this));
    // Connected before Prepare, so filling the list already loads a picture. Prepare also calls
    // ShowPreview itself, which covers an empty list.
    connect(m_templates, &QComboBox::currentIndexChanged, this, &TdlNewAdmin::ShowPreview);
    Prepare();
}

void TdlNewAdmin::Prepare()
{
    m_name->clear();
    m_templates->clear();
    const QStringList names = AdministrationTemplates(ProgramFolder() + QStringLiteral("datadefs/"));
    m_templates->addItems(names);
    int chosen = 0;
    // The last template named "standaard", in any case, becomes the default choice; otherwise the
    // first one does.
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(QStringLiteral("standaard"), Qt::CaseInsensitive) == 0)
            chosen = i;
    // An empty list leaves no choice (index -1), and ShowPreview then clears the picture.
    m_templates->setCurrentIndex(names.isEmpty() ? -1 : chosen);
    ShowPreview();
}

void TdlNewAdmin::ShowPreview()
{
    const QString base = ProgramFolder() + QStringLiteral("datadefs/") + m_templates->currentText();
    // A .bmp picture is preferred, and the .jpg is tried only when no .bmp exists. The picture is
    // cleared when neither exists or when no template is chosen.
    QString file = base + QStringLiteral(".bmp");
    if (!QFileInfo::exists(file))
        file = base + QStringLiteral(".jpg");
    m_preview->setPixmap(m_templates->currentIndex() >= 0 && QFileInfo::exists(file) ? QPixmap(file) : QPixmap());
}

void TdlNewAdmin::accept()
{
    const QString name = m_name->text().trimmed();
    const QString templateName = m_templates->currentText();
    // The name is cleared before the checks, so every failed OK leaves the box empty.
    m_name->clear();
    if (templateName.isEmpty() || name.isEmpty()) {
        ShowNotice(NL("Kies naam en sjabloon voor administratie!"));
        return;
    }
    QString message;
    if (!CheckNewAdministrationName(name, &message)) {
        ShowNotice(message, false);
        return;
    }
    // Without a create callback, or when it returns false, the dialog stays open.
    if (m_create && m_create(name, templateName, m_vat->isChecked()))
        TfrmDefaultDialog::accept();
}

/*
 * Builds a modal picker that names the unknown currency code and lists the known ones below it,
 * with Ok and a double-click both accepting. Choose runs it modally and turns anything other than
 * acceptance into empty text, which callers read as no choice.
 */
#include "intake/windows/currencydialog.h"

#include "foundation/translate.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmMuntDlg::TfrmMuntDlg(const QString& code, const QStringList& known, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMuntDlg"));
    setWindowTitle(Translate(NL("Munt")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Translate(NL("Er is een voor het systeem onbekende munt gevonden: ")) + code, this));
    layout->addWidget(new QLabel(Translate(NL("Kies in onderstaande lijst een van de systeemmunten:")), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lbMunten"));
    m_list->addItems(known);
    // Preselecting the first code means Ok without a click takes it. With an empty list there is
    // no current item, so Choice gives empty text.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    layout->addWidget(m_list);
    auto* ok = new QPushButton(Translate(NL("ok")), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

QString TfrmMuntDlg::Choice() const
{
    const QListWidgetItem* item = m_list->currentItem();
    return item ? item->text() : QString();
}

QString TfrmMuntDlg::Choose(const QString& code, const QStringList& known, QWidget* parent)
{
    TfrmMuntDlg dialog(code, known, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.Choice() : QString();
}

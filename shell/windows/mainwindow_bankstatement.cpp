// "Rekeninguittreksel inlezen" in the documents module: the statement file, the statement
// window over the open administration, the history entry of each booked payment and the
// contact's new account through the contact table.

#include "shell/windows/mainwindow.h"
#include "shell/windows/mainwindow_documents.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>

#include "data/administration.h"
#include "data/documentbinder.h"
#include "data/dm.h"
#include "data/recordrules.h"
#include "data/engine/field.h"
#include "data/engine/table.h"
#include "data/shareddb.h"
#include "documents/factuur.h"
#include "documents/windows/bankstatementdialog.h"
#include "documents/windows/documentpage.h"
#include "foundation/messages.h"
#include "foundation/translate.h"
#include "selections/history.h"

namespace {

// The menu text used to find the statement item in the Extra menu.
const QString kStatementItem = QStringLiteral("Rekeninguittreksel inlezen");

// Returns the chosen path, or an empty string when the dialog is cancelled. The filter offers
// statement files (*.cod *.coda *.txt *.xml) and then all files.
QString AskStatementFile(QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent, Translate(NL("Rekeninguittreksel inlezen")), QDir::homePath(),
                                        Translate(NL("Rekeninguittreksels")) + QStringLiteral(" (*.cod *.coda *.txt *.xml);;")
                                            + Translate(NL("Alle bestanden")) + QStringLiteral(" (*)"));
}

} // namespace

void TfrmMain::ConnectBankStatementCommands()
{
    // Kept as a member so the file question can be replaced.
    chooseStatementFile = [this] { return AskStatementFile(this); };
    if (QAction* item = FindMenuAction(m_popExtra, kStatementItem))
        connect(item, &QAction::triggered, this, &TfrmMain::ReadBankStatement);
}

// Returns true only when the statement window booked at least one payment. It needs an open
// administration, module 7 and the BankStatements feature. It returns false when no file is chosen
// or the file cannot be read.
bool TfrmMain::ReadBankStatement()
{
    if (!m_admin || m_admin->Status() != asOpen || m_module != 7 || !IsFeatureAvailable(TFeature::BankStatements))
        return false;
    // A document being edited is saved first, so the statement works on stored data.
    if (auto& save = m_dm->Rules().Hooks().saveEditedDocument)
        save();
    const QString file = chooseStatementFile ? chooseStatementFile() : QString();
    if (file.isEmpty())
        return false;
    TDatabase* db = m_dm->Database();
    TBankStatementSetup setup;
    setup.database = db;
    setup.administrationFolder = m_dm->AdministrationFolder();
    setup.vatInclusive = m_admin->VatInclusive();
    // With no main currency set, EUR is used.
    setup.currency = m_settings.mainCurrency.isEmpty() ? QStringLiteral("EUR") : m_settings.mainCurrency;
    // The administration's own accounts come from the AccountNr of its profile in shared.profiles.
    // They let the window tell its own accounts apart.
    setup.ownAccounts = AccountsOfProfile(
        OwnProfileOf(db->sql(), m_admin->Name(), QStringLiteral("shared.profiles")).value(QStringLiteral("AccountNr")).toString());
    setup.runChooser = runChooser;
    const THistoryPlace history = HistoryPlaceOf(*m_dm);
    setup.writeHistory = [history](const PaymentTarget& target, const QString& note, QString* error) {
        // A payment without a contact (id ≤ 0) counts as written and adds no history entry.
        return target.contactId <= 0
               || AddHistoryEntry(history, htNote, target.contactId, target.contactName, 0, note, target.number, error);
    };
    setup.storeContactAccount = [this](qint64 contactId, const QString& account, QString* error) {
        return StoreContactAccount(contactId, account, error);
    };
    bool booked = false;
    // `booked` is captured by reference and the window runs and ends within this method, so the
    // flag is read after exec.
    setup.booked = [this, &booked] {
        booked = true;
        // The payments were written on the connection: the list and the shown document read them again.
        m_dm->TabFact->Refresh();
        // A document in Edit state is not reshown, so its unsaved changes are not replaced by the
        // stored version.
        if (m_documents && m_documents->factuur->State() != TFactuur::Edit)
            m_documents->binder->ShowCurrent();
        m_documentPage->RefreshHeader();
    };
    TdlBankStatement window(std::move(setup), this);
    if (!window.ReadFile(file))
        return false;
    if (runBankStatement)
        runBankStatement(window);
    else
        window.exec();
    return booked;
}

// Moves the contact table to the contact with this nummer, sets AccountNr and posts the change. On
// any failure it cancels the edit and reports the table's last error. Either way the table's
// current record has moved to that contact when it was found.
bool TfrmMain::StoreContactAccount(qint64 contactId, const QString& account, QString* error)
{
    TTable* contacts = m_dm->tabContacts;
    if (!contacts->Active() || !contacts->Locate(QStringLiteral("nummer"), QVariant(contactId))) {
        *error = Translate(NL("Het contact is niet gevonden: het rekeningnummer is niet bewaard"));
        return false;
    }
    TField* field = contacts->FindField(QStringLiteral("AccountNr"));
    if (!field || !contacts->Edit() || !field->SetValue(account) || !contacts->Post()) {
        *error = contacts->LastError();
        contacts->Cancel();
        return false;
    }
    return true;
}

/*
 * Wires the record rules into the data module's tables. The constructor installs event handlers on
 * the contact, product, document, line, calendar, history and profile tables; the handlers fill
 * defaults, apply value rules, number records, write audit lines and update windows. An identifier
 * is put into the first column when a record is created, so it can be shown, and is taken again
 * and stored in the counter when an insert is posted. Settings are read on first use and read
 * again whenever the data module's binding changes. Window work goes through the optional hooks in
 * m_hooks, each skipped while empty, and runs only for the module on screen.
 */
#include "data/recordrules.h"
#include "data/recordvaluerules.h"

#include "data/administration.h"
#include "data/auditlog.h"
#include "data/counters.h"
#include "data/dm.h"
#include "data/documentnumbers.h"
#include "data/modules.h"
#include "documents/currency.h"
#include "documents/doclist.h"
#include "documents/documentheader.h"
#include "documents/paymentreference.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/translate.h"

#include <QDate>
#include <QDateTime>

#include <memory>

namespace {

// Names of the lookup and calculated columns added to the document table below; the quick search
// matches the same names.
const QString kFnrDatum = QStringLiteral("FNR+DATUM");
const QString kTotValIncTB = QStringLiteral("totvalincTB");
const QString kKlantNaam = QStringLiteral("KLANTNAAM");

bool IsEditing(const TDataSet& dataSet)
{
    // Edit and Insert are the states that have a pending record.
    return dataSet.State() == TDataSetState::Edit || dataSet.State() == TDataSetState::Insert;
}

// Sets the column when the table has it.
void SetIfPresent(TDataSet& dataSet, const QString& name, const QVariant& value)
{
    if (TField* field = dataSet.FindField(name))
        field->SetValue(value);
}

// A record being edited is stored before the table closes; an untouched one is dropped.
void PostPending(TDataSet& dataSet)
{
    // CheckBrowseMode ends a pending edit or insert; a browsing data set is left alone.
    if (IsEditing(dataSet))
        dataSet.CheckBrowseMode();
}

TTable& AsTable(TDataSet& dataSet)
{
    // Every handler below is installed on a TTable, so the data set passed in is cast back without
    // a check.
    return static_cast<TTable&>(dataSet);
}

} // namespace

QString ComposeComName(const QString& company, const QString& name, const QString& givenName)
{
    // Company first, then name and given name, each trimmed, so empty parts leave no double
    // spaces: "Shop", "Smith", "Ann" gives "Shop Smith Ann". The result is cut to 99 characters.
    const QString firm = company.trimmed();
    const QString person = QString(name.trimmed() + QLatin1Char(' ') + givenName.trimmed()).trimmed();
    const QString result = firm.isEmpty() ? person : firm + QLatin1Char(' ') + person;
    return result.trimmed().left(99);
}

TRecordRules::TRecordRules(Tdm& dm) : m_dm(dm)
{
    // Contacts and products follow one pattern: defaults on a new record, value rules and an
    // identifier before post, pending edits posted on close, and window updates on each data
    // change.
    TTable* contacts = dm.tabContacts;
    contacts->OnNewRecord = [this](TDataSet& d) { ContactNewRecord(AsTable(d)); };
    contacts->BeforePost = [this](TDataSet& d) { ContactBeforePost(AsTable(d)); };
    contacts->BeforeClose = [](TDataSet& d) { PostPending(d); };
    // The module number passed here is the one RecordWindowChange requires to be on screen.
    contacts->OnDataChange = [this](TDataSet& d, TField*) { RecordWindowChange(AsTable(d), 1); };

    TTable* products = dm.tabProducts;
    products->OnNewRecord = [this](TDataSet& d) { ProductNewRecord(AsTable(d)); };
    products->BeforePost = [this](TDataSet& d) { ProductBeforePost(AsTable(d)); };
    products->BeforeClose = [](TDataSet& d) { PostPending(d); };
    products->OnDataChange = [this](TDataSet& d, TField*) { RecordWindowChange(AsTable(d), 6); };

    TTable* documents = dm.TabFact;
    // KLANTNAAM shows the ComName of the contact whose nummer equals the document's F_CID;
    // FNR+DATUM and totvalincTB are filled in DocumentCalcFields.
    documents->AddLookupField(kKlantNaam, ftText, 101, QStringLiteral("F_CID"), contacts, QStringLiteral("nummer"),
                              QStringLiteral("ComName"));
    documents->AddCalculatedField(kFnrDatum, ftText)->SetDisplayLabel(QStringLiteral("Fnr+Datum+Totaal"));
    documents->AddCalculatedField(kTotValIncTB, ftText)->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    documents->OnNewRecord = [this](TDataSet& d) { DocumentNewRecord(AsTable(d)); };
    documents->BeforePost = [this](TDataSet& d) { DocumentBeforePost(AsTable(d)); };
    documents->AfterPost = [this](TDataSet& d) { DocumentAfterPost(AsTable(d)); };
    documents->BeforeDelete = [this](TDataSet& d) { DocumentBeforeDelete(AsTable(d)); };
    documents->OnCalcFields = [this](TDataSet& d) { DocumentCalcFields(d); };
    documents->OnDataChange = [this](TDataSet& d, TField*) { DocumentWindowChange(AsTable(d)); };
    // The open document's edits are saved before the cursor moves and before the table opens or
    // closes, so they stay with the record they were made on.
    auto saveDocument = [this](TDataSet&) {
        if (m_hooks.saveEditedDocument)
            m_hooks.saveEditedDocument();
    };
    documents->BeforeScroll = saveDocument;
    documents->BeforeOpen = saveDocument;
    // On close, the document is saved first and any pending record is posted after.
    documents->BeforeClose = [saveDocument](TDataSet& d) {
        saveDocument(d);
        PostPending(d);
    };

    TTable* lines = dm.TabFL;
    lines->OnNewRecord = [this](TDataSet& d) { LineNewRecord(AsTable(d)); };
    // A line gets its identifier only when it is posted as new; an edited line keeps its own.
    lines->BeforePost = [this](TDataSet& d) {
        if (d.State() == TDataSetState::Insert)
            AllocateIdentifier(AsTable(d));
    };
    // Each posted line is written to the faclijn audit file.
    lines->AfterPost = [this](TDataSet& d) { Audit(AsTable(d), QStringLiteral("faclijn")); };
    // A failed line post is shown at once and the post is aborted.
    lines->OnPostError = [](TDataSet&, const QString& error, TDataAction& action) {
        ShowNotice(error, false);
        action = TDataAction::Abort;
    };

    // Calendar, history and profiles: an identifier unless the first column numbers itself.
    for (TTable* table : {dm.tabCalendar, dm.TabLog, dm.Profielen}) {
        // A new record shows an identifier; the insert post takes one again and stores the
        // counter.
        table->OnNewRecord = [this](TDataSet& d) { ShowIdentifier(AsTable(d)); };
        table->BeforePost = [this](TDataSet& d) {
            if (d.State() == TDataSetState::Insert)
                AllocateIdentifier(AsTable(d));
        };
    }
}

QString TRecordRules::AdminIni() const
{
    return m_dm.AdministrationFolder() + QStringLiteral("admin.ini");
}

const TRecordSettings& TRecordRules::Settings()
{
    // The cached settings serve until the data module's binding changes, then they are read again
    // on the next call.
    if (!m_settingsRead || m_settingsBinding != m_dm.Binding())
        ReloadSettings();
    return m_settings;
}

void TRecordRules::ReloadSettings()
{
    // The data module's own folder wins; an empty one falls back to DataFolder().
    const QString dataFolder = m_dm.DataFolder().isEmpty() ? DataFolder() : m_dm.DataFolder();
    m_settings = ReadRecordSettings(dataFolder + QStringLiteral("ovra.ini"), AdminIni(), dataFolder);
    m_settingsBinding = m_dm.Binding();
    m_settingsRead = true;
}

int TRecordRules::CurrentModule() const
{
    // Without a currentModule callback, or with no current module, the number is 0.
    const TModule* module = m_dm.currentModule ? m_dm.currentModule() : nullptr;
    return module ? module->Number() : 0;
}

bool TRecordRules::UiActive(TDataSet& dataSet, int module) const
{
    // Window handlers run only in run phase 1, for a table not tagged 1, while its module is the
    // one on screen.
    return RunPhase() == 1 && dataSet.Tag() != 1 && CurrentModule() == module;
}

bool TRecordRules::ContactListActive() const
{
    // The hook decides when it is installed; otherwise the data module's activeContactList counts
    // as active when it is nonzero.
    if (m_hooks.contactListOrSelectionActive)
        return m_hooks.contactListOrSelectionActive();
    return m_dm.activeContactList != 0;
}

// --- identifiers ---

// Puts the next identifier into the table's first column; *id stays 0 when the column numbers
// itself.
bool TRecordRules::PutNextIdentifier(TTable& table, qint64* id)
{
    *id = 0;
    TField* key = table.Field(0);
    // An ftAutoInc key is numbered by the database, so nothing is put and the call succeeds with
    // *id at 0.
    if (!key || key->DataType() == ftAutoInc)
        return true;
    QString error;
    *id = NextRecordId(table, true, AdminIni(), &error);
    // A non-positive number, or one the key will not take, aborts with NextRecordId's error, or
    // with the table's last error when that is empty.
    if (*id <= 0 || !key->SetValue(*id)) {
        table.Abort(error.isEmpty() ? table.LastError() : error);
        return false;
    }
    return true;
}

bool TRecordRules::ShowIdentifier(TTable& table)
{
    qint64 id = 0;
    return PutNextIdentifier(table, &id);
}

bool TRecordRules::AllocateIdentifier(TTable& table)
{
    // Runs inside the post's immediate transaction: no other program can store a record or
    // move the counter until this post has committed or rolled back.
    qint64 id = 0;
    if (!PutNextIdentifier(table, &id))
        return false;
    // A counter that cannot be written leaves the identifier sound (MAX + 1 under the lock).
    if (id > 0)
        StoreCounter(table, id, AdminIni());
    return true;
}

void TRecordRules::EmptyDefaults(TDataSet& dataSet)
{
    // Only null, non-calculated columns are touched: booleans become false, and float columns with
    // PRICE in their upper-cased name become 0.0. Values already set stay.
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField* field = dataSet.Field(i);
        if (!field || field->IsCalculated() || !field->IsNull())
            continue;
        if (field->DataType() == ftBoolean)
            field->SetValue(false);
        else if (IsFloatType(field->DataType()) && field->FieldName().toUpper().contains(QLatin1String("PRICE")))
            field->SetValue(0.0);
    }
}

// --- contacts ---

void TRecordRules::ContactNewRecord(TTable& table)
{
    // The explorer selection is reset before the identifier is shown.
    if (m_hooks.resetExplorerSelection)
        m_hooks.resetExplorerSelection();
    // When no identifier can be put, the defaults are not set either.
    if (!ShowIdentifier(table))
        return;
    SetIfPresent(table, QStringLiteral("CreatingDate"), QDate::currentDate());
    SetIfPresent(table, QStringLiteral("LISTS"), QStringLiteral("0"));
    SetIfPresent(table, QStringLiteral("ICON"), 0);
    // The empty defaults belong to the new record itself, so an untouched new record stays
    // untouched (and is dropped when the user moves away).
    EmptyDefaults(table);
}

void TRecordRules::ContactBeforePost(TTable& table)
{
    if (m_hooks.normaliseListMembership)
        m_hooks.normaliseListMembership(table, 1);
    // List membership is normalised first; then the contact value rules run, told whether a
    // contact list is active, and an insert allocates its identifier last.
    TDataSetValues values(table);
    ApplyContactValueRules(values, ContactListActive());
    if (table.State() == TDataSetState::Insert)
        AllocateIdentifier(table);
}

// --- products ---

void TRecordRules::ProductNewRecord(TTable& table)
{
    // Currency and creation date are set before the identifier, so they are there even when
    // numbering fails.
    SetIfPresent(table, QStringLiteral("P_CURRENCY"), Settings().MainCurrency());
    SetIfPresent(table, QStringLiteral("P_CREATINGDATE"), QDate::currentDate());
    if (!ShowIdentifier(table))
        return;
    SetIfPresent(table, QStringLiteral("LISTS"), QStringLiteral("0"));
    EmptyDefaults(table);
}

void TRecordRules::ProductBeforePost(TTable& table)
{
    if (m_hooks.normaliseListMembership)
        m_hooks.normaliseListMembership(table, 6);
    const TRecordSettings& settings = Settings();
    TDataSetValues values(table);
    // ApplyProductValueRules returns the currency code it does not know, or an empty string when
    // the code is known.
    const QString unknown = ApplyProductValueRules(values, settings, KnownCurrencyCodes(settings));
    // Shown once the record is stored: a window must not hold the write lock.
    if (TDatabase* db = table.Database(); db && !unknown.isEmpty())
        db->AfterCommit([notice = UnknownCurrencyNotice(unknown)] { ShowNotice(notice, false); });
    if (table.State() == TDataSetState::Insert)
        AllocateIdentifier(table);
}

TBulkValueRules TRecordRules::BulkValueRules(int module)
{
    // Rules for changing many records at once: the columns the value rules use and a function that
    // applies them to each record. Modules other than 1 and 6 get empty rules.
    TBulkValueRules rules;
    if (module == 1) {
        rules.columns = ContactValueRuleColumns();
        // Whether a contact list is active is read once, when the rules are built, and used for
        // every record.
        rules.apply = [listActive = ContactListActive()](TRecordValues& record) {
            ApplyContactValueRules(record, listActive);
        };
    } else if (module == 6) {
        rules.columns = ProductValueRuleColumns();
        // Shared by apply and report: each unknown currency code is collected once, however many
        // records carry it. report shows them in one notice, such as "ABC, XYZ", then clears the
        // list.
        auto unknown = std::make_shared<QStringList>();
        // A copy of the settings and of the known codes is captured, so every record is judged
        // against the same settings.
        rules.apply = [settings = Settings(), known = KnownCurrencyCodes(Settings()), unknown](TRecordValues& record) {
            const QString code = ApplyProductValueRules(record, settings, known);
            if (!code.isEmpty() && !unknown->contains(code))
                unknown->append(code);
        };
        rules.report = [unknown] {
            if (!unknown->isEmpty())
                ShowNotice(UnknownCurrencyNotice(unknown->join(QStringLiteral(", "))), false);
            unknown->clear();
        };
    }
    return rules;
}

// --- documents ---

void TRecordRules::DocumentNewRecord(TTable& table)
{
    if (m_hooks.enableDocumentGrid)
        m_hooks.enableDocumentGrid();
    if (!ShowIdentifier(table))
        return;
    const TRecordSettings& settings = Settings();
    // A new document starts as a sales invoice dated today in the main currency. Its dates,
    // currency, payment and lock come from that header, and a header without a prepayment sets
    // F_PREPAYED to 0.
    const DocumentHeader header = NewDocumentHeader(0, DT_SALESINVOICE, 0, settings.MainCurrency(),
                                                    QDate::currentDate(), settings.setup.options);
    SetIfPresent(table, QStringLiteral("F_FACDATE"), header.F_FACDATE);
    SetIfPresent(table, QStringLiteral("F_EXPDATE"), header.F_EXPDATE);
    SetIfPresent(table, QStringLiteral("F_CURRENCY"), header.F_CURRENCY);
    SetIfPresent(table, QStringLiteral("F_PREPAYED"), header.F_PREPAYED.value_or(0.0));
    SetIfPresent(table, QStringLiteral("F_PAYED"), header.F_PAYED);
    SetIfPresent(table, QStringLiteral("F_LOCKED"), header.F_LOCKED);
}

void TRecordRules::DocumentBeforePost(TTable& table)
{
    // F_TYPE is read first because it decides both the numbering and the structured reference.
    const int type = table.FieldByName(QStringLiteral("F_TYPE"))->AsInteger();
    if (table.State() == TDataSetState::Insert) {
        // When no identifier can be allocated, the rest of the post's work is skipped.
        if (!AllocateIdentifier(table))
            return;
        if (IsNumberedDocumentType(type)) {
            QString refusal;
            // Numbered types take the next document number; an empty result means it was refused,
            // with the reason in refusal.
            const QString number = NextDocumentNumber(table.Database(), AdminIni(), type, false, &refusal);
            if (number.isEmpty()) {
                // Rare and the user must act on it, so it is told at once, like a line's failed post.
                ShowNotice(refusal, false);
                table.Abort(refusal);
                return;
            }
            table.FieldByName(QStringLiteral("F_FACNR"))->SetValue(number);
        }
    }
    // Runs on inserts and edits alike.
    PutStructuredReference(table, type);
}

void TRecordRules::PutStructuredReference(TTable& table, int type)
{
    // Derived from the number on every post: it follows a changed number, and a duplicated or
    // converted document never keeps its source's.
    TField* reference = table.FindField(QStringLiteral("F_OGM"));
    if (!reference)
        return;
    // A type without a structured reference gets null, and so does a number whose reference comes
    // out empty.
    const QString text = HasStructuredReference(type)
                             ? StructuredReference(table.FieldByName(QStringLiteral("F_FACNR"))->AsString())
                             : QString();
    const QVariant wanted = text.isEmpty() ? QVariant() : QVariant(text);
    // The field is written only when it differs, so a post that changes nothing else leaves it
    // untouched.
    if (reference->AsVariant() != wanted)
        reference->SetValue(wanted);
}

void TRecordRules::DocumentAfterPost(TTable& table)
{
    // The document view is refreshed unless the table is tagged 1; the audit line is written
    // either way.
    if (table.Tag() != 1 && m_hooks.refreshDocumentView)
        m_hooks.refreshDocumentView();
    Audit(table, QStringLiteral("factuur"));
}

void TRecordRules::DocumentBeforeDelete(TTable& table)
{
    // Inside the delete's transaction: a delete that fails gives nothing back.
    ReleaseDocumentNumber(table.Database(), AdminIni(), table.FieldByName(QStringLiteral("F_TYPE"))->AsInteger(),
                          table.FieldByName(QStringLiteral("F_FACNR"))->AsString(), documentsBeingMoved);
}

void TRecordRules::DocumentCalcFields(TDataSet& dataSet)
{
    const TRecordSettings& settings = Settings();
    DocumentHeader header;
    // The header is built from the current record: a null date and a null prepaid amount stay
    // unset, and the other columns are read as they are.
    header.F_FACNR = dataSet.FieldByName(QStringLiteral("F_FACNR"))->AsString();
    if (TField* date = dataSet.FieldByName(QStringLiteral("F_FACDATE")); !date->IsNull())
        header.F_FACDATE = date->AsDate();
    header.F_CURRENCY = dataSet.FieldByName(QStringLiteral("F_CURRENCY"))->AsString();
    header.F_PAYED = dataSet.FieldByName(QStringLiteral("F_PAYED"))->AsBoolean();
    header.F_TOTVAL = dataSet.FieldByName(QStringLiteral("F_TOTVAL"))->AsFloat();
    header.F_TOTEURO = dataSet.FieldByName(QStringLiteral("F_TOTEURO"))->AsFloat();
    header.F_VATCOEF = dataSet.FieldByName(QStringLiteral("F_VATCOEF"))->AsFloat();
    if (TField* prepaid = dataSet.FindField(QStringLiteral("F_PREPAYED")); prepaid && !prepaid->IsNull())
        header.F_PREPAYED = prepaid->AsFloat();
    // FNR+DATUM depends on the VatInclusive, VerkExcl and euro settings; totvalincTB depends only
    // on VatInclusive.
    dataSet.FieldByName(kFnrDatum)->SetValue(
        FnrDatum(header, settings.VatInclusive(), settings.VerkExcl(), settings.mainCurrencyIsEuro));
    dataSet.FieldByName(kTotValIncTB)->SetValue(TotValIncTB(header, settings.VatInclusive()));
}

void TRecordRules::LineNewRecord(TTable& table)
{
    // A new line is tied to the current document through FL_FNR only when the document table is
    // open and has a record.
    if (m_dm.TabFact->Active() && !m_dm.TabFact->IsEmpty())
        SetIfPresent(table, QStringLiteral("FL_FNR"), m_dm.TabFact->FieldByName(QStringLiteral("F_ID"))->AsVariant());
    ShowIdentifier(table);
}

void TRecordRules::Audit(TTable& table, const QString& tableName)
{
    // Under the post's write lock, so two programs never interleave their lines; a rollback
    // takes the line out again.
    if (m_dm.AdministrationFolder().isEmpty())
        return;
    // One line per posted record goes to the administration's audit file for that table, stamped
    // with the current time; without an administration folder nothing is written.
    AppendAuditLine(table.Database(), AuditLogFile(m_dm.AdministrationFolder(), tableName), AuditRecordText(table),
                    QDateTime::currentDateTime());
}

// --- windows ---

void TRecordRules::RecordWindowChange(TTable& table, int module)
{
    if (!UiActive(table, module))
        return;
    if (m_hooks.selectLetter && (!m_hooks.explorerFirstColumnBound || m_hooks.explorerFirstColumnBound())) {
        // Without a sort-column callback, column 1 is assumed; an index out of range gives no sort
        // field.
        const int sort = m_dm.currentSortColumn ? m_dm.currentSortColumn() : 1;
        TField* sortField = sort >= 0 && sort < table.FieldCount() ? table.Field(sort) : nullptr;
        if (sortField && !table.IsEmpty()) {
            const QStringList order = table.IndexFields();
            // The letter is selected only when the sort column is also the table's first index
            // field, so the letter bar matches the order shown: a record whose sort value is Smith
            // selects "S".
            if (!order.isEmpty() && order.first().compare(sortField->FieldName(), Qt::CaseInsensitive) == 0)
                m_hooks.selectLetter(sortField->AsString().left(1));
        }
    }
    if (TField* iconField = table.FindField(QStringLiteral("ICON"))) {
        const int icon = iconField->IsNull() ? 0 : iconField->AsInteger();
        // The icon is redrawn only when it changes, and m_lastIcon is shared by contacts and
        // products. A null icon counts as 0 and is drawn as 13.
        if (icon != m_lastIcon) {
            m_lastIcon = icon;
            if (m_hooks.drawRecordIcon)
                m_hooks.drawRecordIcon(icon == 0 ? 13 : icon);
        }
    }
    if (m_hooks.refreshRecordCounter)
        m_hooks.refreshRecordCounter();
}

void TRecordRules::DocumentWindowChange(TTable& table)
{
    if (!UiActive(table, 7))
        return;
    const TModule* module = m_dm.currentModule ? m_dm.currentModule() : nullptr;
    const QString number = table.FieldByName(QStringLiteral("F_FACNR"))->AsString();
    if (m_hooks.setDocumentCaption)
        m_hooks.setDocumentCaption(QLatin1Char(' ') + (module ? module->Title().toUpper() : QString())
                                   + QStringLiteral(" - ") + number);
    if (m_hooks.showUnpaidMarker) {
        // The kind listed decides, as in the document list; the record's own type otherwise.
        const auto* invoices = dynamic_cast<const TInvoices_Module*>(module);
        // An invoice list's DocumentKind wins over the record's F_TYPE; the marker shows for sales
        // and purchase invoices that are not yet paid.
        const int kind = invoices ? invoices->DocumentKind() : table.FieldByName(QStringLiteral("F_TYPE"))->AsInteger();
        m_hooks.showUnpaidMarker((kind == DT_SALESINVOICE || kind == DT_PURCHASEINVOICE)
                                 && !table.FieldByName(QStringLiteral("F_PAYED"))->AsBoolean());
    }
    if (m_hooks.showEuroPanel)
        m_hooks.showEuroPanel(IsEuroCode(table.FieldByName(QStringLiteral("F_CURRENCY"))->AsString()));
    if (m_hooks.rememberContact)
        m_hooks.rememberContact(table.FieldByName(QStringLiteral("F_CID"))->AsInteger());
}

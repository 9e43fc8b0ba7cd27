// The main window's side of the contact history: "Logboek" (Ctrl+L, "Historiek" in the Extra
// menu) with its one non-modal window, the delete key while that window is active, and the
// appointment dialog's entries.

#include "shell/windows/mainwindow.h"

#include <QAction>
#include <QMenu>

#include "calendar/reminders.h"
#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/engine_rows.h"
#include "data/engine/field.h"
#include "data/engine/table.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "selections/history.h"
#include "selections/windows/historywindow.h"
#include "selections/windows/searchform.h"

// "Logboek" runs OpenHistory. The Extra menu's "Historiek" item, when present, triggers that same
// action rather than the slot, so the menu and Ctrl+L go through one command.
void TfrmMain::ConnectHistoryCommands()
{
    connect(Command("actLogboek"), &QAction::triggered, this, &TfrmMain::OpenHistory);
    if (QAction* item = FindMenuAction(m_popExtra, QStringLiteral("Historiek")))
        connect(item, &QAction::triggered, Command("actLogboek"), &QAction::trigger);
}

// Does nothing unless the administration is open and the History feature is available. The window
// is built only on the first call and kept in m_history. Later calls only move it to the current
// contact and bring it to the front. Its search and file callbacks capture this, so they call back
// into the main window.
void TfrmMain::OpenHistory()
{
    if (!m_admin || m_admin->Status() != asOpen || !IsFeatureAvailable(TFeature::History))
        return;
    if (!m_history) {
        THistorySetup setup;
        setup.place = HistoryPlaceOf(*m_dm);
        setup.contacts = m_dm->tabContacts;
        setup.smallIcons = m_smallIcons;
        setup.openSearch = [this](TTable& log) { SearchHistory(log); };
        setup.openFile = [this](const QString& path) { return OpenWordDocument(path); };
        m_history = new THistoriekII(std::move(setup), this);
    }
    m_history->ShowCurrentContact();
    m_history->show();
    m_history->raise();
    m_history->activateWindow();
}

THistoriekII* TfrmMain::HistoryWindow() const
{
    return m_history;
}

// Used by the delete command. When the history window is the active window, it deletes that
// window's marked entries and returns true, so the caller skips its own record delete. Otherwise
// it returns false and leaves the key to the caller.
bool TfrmMain::HistoryTakesDelete()
{
    if (!m_history || !m_history->isActiveWindow())
        return false;
    m_history->DeleteMarkedEntries();
    return true;
}

void TfrmMain::ReleaseHistory()
{
    // Its tables read the administration's connection.
    delete m_history;
}

// Opens the search form over the history's log table with context 100. locate finds a row by
// matching the table's first field against the identifier, and fails on a table that has no
// fields.
void TfrmMain::SearchHistory(TTable& log)
{
    TSearchSetup setup;
    setup.context = 100;
    setup.database = m_dm->Database();
    setup.view = &log;
    setup.viewRecordCount = log.RecordCount();
    setup.adminIni = m_admin->AdminIni();
    setup.ovraIni = OvraIni();
    setup.programFolder = ProgramFolder();
    setup.locate = [&log](const QVariant& identifier) {
        return log.FieldCount() > 0 && log.Locate(log.Field(0)->FieldName(), identifier);
    };
    OpenSearch(m_history, setup);
}

// Writes nothing unless the administration is open and its LBKAL setting is on. The contact's
// ComName is read from Adressen by number; when no row is found, no entry is written. A failed
// write shows its error as a notice.
void TfrmMain::WriteAppointmentHistory(const TAppointmentHistory& entry)
{
    if (!m_admin || m_admin->Status() != asOpen || !ReadSettingBool(m_admin->AdminIni(), QStringLiteral("LBKAL")))
        return;
    TDatabase* db = m_dm->Database();
    QVariantList row;
    if (!db || ReadFirstRow(*db, QStringLiteral("SELECT ComName FROM Adressen WHERE nummer = ?"), {entry.contact}, &row)
                   != RowRead::Found)
        return;
    QString error;
    if (!AddHistoryEntry(HistoryPlaceOf(*m_dm), entry.type, entry.contact, row.value(0).toString(), 0, entry.text,
                         entry.title, &error))
        ShowNotice(error, false);
}

// Logs a call only in module 1, with the History feature available and LBTEL on, and only when the
// contacts table is open and not empty. The contact number comes from the first field of the
// current row. A missing ComName field gives an empty name.
void TfrmMain::LogTelephoneCall(const QString& number)
{
    if (!m_admin || m_admin->Status() != asOpen || m_module != 1 || !IsFeatureAvailable(TFeature::History)
        || !ReadSettingBool(m_admin->AdminIni(), QStringLiteral("LBTEL")))
        return;
    TTable* contacts = m_dm->tabContacts;
    if (!contacts || !contacts->Active() || contacts->IsEmpty())
        return;
    const qint64 contact = contacts->Field(0)->AsVariant().toLongLong();
    const TField* name = contacts->FindField(QStringLiteral("ComName"));
    QString error;
    if (!AddHistoryEntry(HistoryPlaceOf(*m_dm), htTelephone, contact, name ? name->AsString() : QString(), 0, QString(),
                         number, &error)) {
        ShowNotice(error, false);
        return;
    }
    // A window of its own, so the non-modal one keeps its filters.
    THistorySetup setup;
    setup.place = HistoryPlaceOf(*m_dm);
    setup.contacts = contacts;
    setup.smallIcons = m_smallIcons;
    setup.openFile = [this](const QString& path) { return OpenWordDocument(path); };
    // Built on the stack, so it lives only for this call. When runTelephoneHistory is set, it
    // receives the window in place of the modal exec.
    THistoriekII call(std::move(setup), this);
    call.ShowCurrentContact();
    if (runTelephoneHistory)
        runTelephoneHistory(call);
    else
        call.exec();
}

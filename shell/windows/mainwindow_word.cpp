// The word-processor merge from the main window: "Word-documenten" in the file menu, the
// "Word" button of the layout page, the field palette beside LibreOffice, and the letters
// opened from the history.

#include "shell/windows/mainwindow.h"

#include <QAction>
#include <QPointer>
#include <QMenu>
#include <QToolButton>

#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/connection.h"
#include "data/engine/field.h"
#include "data/engine/table.h"
#include "data/modules.h"
#include "data/profiles.h"
#include "data/shareddb.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "mailing/libreoffice.h"
#include "mailing/mergetext.h"
#include "mailing/windows/wordfieldspalette.h"
#include "mailing/wordmerge.h"
#include "mailing/wordtemplates.h"
#include "reports/templatestore.h"
#include "reports/windows/templateselector.h"
#include "selections/history.h"
#include "shell/windows/explorer.h"
#include "shell/windows/explorergrid.h"

namespace {

// Lists the contacts data set's non-calculated fields in field order, each with its name and type.
// Calculated fields never appear in the Word field lists or in the palette.
QList<TListedColumn> ColumnsOf(const TDataSet& contacts)
{
    QList<TListedColumn> columns;
    for (int i = 0; i < contacts.FieldCount(); ++i) {
        const TField* field = contacts.Field(i);
        if (!field->IsCalculated())
            columns.append({field->FieldName(), field->DataType()});
    }
    return columns;
}

}  // namespace

void TfrmMain::ConnectWordCommands()
{
    // The newest main window merges; one that is gone merges nothing.
    const QPointer<TfrmMain> self(this);
    // Kind 3 is the one ChooseWordTemplate opens. The chosen name is turned into a file, and an
    // empty file or a window that is gone merges nothing.
    SetTemplateAction(3, [self](const TemplateChoice& choice) {
        const QString file = TemplateFileOf(3, choice.name);
        if (self && !file.isEmpty())
            self->MergeWordTemplate(file, false);
    });
    // The menu item is connected only when it is found by its caption; otherwise the file menu
    // offers no Word selector.
    if (QAction* item = FindMenuAction(m_popFile, QStringLiteral("Word-documenten")))
        connect(item, &QAction::triggered, this, &TfrmMain::ChooseWordTemplate);
    // The Word button always starts a new template, because an empty name makes EditWordTemplate
    // ask for one.
    connect(m_btnWord, &QToolButton::clicked, this, [this] { EditWordTemplate(QString()); });
}

// The selector of the word-processor templates; its action merges the chosen one.
void TfrmMain::ChooseWordTemplate()
{
    // With no templates yet, the user is told to make one and the selector is not opened.
    if (WordTemplateNames(ProgramFolder()).isEmpty()) {
        ShowNotice(NL("Er zijn nog geen sjablonen: maak er een met de knop Word."));
        return;
    }
    const QString plural = m_admin && m_admin->Module() ? m_admin->Module()->Plural() : QString();
    // covered is shown in the caption. In module 1 with an open explorer data set, it is the
    // record count when all are selected, otherwise the marked rows but at least 1; for example,
    // three marked rows give 3 and none give 1. In any other module it stays 0.
    int covered = 0;
    if (m_module == 1 && m_explorerWidget && m_explorerWidget->DataSet() && m_explorerWidget->DataSet()->Active())
        covered = m_explorerWidget->AllSelected() ? m_explorerWidget->DataSet()->RecordCount()
                                                  : std::max<int>(1, int(m_explorerWidget->Grid()->MarkedRows().size()));
    ChooseTemplate(3, m_module, true, nullptr,
                   FillPlaceholders(Translate(NL("Microsoft Word sjablonen. Aantal geselecteerde %s is: <%d>")),
                                    {plural, QString::number(covered)}));
}

// Gathers the contacts to merge, the sender's profile and the history settings into one job, runs
// it, and opens the resulting document. It does nothing unless an administration is open and Word
// merge is available.
void TfrmMain::MergeWordTemplate(const QString& templatePath, bool fromWordProcessor)
{
    if (!m_admin || m_admin->Status() != asOpen || !IsFeatureAvailable(TFeature::WordMerge))
        return;
    TWordMergeJob job;
    job.templatePath = templatePath;
    // In the contacts module the explorer's marked rows, or all of them; elsewhere (a merge
    // LibreOffice asked for) the current contact.
    TDataSet* view = m_module == 1 && m_explorerWidget ? m_explorerWidget->DataSet() : nullptr;
    if (view && view->Active()) {
        // A pending edit is posted first, so the merge reads saved values.
        view->CheckBrowseMode();
        if (m_explorerWidget->AllSelected()) {
            for (int row = 0, count = view->RecordCount(); row < count; ++row)
                job.rows.append(row);
            // Selecting all always gives one combined document; marked rows are combined only from
            // two rows up.
            job.combined = true;
        } else {
            job.rows = m_explorerWidget->Grid()->MarkedRows();
            job.combined = job.rows.size() >= 2;
        }
    } else {
        // Outside module 1, or without an active explorer data set, the contacts table is used.
        view = m_dm->tabContacts;
    }
    // When no rows were gathered, the current row is taken; a data set with no current row ends
    // the merge without a document.
    if (job.rows.isEmpty() && view && view->Active() && view->CurrentRow() >= 0)
        job.rows.append(view->CurrentRow());
    if (job.rows.isEmpty())
        return;
    job.contacts = view;
    // The administration's own profile is read from shared.profiles, and its field values fill the
    // profile placeholders.
    job.profile = ProfileFieldValues(OwnProfileOf(m_dm->Database()->sql(), m_admin->Name(), QStringLiteral("shared.profiles")));
    job.administrationFolder = m_dm->AdministrationFolder();
    job.programFolder = ProgramFolder();
    // LBWORDSAVE and LBWORD are read from admin.ini on each merge, so a changed setting applies to
    // the next merge.
    job.saveInContactFolder = ReadSettingBool(m_admin->AdminIni(), QStringLiteral("LBWORDSAVE"));
    job.writeHistory = ReadSettingBool(m_admin->AdminIni(), QStringLiteral("LBWORD"));
    job.history = HistoryPlaceOf(*m_dm);
    // The address block ("X_ABLOK") follows the e-mail merge's placeholder rules.
    const TMergeProfile mergeProfile = TMergeProfile::Load(*m_dm->Database(), m_admin->Name());
    // The merge profile is loaded once and copied into the lambda, so every contact's address
    // block uses the same rules. value starts empty, so a field that Find does not fill merges as
    // an empty string.
    job.mergeAddressBlock = [mergeProfile](const QString& block, const TMergeContact& contact) {
        const auto field = [&contact](const QString& name) {
            QString value;
            contact.values.Find(name, &value);
            return value;
        };
        return MergeTextOf(block, field, mergeProfile);
    };
    const TWordMergeResult result = RunWordMerge(job);
    Q_UNUSED(fromWordProcessor);  // LibreOffice's open documents are never closed by a merge
    // Only a non-empty document path is opened.
    const QString document = result.DocumentToOpen();
    if (!document.isEmpty())
        OpenWordDocument(document);
}

bool TfrmMain::OpenWordDocument(const QString& path)
{
    QString error;
    // openInLibreOffice, when it is set, is used instead of the library call; in either case the
    // error text is shown when opening fails.
    const bool opened = openInLibreOffice ? openInLibreOffice({path}, false, &error)
                                          : OpenInLibreOffice({path}, false, &error);
    if (!opened)
        ShowNotice(error, false);
    return opened;
}

// Opens a template in LibreOffice, then shows the field palette beside it. An empty name asks for
// a new name and creates the template first; a cancelled or failed creation stops before anything
// opens.
void TfrmMain::EditWordTemplate(const QString& name)
{
    if (!m_admin || m_admin->Status() != asOpen || !IsFeatureAvailable(TFeature::WordMerge))
        return;
    const bool existing = !name.isEmpty();
    QString path;
    QString error;
    if (existing) {
        path = ResolveWordTemplate(WordTemplateFolder(ProgramFolder()) + name);
    } else {
        // The existing names are passed to AskText, and an empty answer cancels.
        const QString chosen = AskText(NL("Naam van het nieuwe sjabloon"), WordTemplateNames(ProgramFolder()));
        if (chosen.isEmpty())
            return;
        path = CreateWordTemplate(ProgramFolder(), chosen, &error);
        if (path.isEmpty()) {
            ShowNotice(error, false);
            return;
        }
    }
    const bool opened = openInLibreOffice ? openInLibreOffice({path}, true, &error) : OpenInLibreOffice({path}, true, &error);
    if (!opened) {
        ShowNotice(error, false);
        return;
    }
    TWordFieldsSetup setup;
    setup.templatePath = path;
    setup.existingTemplate = existing;
    setup.contactColumns = ColumnsOf(*m_dm->tabContacts);
    setup.profileColumns = ProfileColumns();
    setup.applicationTitle = QStringLiteral("Quillon");
    // The palette's merge calls back with fromWordProcessor set to true.
    setup.merge = [this](const QString& templatePath) { MergeWordTemplate(templatePath, true); };
    // Any earlier palette is deleted before the new one is made, so one palette is shown at a
    // time.
    delete m_wordFields;
    m_wordFields = new TfrmWordFields(std::move(setup), this);
    m_wordFields->setAttribute(Qt::WA_DeleteOnClose);
    m_wordFields->show();
}

TfrmWordFields* TfrmMain::WordFieldsPalette() const
{
    return m_wordFields;
}

// The three field lists for automation callers. They are built from the contacts columns and the
// profile columns; without a contacts table, the contacts part is an empty column list.
std::array<QString, 3> TfrmMain::WordFieldLists() const
{
    QList<TListedColumn> columns;
    if (m_dm && m_dm->tabContacts)
        columns = ColumnsOf(*m_dm->tabContacts);
    return ::WordFieldLists(columns, ProfileColumns());
}

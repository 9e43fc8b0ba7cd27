/*
 * Implements the settings dialog's pages, each a TSettingsPage that the dialog fills on open with
 * Load, asks to Save on OK and tells on close with Finish. TKeyPage is the common base for the
 * simple pages: each AddFlag, AddText, AddInteger or AddColour call creates a widget and records
 * it against a setting key. Load then reads every recorded key through TfrmSettings::Value, and
 * Save writes it back through SetValue, so nothing reaches disk until the dialog's OK. The other
 * pages work on their own data: the profile table, admin.ini, the address block file, the rates
 * panel and picture files. Some of them write straight away: the ring pictures, a chosen report
 * template, and whatever the numbering dialog stores.
 */
#include "shell/windows/settingspages.h"

#include "cards/windows/dbedits.h"
#include "data/engine/connection.h"
#include "data/engine/datasource.h"
#include "data/engine/table.h"
#include "data/profiles.h"
#include "documents/currencyrates.h"
#include "documents/windows/ratespanel.h"
#include "foundation/columns.h"
#include "foundation/messages.h"
#include "foundation/numbers.h"
#include "foundation/pairfile.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "foundation/widgets/bledit.h"
#include "shell/windows/adminpages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QSoundEffect>
#include <QSpinBox>
#include <QSqlField>
#include <QSqlRecord>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The object name lets a button be found by name; the caption is shown exactly as given, so
// callers pass text that is already translated or marked with NL.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// Shows the text as passed; the callers decide whether to translate it first.
QLabel* Caption(QWidget* parent, const QString& dutch)
{
    return new QLabel(dutch, parent);
}

// Prefixes the setting key with "key", so the bound widget for "REMINDERON" is named
// "keyREMINDERON".
QString ObjectNameOf(const char* key)
{
    return QStringLiteral("key") + QString::fromLatin1(key);
}

// A picture at its own size when it fits the box, otherwise scaled to fit.
QPixmap Fitted(const QPixmap& picture, int width, int height)
{
    // A null picture and one that already fits, for example 200x100 in a 373x241 box, come back
    // untouched.
    if (picture.isNull() || (picture.width() <= width && picture.height() <= height))
        return picture;
    // FitSize decides the target size, so scaled() is told to ignore the aspect ratio rather than
    // work out its own proportions.
    const QSize size = FitSize(picture.width(), picture.height(), width, height);
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Document kinds in the order F, C, O, B, L. TLayoutSettingsPage indexes its captions (Facturen,
// Creditnota's, Offertes, Bestelbonnen, Leveringsbons) by the same position.
const char* const kDocumentLetters[] = {"F", "C", "O", "B", "L"};

} // namespace

TColourSwatch::TColourSwatch(QWidget* parent)
    : QPushButton(parent)
{
    // The swatch is a fixed-size button with no text, and its fill shows the colour; it starts at
    // 0, which is black.
    setFixedSize(48, 22);
    SetValue(0);
}

QColor TColourSwatch::Colour() const
{
    // The stored integer holds red in the low byte, green in the next byte and blue in the third.
    // For example, 0x0000FF is pure red and 0xFF0000 is pure blue.
    return QColor(m_value & 0xFF, (m_value >> 8) & 0xFF, (m_value >> 16) & 0xFF);
}

void TColourSwatch::SetValue(int value)
{
    // Only the low 24 bits are kept, so -1 becomes 0xFFFFFF (white). The swatch's background is
    // redrawn from the masked value.
    m_value = value & 0xFFFFFF;
    setStyleSheet(QStringLiteral("background-color: %1;").arg(Colour().name()));
}

TKeyPage::TKeyPage(TfrmSettings& dialog)
    : m_dialog(dialog)
{
}

// Each Add* method creates the widget as a child of the page, names it after the key and appends a
// binding. Load and Save walk these bindings in the order they were added.
QCheckBox* TKeyPage::AddFlag(const char* key, const QString& dutchCaption)
{
    auto* box = new QCheckBox(dutchCaption, this);
    box->setObjectName(ObjectNameOf(key));
    m_bindings.append({QString::fromLatin1(key), box});
    return box;
}

QLineEdit* TKeyPage::AddText(const char* key)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(ObjectNameOf(key));
    m_bindings.append({QString::fromLatin1(key), edit});
    return edit;
}

// The range is set before Load assigns a value, so a stored value outside the range is clamped by
// the spin box and saved clamped.
QSpinBox* TKeyPage::AddInteger(const char* key, int minimum, int maximum)
{
    auto* box = new QSpinBox(this);
    box->setObjectName(ObjectNameOf(key));
    box->setRange(minimum, maximum);
    m_bindings.append({QString::fromLatin1(key), box});
    return box;
}

TColourSwatch* TKeyPage::AddColour(const char* key)
{
    auto* swatch = new TColourSwatch(this);
    swatch->setObjectName(ObjectNameOf(key));
    m_bindings.append({QString::fromLatin1(key), swatch});
    // A click opens the colour chooser for this swatch only; the lambda captures the swatch so
    // each one updates itself.
    connect(swatch, &QPushButton::clicked, this, [this, swatch] { PickColour(swatch); });
    return swatch;
}

void TKeyPage::PickColour(TColourSwatch* swatch)
{
    // With no chooser supplied, clicking the swatch does nothing.
    if (!m_dialog.Services().chooseColour)
        return;
    const QColor chosen = m_dialog.Services().chooseColour(this, swatch->Colour());
    // A cancelled chooser returns an invalid colour, which leaves the swatch and its value
    // unchanged.
    if (!chosen.isValid())
        return;
    // Packs the colour the same way Colour() unpacks it: red in the low byte, blue in the high
    // byte.
    swatch->SetValue(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
    // The signal is only emitted after a real pick, so listeners such as the invoice page's live
    // grid preview ignore cancelled choices.
    Q_EMIT swatch->picked();
}

void TKeyPage::Load()
{
    // The widget type decides how the value is converted: bool, int, a packed colour or text. A
    // binding of any other type is skipped.
    for (const auto& [key, widget] : m_bindings) {
        const QVariant value = m_dialog.Value(key);
        if (auto* box = qobject_cast<QCheckBox*>(widget))
            box->setChecked(value.toBool());
        else if (auto* spin = qobject_cast<QSpinBox*>(widget))
            spin->setValue(value.toInt());
        else if (auto* swatch = qobject_cast<TColourSwatch*>(widget))
            swatch->SetValue(value.toInt());
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->setText(value.toString());
    }
}

bool TKeyPage::Save()
{
    // Mirrors Load. Text is trimmed before it is stored, and this base version never refuses, so
    // derived pages can call it and then add their own values.
    for (const auto& [key, widget] : m_bindings) {
        if (auto* box = qobject_cast<QCheckBox*>(widget))
            m_dialog.SetValue(key, box->isChecked());
        else if (auto* spin = qobject_cast<QSpinBox*>(widget))
            m_dialog.SetValue(key, spin->value());
        else if (auto* swatch = qobject_cast<TColourSwatch*>(widget))
            m_dialog.SetValue(key, swatch->Value());
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            m_dialog.SetValue(key, edit->text().trimmed());
    }
    return true;
}

// --- algemeen

TGeneralPage::TGeneralPage(TfrmSettings& dialog)
    : m_dialog(dialog)
{
    // Builds the user-profile editor for the open administration, with the administrations page
    // below it taking the remaining height.
    setObjectName(QStringLiteral("tsGeneral"));
    auto* layout = new QVBoxLayout(this);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("lblProfileHeading"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    layout->addWidget(m_heading);
    auto* profile = new QGroupBox(this);
    profile->setObjectName(QStringLiteral("gbProfile"));
    auto* grid = new QGridLayout(profile);
    m_source = new TDataSource(this);
    // Auto-edit lets typing in a bound field start an edit on the current profile row; Save posts
    // that edit and Finish cancels it when the dialog is closed without OK.
    m_source->SetAutoEdit(true);
    struct ProfileField { const char* field; const char* caption; int kind; };
    // A kind of 0 gives a plain data edit. A non-zero kind (107, 108, 109) gives an edit with a
    // button of that kind, used for the VAT, credit card and account fields.
    const ProfileField fields[] = {
        {"Company", "Bedrijf", 0}, {"Name", "Naam", 0}, {"Position", "Functie", 0}, {"Address", "Adres", 0},
        {"Zip", "Postcode", 0}, {"Place", "Plaats", 0}, {"Telephone Private", "Telefoon privé", 0},
        {"Telephone Office", "Telefoon kantoor", 0}, {"Fax", "Fax", 0}, {"Gsm", "Gsm", 0}, {"hr", "HR", 0},
        {"Email", "E-mail", 0}, {"Country", "Land", 0}, {"VatNr", "BTW nummer", 107},
        {"AccountNr", "Rekeningnummer", 109}, {"CreditCard", "Kredietkaart", 108}, {"Website", "Website", 0},
    };
    int row = 0;
    for (const ProfileField& field : fields) {
        // Each edit is named after its field with the spaces removed, so "Telephone Private"
        // becomes "dbProfileTelephonePrivate".
        TBlDBEdit* edit = field.kind ? new TDBEditWBtn(field.kind, profile) : new TBlDBEdit(profile);
        edit->setObjectName(QStringLiteral("dbProfile") + QString::fromLatin1(field.field).remove(QLatin1Char(' ')));
        edit->SetFieldName(QString::fromLatin1(field.field));
        BindDBEdit(edit, m_source);
        // Despite its name, column is the grid row. The 17 fields fill two side-by-side blocks of
        // 9 rows; for example, field 9 ("hr") lands on grid row 0 in columns 2 and 3.
        const int column = (row % 9) * 1;
        const int side = row < 9 ? 0 : 2;
        grid->addWidget(Caption(profile, Translate(QString::fromUtf8(field.caption))), column, side);
        grid->addWidget(edit, column, side + 1);
        ++row;
    }
    layout->addWidget(profile);
    // The administrations page is embedded rather than added as its own tab, so this page forwards
    // Load to it.
    m_administrations = new TAdministrationsPage(dialog);
    m_administrations->setParent(this);
    layout->addWidget(m_administrations, 1);
}

void TGeneralPage::Load()
{
    const TSettingsServices& services = m_dialog.Services();
    // Without an openAdministration callback the name is empty, and the profile table is then left
    // alone.
    const QString name = services.openAdministration ? services.openAdministration() : QString();
    m_heading->setText(Translate(NL("Gebruikersprofiel voor administratie: ")) + name);
    // All three are required: the table, a connection and an administration name.
    if (TTable* profiles = services.profiles; profiles && services.database && !name.isEmpty()) {
        // Never another administration's row: a missing one is made first.
        StoreProfile(services.database->sql(), name, {});
        if (profiles->Active())
            profiles->Refresh();
        else
            profiles->Open();
        // The administration is matched case-insensitively on the "admin" column. Only when a row
        // is found is the data source bound, so an unfound row leaves the edits unbound and empty.
        TLocateOptions options;
        options.caseInsensitive = true;
        if (profiles->Locate(QStringLiteral("admin"), name, options))
            m_source->SetDataSet(profiles);
    }
    m_administrations->Load();
}

bool TGeneralPage::Save()
{
    // An edit that cannot be posted keeps the dialog open on this page and shows the table's last
    // error.
    if (TDataSet* profiles = m_source->DataSet(); profiles && !profiles->CheckBrowseMode()) {
        ShowNotice(profiles->LastError(), false);
        return false;
    }
    return true;
}

void TGeneralPage::Finish(bool accepted)
{
    TDataSet* profiles = m_source->DataSet();
    if (!profiles)
        return;
    // Closing the dialog without OK throws away unposted edits before the table is closed.
    if (!accepted)
        profiles->Cancel();
    // The data source is detached before Close so the bound edits do not react to the table
    // closing.
    m_source->SetDataSet(nullptr);
    profiles->Close();
}

// --- kalender

TCalendarSettingsPage::TCalendarSettingsPage(TfrmSettings& dialog)
    : TKeyPage(dialog)
{
    setObjectName(QStringLiteral("tsKalender"));
    auto* layout = new QGridLayout(this);
    int row = 0;
    layout->addWidget(AddFlag("REMINDERON", NL("Herinneringscherm tonen")), row, 0);
    // The reminder interval is in minutes, limited to one day (1440).
    layout->addWidget(AddInteger("TIMERINT", 0, 1440), row, 1);
    layout->addWidget(Caption(this, NL("minuten")), row++, 2);
    layout->addWidget(AddFlag("REMINDERSOUNDON", NL("Geluid bij herinnering:")), row, 0);
    m_sound = AddText("KALGELUID");
    layout->addWidget(m_sound, row, 1, 1, 2);
    auto* change = Button(this, "btnSoundChange", NL("Wijzigen"));
    m_play = Button(this, "btnSoundPlay", NL("Afspelen"));
    layout->addWidget(change, row, 3);
    layout->addWidget(m_play, row++, 4);
    layout->addWidget(AddFlag("CALBOODSVENSTER", NL("Boodschappenscherm tonen")), row++, 0, 1, 3);
    // Each pair is a setting key and its Dutch caption; the caption is translated when the label
    // is made.
    const std::pair<const char*, const char*> colours[] = {
        {"CALTEXTCOLOR", "Tekstkleur"}, {"CALTOPTEXTCOLOR", "Tekstkleur titel"},
        {"CALBACKCOLOR", "Achtergrondkleur"}, {"CALTOPBACKCOLOR", "Achtergrondkleur titel"}};
    for (const auto& [key, caption] : colours) {
        layout->addWidget(Caption(this, Translate(QString::fromUtf8(caption))), row, 0);
        layout->addWidget(AddColour(key), row++, 1);
    }
    layout->addWidget(AddFlag("SHOWRINGS", NL("Ringen:")), row, 0);
    m_rings = new QLabel(this);
    m_rings->setObjectName(QStringLiteral("imgRings"));
    layout->addWidget(m_rings, row, 1, 1, 2);
    auto* rings = Button(this, "btnRingsChange", NL("wijzigen"));
    layout->addWidget(rings, row++, 3);
    layout->setRowStretch(row, 1);
    layout->setColumnStretch(2, 1);
    // The sound effect is created once and reused by every Afspelen click.
    m_effect = new QSoundEffect(this);
    // A file the platform cannot play is told, not silently skipped.
    connect(m_effect, &QSoundEffect::statusChanged, this, [this] {
        if (m_effect->status() == QSoundEffect::Error)
            ShowNotice(NL("Standaardgeluid is niet juist ingesteld of geluid is niet beschikbaar!"), false);
    });
    // Afspelen is enabled only while a sound file is entered, and follows every edit of that
    // field.
    connect(m_sound, &QLineEdit::textChanged, this, &TCalendarSettingsPage::UpdatePlay);
    connect(change, &QPushButton::clicked, this, &TCalendarSettingsPage::ChooseSound);
    connect(m_play, &QPushButton::clicked, this, &TCalendarSettingsPage::PlaySound);
    connect(rings, &QPushButton::clicked, this, &TCalendarSettingsPage::ChooseRings);
}

void TCalendarSettingsPage::Load()
{
    TKeyPage::Load();
    UpdatePlay();
    ShowRings();
}

void TCalendarSettingsPage::UpdatePlay()
{
    // A field holding only spaces counts as empty.
    m_play->setEnabled(!m_sound->text().trimmed().isEmpty());
}

void TCalendarSettingsPage::ChooseSound()
{
    if (!m_dialog.Services().chooseFile)
        return;
    // The chooser opens in the folder of the current sound and accepts only .wav files; a
    // cancelled chooser keeps the old text.
    const QString file = m_dialog.Services().chooseFile(this, Translate(NL("Geluid")),
                                                        QFileInfo(m_sound->text()).absolutePath(),
                                                        Translate(NL("wav bestanden")) + QStringLiteral(" (*.wav)"));
    if (!file.isEmpty())
        m_sound->setText(file);
}

void TCalendarSettingsPage::PlaySound()
{
    const QString file = m_sound->text().trimmed();
    // Checked before playing, so a missing file gives the same notice the effect would give after
    // failing to load.
    if (!QFileInfo(file).isFile()) {
        ShowNotice(NL("Standaardgeluid is niet juist ingesteld of geluid is niet beschikbaar!"), false);
        return;
    }
    m_effect->setSource(QUrl::fromLocalFile(file));
    m_effect->play();
}

void TCalendarSettingsPage::ShowRings()
{
    // The preview always reads bmp/4.bmp from the program folder, which is the last of the four
    // files ChooseRings copies.
    const QPixmap picture(m_dialog.Services().programFolder + QStringLiteral("bmp/4.bmp"));
    m_rings->setPixmap(picture);
}

void TCalendarSettingsPage::ChooseRings()
{
    // Ring pictures are copied straight into the program's bmp folder, whether the dialog later
    // closes with OK or Cancel.
    const QString bmp = m_dialog.Services().programFolder + QStringLiteral("bmp/");
    if (!m_dialog.Services().chooseFile)
        return;
    const QString chosen = m_dialog.Services().chooseFile(this, Translate(NL("Ringen")), bmp,
                                                          Translate(NL("Ringen")) + QStringLiteral(" (*.rmp)"));
    if (chosen.isEmpty())
        return;
    // Cuts off the extension but keeps the dot. For example, "x/ring.rmp" gives base "x/ring.",
    // and the companions are "x/ring.2rmp", "x/ring.3rmp" and "x/ring.4rmp".
    const QString base = chosen.left(chosen.size() - QFileInfo(chosen).suffix().size());
    // The chosen file and its three companions become 1.bmp to 4.bmp, in that order.
    const QStringList sources = {chosen, base + QStringLiteral("2rmp"), base + QStringLiteral("3rmp"),
                                 base + QStringLiteral("4rmp")};
    // The set is copied whole or not at all.
    for (const QString& source : sources) {
        if (!QFileInfo(source).isFile()) {
            ShowNotice(FillPlaceholders(Translate(NL("Bestand <%s> ontbreekt of kan niet gelezen worden")), {source}),
                       false);
            return;
        }
    }
    // Copying stops at the first write that fails, and the notice names the target file.
    for (int i = 0; i < sources.size(); ++i) {
        const QString target = bmp + QString::number(i + 1) + QStringLiteral(".bmp");
        // A source that cannot be opened yields an empty byte array, and that empty array is what
        // gets written.
        const QByteArray bytes = [&] {
            QFile file(sources.at(i));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        if (!SaveBytesAtomically(target, bytes)) {
            ShowNotice(FillPlaceholders(Translate(NL("Bestand <%s> kan niet geschreven worden")), {target}), false);
            return;
        }
    }
    // Reloads the preview so it shows the newly copied 4.bmp.
    ShowRings();
}

// --- facturen

TInvoiceSettingsPage::TInvoiceSettingsPage(TfrmSettings& dialog)
    : TKeyPage(dialog)
{
    setObjectName(QStringLiteral("tsFacturen"));
    auto* layout = new QGridLayout(this);
    int row = 0;
    m_main = new QComboBox(this);
    m_main->setObjectName(QStringLiteral("cbMunt"));
    m_alternative = new QComboBox(this);
    m_alternative->setObjectName(QStringLiteral("cbAltMunt"));
    m_alternativeLabel = Caption(this, NL("Alternatieve munt"));
    layout->addWidget(Caption(this, NL("Standaard munt")), row, 0);
    layout->addWidget(m_main, row, 1);
    layout->addWidget(m_alternativeLabel, row, 2);
    layout->addWidget(m_alternative, row++, 3);
    layout->addWidget(Caption(this, NL("Standaard BTW-tarief")), row, 0);
    // The VAT rate is not added through AddText because it is stored as a number; Load and Save
    // convert it themselves.
    m_vat = new QLineEdit(this);
    m_vat->setObjectName(QStringLiteral("keySTBTW"));
    layout->addWidget(m_vat, row++, 1);
    layout->addWidget(AddFlag("VERKEXCL", NL("Totaal in verkenner BTW exclusief")), row++, 0, 1, 4);
    layout->addWidget(AddFlag("USEIVK", NL("IVK (vleessector) gebruiken")), row++, 0, 1, 4);
    layout->addWidget(AddFlag("LOCKAFTERPRINT", NL("Automatisch vergrendelen na afdrukken")), row++, 0, 1, 4);
    layout->addWidget(AddFlag("GROEPIFSAME", NL("Factuurlijnen groeperen")), row++, 0, 1, 4);
    // The per-product-group grouping applies only with all product fields, so its checkbox follows
    // this one (see the connection below).
    m_allFields = AddFlag("FASTINVOICE", NL("Alle productvelden op factuur (traag bij veel producten)"));
    layout->addWidget(m_allFields, row++, 0, 1, 4);
    m_groupBy = AddFlag("INVOICEGROUPBY", NL("Factuurlijnen groeperen (per productgroep)"));
    layout->addWidget(m_groupBy, row++, 0, 1, 4);
    layout->addWidget(AddFlag("SCANNERMODE", NL("Scanner mode")), row++, 0, 1, 4);
    layout->addWidget(Caption(this, NL("Betalingstermijn (maanden, dagen)")), row, 0);
    // The payment term is given in months (0 to 120) and days (0 to 3650), side by side on one
    // row.
    layout->addWidget(AddInteger("BETTERMMND", 0, 120), row, 1);
    layout->addWidget(AddInteger("BETTERMDAY", 0, 3650), row++, 2);
    const std::pair<const char*, const char*> colours[] = {
        {"COLOREVEN", "Kleur even lijnen"}, {"COLORONEVEN", "Kleur oneven lijnen"}, {"COLORBACK", "Achtergrondkleur"}};
    auto* colourRow = new QHBoxLayout;
    for (const auto& [key, caption] : colours) {
        colourRow->addWidget(Caption(this, Translate(QString::fromUtf8(caption))));
        TColourSwatch* swatch = AddColour(key);
        m_gridColours.append(swatch);
        colourRow->addWidget(swatch);
        // A picked grid colour is previewed in the open document grid straight away; the setting
        // itself is still only saved on OK.
        connect(swatch, &TColourSwatch::picked, this, &TInvoiceSettingsPage::ShowDocumentColours);
    }
    colourRow->addStretch();
    layout->addLayout(colourRow, row++, 0, 1, 4);
    // Numbers and copies per document kind, in the administration settings.
    auto* numbers = new QGroupBox(NL("Nummering en aantal afdrukken"), this);
    auto* numbersGrid = new QGridLayout(numbers);
    const std::pair<const char*, const char*> kinds[] = {
        {"F", "Facturen"}, {"O", "Offertes"}, {"C", "Creditnota's"}, {"B", "Bestelbonnen"}, {"L", "Leveringsbons"}};
    int kindRow = 0;
    for (const auto& [letter, caption] : kinds) {
        numbersGrid->addWidget(Caption(numbers, Translate(QString::fromUtf8(caption))), kindRow, 0);
        // Builds keys such as "LASTNRF" and "NOCOPIESF". The edits are kept in m_numbers so
        // LoadNumbers can refresh them.
        QLineEdit* number = AddText(QByteArray("LASTNR").append(letter).constData());
        number->setParent(numbers);
        m_numbers.append(number);
        numbersGrid->addWidget(number, kindRow, 1);
        QSpinBox* copies = AddInteger(QByteArray("NOCOPIES").append(letter).constData(), 1, 99);
        copies->setParent(numbers);
        numbersGrid->addWidget(copies, kindRow++, 2);
    }
    auto* numbering = Button(numbers, "btnNumbering", NL("Nummering aanpassen"));
    numbersGrid->addWidget(numbering, kindRow, 1);
    // The numbering group takes column 4 over all rows above it, next to the general settings.
    layout->addWidget(numbers, 0, 4, row, 1, Qt::AlignTop);
    layout->addWidget(Caption(this, NL("Tijdsregistratie")), row, 0);
    layout->addWidget(AddText("TIMEREGCOMMAND"), row++, 1, 1, 4);
    layout->setRowStretch(row, 1);
    connect(m_main, &QComboBox::currentTextChanged, this, &TInvoiceSettingsPage::ShowAlternative);
    // Keeps grouping per product group enabled only while all product fields are on.
    connect(m_allFields, &QCheckBox::toggled, m_groupBy, &QWidget::setEnabled);
    // The numbering dialog writes admin.ini itself, so the shown numbers are reread even if no
    // numbering callback exists.
    connect(numbering, &QPushButton::clicked, this, [this] {
        if (m_dialog.Services().openNumbering)
            m_dialog.Services().openNumbering(this);
        LoadNumbers();
    });
}

void TInvoiceSettingsPage::Load()
{
    TKeyPage::Load();
    // With 15 significant digits, 21 shows as "21" and 6.5 as "6.5".
    m_vat->setText(QString::number(m_dialog.Value(QStringLiteral("STBTW")).toDouble(), 'g', 15));
    // TKeyPage::Load's setChecked does not emit toggled when the state stays the same, so the
    // enabled state is synced by hand here.
    m_groupBy->setEnabled(m_allFields->isChecked());
    const QStringList codes = CurrencyRates::Load(m_dialog.Services().dataFolder).KnownCodes();
    // Both lists offer the same currency codes, taken from the rates in the data folder; clearing
    // first stops a second Load from adding duplicates.
    for (QComboBox* list : {m_main, m_alternative}) {
        list->clear();
        list->addItems(codes);
    }
    // Without a settings file the first known currency is chosen.
    const bool hasSettings = QFileInfo::exists(m_dialog.Services().ovraIni);
    const QString main = m_dialog.Value(QStringLiteral("MUNT")).toString();
    const QString alternative = m_dialog.Value(QStringLiteral("ALTMUNT")).toString();
    // A code that is not found (-1) becomes index 0, the first known currency, just as when there
    // is no settings file.
    m_main->setCurrentIndex(hasSettings ? std::max(0, m_main->findText(main, Qt::MatchFixedString)) : 0);
    m_alternative->setCurrentIndex(hasSettings ? std::max(0, m_alternative->findText(alternative, Qt::MatchFixedString))
                                               : 0);
    ShowAlternative();
}

void TInvoiceSettingsPage::ShowAlternative()
{
    // The alternative list and its label are hidden only when AlternativeCurrencyFor gives "EUR"
    // for the main currency, with "-" passed as the chosen alternative.
    const bool euro = AlternativeCurrencyFor(m_main->currentText(), QStringLiteral("-")) != QLatin1String("EUR");
    m_alternative->setVisible(euro);
    m_alternativeLabel->setVisible(euro);
}

void TInvoiceSettingsPage::LoadNumbers()
{
    // Reads admin.ini from disk instead of the dialog's copy, because the numbering dialog has
    // just written it.
    TSettingsLines admin(m_dialog.Services().adminIni);
    admin.Load();
    for (int i = 0; i < m_numbers.size(); ++i) {
        const QString key = QStringLiteral("LASTNR") + QLatin1String(kDocumentLetters[i]);
        // The numbering dialog wrote the file; OK must not put the old numbers back.
        const QString value = admin.Value(key);
        m_numbers.at(i)->setText(value);
        // Replacing the value in the dialog's copy means OK writes these numbers, not the ones
        // read when the dialog opened.
        m_dialog.Files().adminValues.insert(key, value);
    }
}

void TInvoiceSettingsPage::ShowDocumentColours()
{
    // The preview only goes to the document grid while module 7 is current. The swatch order
    // (even, odd, background) matches the callback's parameters.
    if (m_dialog.Services().module == 7 && m_dialog.Services().documentColours)
        m_dialog.Services().documentColours(m_gridColours.at(0)->Colour(), m_gridColours.at(1)->Colour(),
                                            m_gridColours.at(2)->Colour());
}

bool TInvoiceSettingsPage::Save()
{
    // The bound keys are saved first; then the VAT rate and currencies that are not bound are set
    // on top.
    TKeyPage::Save();
    // 21.0 is the fallback passed to FloatOrDefault, and the resulting rate is also handed to the
    // dialog so OK can apply it.
    const double vat = FloatOrDefault(m_vat->text().trimmed(), 21.0);
    m_dialog.SetValue(QStringLiteral("STBTW"), vat);
    m_dialog.SetStandardVat(vat);
    const QString main = m_main->currentText();
    m_dialog.SetValue(QStringLiteral("MUNT"), main);
    // The stored alternative currency comes from AlternativeCurrencyFor, not straight from the
    // list, so a hidden list does not decide it on its own.
    m_dialog.SetValue(QStringLiteral("ALTMUNT"), AlternativeCurrencyFor(main, m_alternative->currentText()));
    return true;
}

// --- Factuur Lay-outs

TLayoutSettingsPage::TLayoutSettingsPage(TfrmSettings& dialog)
    : m_dialog(dialog)
{
    setObjectName(QStringLiteral("tsLayouts"));
    auto* layout = new QGridLayout(this);
    m_types = new QComboBox(this);
    m_types->setObjectName(QStringLiteral("cbContactType"));
    layout->addWidget(Caption(this, NL("Contacttype")), 0, 0);
    layout->addWidget(m_types, 0, 1, 1, 2);
    const char* const captions[] = {"Facturen", "Creditnota's", "Offertes", "Bestelbonnen", "Leveringsbons"};
    for (int i = 0; i < 5; ++i) {
        layout->addWidget(Caption(this, Translate(QString::fromUtf8(captions[i]))), i + 1, 0);
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblTemplate") + QLatin1String(kDocumentLetters[i]));
        m_templates.append(label);
        layout->addWidget(label, i + 1, 1);
        auto* choose = Button(this, "btnChooseTemplate", NL("Kiezen"));
        choose->setObjectName(QStringLiteral("btnChooseTemplate") + QLatin1String(kDocumentLetters[i]));
        // Without a template selector the buttons are disabled, which is why ChooseTemplateOf
        // calls the selector without checking it.
        choose->setEnabled(bool(m_dialog.Services().chooseReportTemplate));
        connect(choose, &QPushButton::clicked, this, [this, i] { ChooseTemplateOf(i); });
        layout->addWidget(choose, i + 1, 2);
    }
    layout->setRowStretch(6, 1);
    layout->setColumnStretch(1, 1);
    // Changing the contact type rereads all five templates for the new key prefix.
    connect(m_types, &QComboBox::currentIndexChanged, this, &TLayoutSettingsPage::ShowTemplates);
}

void TLayoutSettingsPage::Load()
{
    // Blocks currentIndexChanged while the list is rebuilt, so ShowTemplates runs once at the end
    // instead of once per added item.
    QSignalBlocker block(m_types);
    m_types->clear();
    bool found = false;
    // Each non-blank line of C_P_NAME.fld in the administration folder is a contact type.
    const QStringList lines = LoadTextLines(m_dialog.Services().administrationFolder + QStringLiteral("C_P_NAME.fld"),
                                            &found);
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty())
            m_types->addItem(line.trimmed());
    // With no types in the file, a single translated "Standaard" entry stands for the shared keys.
    if (m_types->count() == 0)
        m_types->addItem(Translate(NL("Standaard")));
    m_types->setCurrentIndex(0);
    ShowTemplates();
}

QString TLayoutSettingsPage::KeyPrefix() const
{
    const QString prefix = QStringLiteral("STFACSJAB");
    // The first entry, or no selection, uses the bare prefix; any other type adds its name. For
    // example, type "X" with letter F gives "STFACSJABXF".
    return m_types->currentIndex() <= 0 ? prefix : prefix + m_types->currentText();
}

void TLayoutSettingsPage::ShowTemplates()
{
    for (int i = 0; i < m_templates.size(); ++i) {
        // Reads admin.ini on disk, not the dialog's copy, because ChooseTemplateOf writes the file
        // directly. A missing key shows as a single space.
        const QString value = ReadPair(m_dialog.Services().adminIni, KeyPrefix() + QLatin1String(kDocumentLetters[i]),
                                       QStringLiteral(" "));
        m_templates.at(i)->setText(value);
        m_templates.at(i)->setToolTip(value);
    }
}

// A chosen standard template goes into admin.ini at once, lower-cased, whatever OK or Cancel.
void TLayoutSettingsPage::ChooseTemplateOf(int document)
{
    // The caption is the same for all five document kinds; only the key that is written differs.
    const QString chosen = m_dialog.Services().chooseReportTemplate(Translate(NL("Kies standaard facturensjabloon")));
    if (chosen.isEmpty())
        return;
    // The name is lower-cased before it is stored and shown, so the label matches what admin.ini
    // holds.
    const QString name = chosen.toLower();
    const QString& adminIni = m_dialog.Services().adminIni;
    // Written at once under the current contact type's prefix; if the write fails, the label keeps
    // its old text.
    if (!WriteSetting(adminIni, KeyPrefix() + QLatin1String(kDocumentLetters[document]), name)) {
        ShowNotice(FillPlaceholders(Translate(NL("Het bestand %s kan niet geschreven worden.")),
                                    {QDir::toNativeSeparators(adminIni)}),
                   false);
        return;
    }
    m_templates.at(document)->setText(name);
    m_templates.at(document)->setToolTip(name);
}

// --- wisselkoersen

TRatesSettingsPage::TRatesSettingsPage(TfrmSettings& dialog)
{
    setObjectName(QStringLiteral("tsRates"));
    auto* layout = new QVBoxLayout(this);
    // The panel is given the main currency as it stood when the dialog was built, so a currency
    // change on "facturen" does not reach it during this session.
    m_panel = new TRatesPanel(dialog.Services().dataFolder, dialog.Value(QStringLiteral("MUNT")).toString(), this);
    layout->addWidget(m_panel);
}

bool TRatesSettingsPage::Save()
{
    return m_panel->Save();
}

// --- taal

TLanguagePage::TLanguagePage(TfrmSettings& dialog)
    : m_dialog(dialog)
{
    setObjectName(QStringLiteral("tsTaal"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QButtonGroup(this);
    // The button texts are also the values saved under LANGUAGE.
    for (const char* caption : {"NL", "F", "UK", "DE"}) {
        auto* button = new QRadioButton(QString::fromLatin1(caption), this);
        button->setObjectName(QStringLiteral("rbLanguage") + QLatin1String(caption));
        group->addButton(button);
        m_buttons.append(button);
        layout->addWidget(button);
    }
    // NL is the default, and it stays checked if Load finds no matching button.
    m_buttons.first()->setChecked(true);
    layout->addWidget(Caption(this, NL("De nieuwe taal geldt vanaf de volgende start.")));
    layout->addStretch();
}

void TLanguagePage::Load()
{
    // LanguageButtonOf turns the stored value into a button text, and the button with exactly that
    // text is checked.
    const QString button = LanguageButtonOf(m_dialog.Value(QStringLiteral("LANGUAGE")).toString());
    for (QRadioButton* radio : m_buttons)
        if (radio->text() == button)
            radio->setChecked(true);
}

bool TLanguagePage::Save()
{
    // The radio buttons share an exclusive group, so at most one is checked and LANGUAGE is set at
    // most once.
    for (QRadioButton* radio : m_buttons)
        if (radio->isChecked())
            m_dialog.SetValue(QStringLiteral("LANGUAGE"), radio->text());
    return true;
}

// --- historiek

THistorySettingsPage::THistorySettingsPage(TfrmSettings& dialog)
    : TKeyPage(dialog)
{
    setObjectName(QStringLiteral("tsHistoriek"));
    auto* layout = new QVBoxLayout(this);
    const std::pair<const char*, const char*> flags[] = {
        {"LBWORD", "Microsoft Word documenten opgemaakt voor contact"}, {"LBWORDSAVE", "Word documenten bewaren"},
        {"LBTEL", "Telefoon"}, {"LBFAX", "Fax"}, {"LBEMAIL", "E-mails verstuurd naar contact"},
        {"LBKAL", "Alle afspraken die aan een contact gekoppeld zijn"}, {"LBRAP", "Documenten afgedrukt voor contact"}};
    // These are only flags bound to their keys, so TKeyPage handles Load and Save for this page
    // entirely.
    for (const auto& [key, caption] : flags)
        layout->addWidget(AddFlag(key, Translate(QString::fromUtf8(caption))));
    layout->addStretch();
}

// --- adresblok

TAddressBlockPage::TAddressBlockPage(TfrmSettings& dialog)
    : m_dialog(dialog)
{
    setObjectName(QStringLiteral("tsAdresblok"));
    auto* layout = new QGridLayout(this);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("memAddressBlock"));
    layout->addWidget(m_text, 0, 0, 3, 1);
    m_profileFields = new QListWidget(this);
    m_profileFields->setObjectName(QStringLiteral("lbProfileFields"));
    m_recordFields = new QListWidget(this);
    m_recordFields->setObjectName(QStringLiteral("lbRecordFields"));
    layout->addWidget(Caption(this, NL("Profiel")), 0, 1);
    layout->addWidget(m_profileFields, 1, 1);
    layout->addWidget(Caption(this, NL("Velden")), 0, 2);
    layout->addWidget(m_recordFields, 1, 2);
    auto* buttons = new QHBoxLayout;
    auto* clipboard = Button(this, "btnToClipboard", NL("Naar Klembord"));
    auto* word = Button(this, "btnToWord", NL("Naar Word"));
    // Both plug in with the mail merge and the word-processor merge.
    clipboard->hide();
    // Hidden, so both buttons exist with their names but are not shown on this page.
    word->hide();
    buttons->addWidget(clipboard);
    buttons->addWidget(word);
    buttons->addStretch();
    layout->addLayout(buttons, 2, 1, 1, 2);
    layout->setColumnStretch(0, 1);
    connect(m_profileFields, &QListWidget::itemDoubleClicked, this, [this] { InsertChosen(m_profileFields); });
    connect(m_recordFields, &QListWidget::itemDoubleClicked, this, [this] { InsertChosen(m_recordFields); });
}

QString TAddressBlockPage::File() const
{
    // The address block belongs to each administration and lives in its folder; with an empty
    // folder, the file name has no folder part.
    return m_dialog.Services().administrationFolder + QStringLiteral("addressblok.dat");
}

void TAddressBlockPage::Load()
{
    m_text->setPlainText(LoadTextFile(File()));
    m_profileFields->clear();
    const QStringList columns = ProfileColumns();
    for (int i = 0; i < columns.size(); ++i)
        if (i != 3)   // the sixth column of the row
            m_profileFields->addItem(QStringLiteral("%%*") + columns.at(i) + QStringLiteral("%%"));
    m_recordFields->clear();
    const int module = m_dialog.Services().module;
    // Module 6 offers the Products columns, module 7 the Factuur columns, and any other module the
    // Adressen columns.
    const QString table = module == 6 ? QStringLiteral("Products") : module == 7 ? QStringLiteral("Factuur")
                                                                                 : QStringLiteral("Adressen");
    // The prefix marks the table in the placeholder, for example "%%@Name%%" for a product column
    // or "%%#Name%%" for an invoice column.
    const QString prefix = module == 6 ? QStringLiteral("@") : module == 7 ? QStringLiteral("#") : QString();
    if (TDatabase* database = m_dialog.Services().database) {
        const QSqlRecord record = database->sql().record(table);
        for (int i = 0; i < record.count(); ++i) {
            const QString name = record.fieldName(i);
            // Only the Adressen list is filtered, keeping just the columns IsUserColumn accepts
            // with 1. Product and invoice columns are all listed.
            if (prefix.isEmpty() && !IsUserColumn(name, 1))
                continue;
            m_recordFields->addItem(QStringLiteral("%%") + prefix + name + QStringLiteral("%%"));
        }
    }
}

void TAddressBlockPage::InsertChosen(QListWidget* list)
{
    // A double-click inserts the current item's placeholder at the text cursor.
    if (QListWidgetItem* item = list->currentItem())
        m_text->insertPlainText(item->text());
}

bool TAddressBlockPage::Save()
{
    // Without an administration folder there is nowhere to save, and OK is not held up.
    if (m_dialog.Services().administrationFolder.isEmpty())
        return true;
    // A failed write keeps the dialog open on this page and names the file.
    if (SaveTextFile(File(), m_text->toPlainText()))
        return true;
    ShowNotice(FillPlaceholders(Translate(NL("Bestand <%s> kan niet geschreven worden")), {File()}), false);
    return false;
}

// --- fax-internet

TFaxInternetPage::TFaxInternetPage(TfrmSettings& dialog)
    : TKeyPage(dialog)
{
    setObjectName(QStringLiteral("tsFaxInternet"));
    auto* layout = new QGridLayout(this);
    int row = 0;
    // The two fax radio buttons share this page as parent, so Qt makes them exclusive without a
    // button group.
    m_mapi = new QRadioButton(NL("Mapi Fax gebruiken"), this);
    m_mapi->setObjectName(QStringLiteral("rbMapiFax"));
    m_faxPrinter = new QRadioButton(NL("Fax via Faxprinter"), this);
    m_faxPrinter->setObjectName(QStringLiteral("rbFaxPrinter"));
    m_printers = new QComboBox(this);
    m_printers->setObjectName(QStringLiteral("cbFaxPrinter"));
    layout->addWidget(m_mapi, row++, 0, 1, 2);
    layout->addWidget(m_faxPrinter, row, 0);
    layout->addWidget(m_printers, row++, 1);
    layout->addWidget(Caption(this, NL("Fax gateway")), row, 0);
    layout->addWidget(AddText("FAXGATEWAY"), row++, 1);
    m_useProxy = AddFlag("USEPROXY", NL("Proxyserver gebruiken"));
    m_proxy = AddText("PROXY");
    auto* find = Button(this, "btnFindProxy", NL("Proxy Zoeken "));
    layout->addWidget(m_useProxy, row, 0);
    layout->addWidget(m_proxy, row, 1);
    layout->addWidget(find, row++, 2);
    const std::pair<const char*, const char*> texts[] = {
        {"HOSTNAME", "Mailserver"}, {"MAILUSERNAME", "Gebruikersnaam"}, {"MAILPWD", "Wachtwoord"},
        {"MAILEMAIL", "E-mailadres"}};
    for (const auto& [key, caption] : texts) {
        layout->addWidget(Caption(this, Translate(QString::fromUtf8(caption))), row, 0);
        QLineEdit* edit = AddText(key);
        // The mail password field hides what is typed; the value is still stored like the other
        // text keys.
        if (QByteArray(key) == "MAILPWD")
            edit->setEchoMode(QLineEdit::Password);
        layout->addWidget(edit, row++, 1);
    }
    layout->addWidget(Caption(this, NL("Poort")), row, 0);
    // The port is limited to the valid TCP range, 1 to 65535.
    layout->addWidget(AddInteger("MAILPORT", 1, 65535), row++, 1);
    layout->addWidget(Caption(this, NL("Beveiliging")), row, 0);
    m_security = new QComboBox(this);
    m_security->setObjectName(QStringLiteral("keyMAILSECURITY"));
    // Saved as the shown text; Load matches it without regard to case.
    m_security->addItems({QStringLiteral("STARTTLS"), QStringLiteral("TLS"), QStringLiteral("GEEN")});
    layout->addWidget(m_security, row++, 1);
    layout->addWidget(Caption(this, NL("CA-bestand")), row, 0);
    layout->addWidget(AddText("MAILCAFILE"), row++, 1);
    layout->addWidget(Caption(this, NL("Adres evenementen")), row, 0);
    layout->addWidget(AddText("EVENTSURL"), row++, 1, 1, 2);
    layout->addWidget(Caption(this, NL("Adres wisselkoersen")), row, 0);
    layout->addWidget(AddText("RATESURL"), row++, 1, 1, 2);
    layout->setRowStretch(row, 1);
    layout->setColumnStretch(1, 1);
    connect(find, &QPushButton::clicked, this, &TFaxInternetPage::FindProxy);
}

void TFaxInternetPage::Load()
{
    TKeyPage::Load();
    // Mapi is checked first so that one of the two is always selected, and the fax printer only
    // when USEFAXPRINTER is set.
    m_mapi->setChecked(true);
    if (m_dialog.Value(QStringLiteral("USEFAXPRINTER")).toBool())
        m_faxPrinter->setChecked(true);
    m_printers->clear();
    m_printers->addItems(QPrinterInfo::availablePrinterNames());
    // A stored printer that is no longer installed gives index -1, so nothing is selected.
    m_printers->setCurrentIndex(m_printers->findText(m_dialog.Value(QStringLiteral("FAXPRINTER")).toString()));
    // TKeyPage::Load has just filled the proxy fields; ProxyToShow weighs them against the system
    // proxy to decide what is shown and whether it is used.
    const ShownProxy proxy = ProxyToShow(m_proxy->text(), m_useProxy->isChecked(), SystemProxy());
    m_proxy->setText(proxy.proxy);
    m_useProxy->setChecked(proxy.use);
    const int security = m_security->findText(m_dialog.Value(QStringLiteral("MAILSECURITY")).toString(),
                                              Qt::MatchFixedString);
    m_security->setCurrentIndex(std::max(0, security));
}

bool TFaxInternetPage::Save()
{
    TKeyPage::Save();
    m_dialog.SetValue(QStringLiteral("USEFAXPRINTER"), m_faxPrinter->isChecked());
    // With no printer selected, FAXPRINTER is removed from the settings instead of being saved
    // empty.
    if (m_printers->currentIndex() >= 0)
        m_dialog.SetValue(QStringLiteral("FAXPRINTER"), m_printers->currentText());
    else
        m_dialog.Files().ovraValues.remove(QStringLiteral("FAXPRINTER"));
    m_dialog.SetValue(QStringLiteral("MAILSECURITY"), m_security->currentText());
    return true;
}

void TFaxInternetPage::FindProxy()
{
    // An empty system proxy clears the field and unticks use, and the notice says so.
    const QString proxy = SystemProxy();
    m_proxy->setText(proxy);
    m_useProxy->setChecked(!proxy.isEmpty());
    ShowNotice(proxy.isEmpty() ? Translate(NL("Geen proxy")) : Translate(NL("Proxy : ")) + proxy);
}

// --- logo

TLogoPage::TLogoPage(TfrmSettings& dialog)
    : m_dialog(dialog)
{
    setObjectName(QStringLiteral("tsLogo"));
    auto* layout = new QGridLayout(this);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("imgLogo"));
    // The preview has a fixed 373x241 size, and Fitted scales only pictures larger than that.
    m_preview->setFixedSize(373, 241);
    m_preview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_preview->setFrameShape(QFrame::Box);
    layout->addWidget(m_preview, 0, 0, 3, 1);
    auto* change = Button(this, "btnLogoChange", NL("wijzigen"));
    auto* clear = Button(this, "btnLogoClear", NL("wissen"));
    layout->addWidget(change, 0, 1);
    layout->addWidget(clear, 1, 1);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(2, 1);
    connect(change, &QPushButton::clicked, this, &TLogoPage::ChangeLogo);
    connect(clear, &QPushButton::clicked, this, &TLogoPage::ClearLogo);
}

void TLogoPage::Load()
{
    m_logo = m_dialog.Value(QStringLiteral("COMPANYLOGO")).toString();
    ShowLogo();
}

bool TLogoPage::Save()
{
    m_dialog.SetValue(QStringLiteral("COMPANYLOGO"), m_logo);
    return true;
}

void TLogoPage::ShowLogo()
{
    // COMPANYLOGO holds a name relative to the data folder.
    const QString file = m_dialog.Services().dataFolder + m_logo;
    QPixmap picture;
    if (!m_logo.isEmpty() && QFileInfo(file).isFile())
        picture.load(file);
    // An empty name, a missing file or an unreadable picture all fall back to leeg.bmp from the
    // program folder.
    if (picture.isNull())
        picture.load(m_dialog.Services().programFolder + QStringLiteral("bmp/leeg.bmp"));
    m_preview->setPixmap(Fitted(picture, m_preview->width(), m_preview->height()));
}

void TLogoPage::ChangeLogo()
{
    const TSettingsServices& services = m_dialog.Services();
    // Both the chooser and the scaler are needed; without either, wijzigen does nothing.
    if (!services.chooseFile || !services.scaleLogo)
        return;
    const QString picture = services.chooseFile(this, Translate(NL("Logo")), services.dataFolder,
                                                QStringLiteral("*.gif *.jpg *.jpeg *.bmp"));
    if (picture.isEmpty())
        return;
    // A picture whose size cannot be read is refused before anything is scaled or copied.
    if (QImageReader(picture).size().isEmpty()) {
        ShowNotice(FillPlaceholders(Translate(NL("Bestand <%s> ontbreekt of kan niet gelezen worden")), {picture}),
                   false);
        return;
    }
    // The scaler writes into the administration folder and is told whether the source is a GIF,
    // comparing the extension without regard to case.
    const QString scaled = services.scaleLogo(services.administrationFolder, picture,
                                              QFileInfo(picture).suffix().compare(QLatin1String("gif"),
                                                                                  Qt::CaseInsensitive) == 0);
    if (scaled.isEmpty())
        return;
    QString error;
    // TakeScaledLogo gets the current logo name too and returns the new name; an empty result
    // means failure, with the reason in error.
    const QString name = TakeScaledLogo(services.programFolder, services.dataFolder, services.administrationFolder,
                                        scaled, m_logo, &error);
    if (name.isEmpty()) {
        ShowNotice(error, false);
        return;
    }
    // Only the name changes here; COMPANYLOGO is set from it on OK.
    m_logo = name;
    ShowLogo();
}

void TLogoPage::ClearLogo()
{
    // An empty name shows the leeg.bmp placeholder and is saved as empty on OK.
    m_logo.clear();
    ShowLogo();
}

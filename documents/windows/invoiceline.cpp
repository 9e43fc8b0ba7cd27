/*
 * Edits one line of a document in a dialog, and provides a small dimensions dialog that turns
 * length, width and height into a quantity. The constructor reads the line at m_line, or an empty
 * record, and fills the entries, picking the price field from the VAT-inclusive and euro boxes.
 * Category, group and product boxes filter each other. Choosing a product fills the description,
 * VAT, price, discount and contribution, and every edit recomputes the amount label. OK commits
 * the line through the document and adds, replaces or removes the contribution line right after
 * it. When adding, the dialog stays open for the next line, and every close saves the two checkbox
 * choices to ovraIni.
 */
#include "documents/windows/invoiceline.h"

#include "documents/factuur.h"
#include "documents/invoiceline.h"
#include "documents/money.h"
#include "documents/productcatalog.h"
#include "foundation/numbers.h"
#include "foundation/pairfile.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"
#include "foundation/translate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString AllText()
{
    // The first entry of the category and group boxes; under this category FillGroups lists no
    // groups.
    return QStringLiteral("Alles");
}

// "Alles" and the lines of a list-value file.
QStringList ListWithAll(const QStringList& values)
{
    QStringList list = {AllText()};
    for (const QString& value : values) {
        if (!value.trimmed().isEmpty())
            list.append(value);
    }
    return list;
}

} // namespace

TdlInvoiceLine::TdlInvoiceLine(TFactuur& document, TDatabase& db, const QString& administrationFolder,
                               const QString& ovraIni, int line, QWidget* parent)
    : TfrmDefaultDialog(parent), m_document(document), m_db(db), m_folder(administrationFolder), m_ovraIni(ovraIni),
      m_line(line)
{
    setObjectName(QStringLiteral("dlInvoiceLine"));
    setWindowTitle(Translate(NL("Factuurlijn")));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("cbCategorie"));
    m_category->addItems(ListWithAll(LoadTextLines(m_folder + QStringLiteral("P_Category.fld"))));
    m_group = new QComboBox(this);
    m_group->setObjectName(QStringLiteral("cbGroupBy"));
    m_group->addItems(ListWithAll(LoadTextLines(m_folder + QStringLiteral("P_GROUPBY.fld"))));
    auto* narrow = new QHBoxLayout;
    narrow->addWidget(m_category);
    narrow->addWidget(m_group);
    form->addRow(Translate(NL("Categorie")), narrow);
    m_product = new QComboBox(this);
    m_product->setObjectName(QStringLiteral("DBLookupComboBox1"));
    form->addRow(Translate(NL("Product")), m_product);
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("MemoOmschr"));
    m_description->setFixedHeight(60);
    m_productText = new QPushButton(Translate(NL("product omschrijving")), this);
    m_productText->setObjectName(QStringLiteral("btnProductOmschrijving"));
    auto* describe = new QVBoxLayout;
    describe->addWidget(m_description);
    describe->addWidget(m_productText);
    form->addRow(Translate(NL("Omschrijving")), describe);
    m_quantity = new QLineEdit(this);
    m_quantity->setObjectName(QStringLiteral("edAantal"));
    m_measure = new QPushButton(QStringLiteral("..."), this);
    m_measure->setObjectName(QStringLiteral("btnMeasure"));
    auto* amount = new QHBoxLayout;
    amount->addWidget(m_quantity);
    amount->addWidget(m_measure);
    form->addRow(Translate(NL("Aantal")), amount);
    m_vat = new QLineEdit(this);
    m_vat->setObjectName(QStringLiteral("edBTW"));
    form->addRow(Translate(NL("BTW")), m_vat);
    m_discount = new QLineEdit(this);
    m_discount->setObjectName(QStringLiteral("edKorting"));
    form->addRow(Translate(NL("Korting")), m_discount);
    m_price = new QLineEdit(this);
    m_price->setObjectName(QStringLiteral("edPrijs"));
    m_euro = new QCheckBox(QStringLiteral("EUR"), this);
    m_euro->setObjectName(QStringLiteral("cbEuro"));
    auto* price = new QHBoxLayout;
    price->addWidget(m_price);
    price->addWidget(m_euro);
    form->addRow(Translate(NL("Prijs")), price);
    m_blank = new QCheckBox(Translate(NL("Blanco")), this);
    m_blank->setObjectName(QStringLiteral("cbBlanco"));
    m_vatInclusive = new QCheckBox(Translate(NL("BTW incl.")), this);
    m_vatInclusive->setObjectName(QStringLiteral("cbBTWIncl"));
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_blank);
    checks->addWidget(m_vatInclusive);
    form->addRow(QString(), checks);
    m_amount = new QLabel(this);
    m_amount->setObjectName(QStringLiteral("labBedrag"));
    form->addRow(QString(), m_amount);
    column->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(Translate(NL("OK")), QDialogButtonBox::AcceptRole);
    buttons->addButton(Translate(NL("Annuleren")), QDialogButtonBox::RejectRole);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlInvoiceLine::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The values of the current line; the VAT and the price entry from the settings.
    const LineRecord current = line >= 0 && line < document.LineCount() ? document.Line(line) : LineRecord::Empty();
    // Adding mode applies only when the line is empty and is the document's last line. OK then
    // reads "Toevoegen", and accept keeps the dialog open.
    m_adding = current.IsEmptyLine() && line == document.LineCount() - 1;
    if (m_adding)
        m_ok->setText(Translate(NL("Toevoegen")));
    const double standardVat = document.Options().STBTW;
    const bool euroDocument = IsEuroCode(document.DocumentCurrency().code);
    // A euro document always takes prices in euro and hides the box; otherwise the EURO setting
    // decides.
    m_euro->setChecked(euroDocument || ReadSettingBool(m_ovraIni, QStringLiteral("EURO")));
    m_euro->setVisible(!euroDocument);
    m_vatInclusive->setChecked(!m_ovraIni.isEmpty() && ReadSettingBool(m_ovraIni, QStringLiteral("INPUTBTWI")));
    // Fields that are blank on the line take defaults: quantity 1, the standard VAT rate, and a
    // discount of 0 with the locale's separator, such as "0,00".
    m_quantity->setText(current.IsBlank(LF_QUANTITY) ? QStringLiteral("1") : current.Field(LF_QUANTITY).trimmed());
    m_vat->setText(current.IsBlank(LF_VAT) ? TwoDecimals(standardVat) : current.Field(LF_VAT).trimmed());
    m_discount->setText(current.IsBlank(LF_DISCOUNT) ? QLatin1Char('0') + DecimalSeparator() + QLatin1String("00")
                                                     : current.Field(LF_DISCOUNT).trimmed());
    // Both boxes pick the stored price: inclusive and euro use LF_GROSSEURO, inclusive alone
    // LF_GROSS, euro alone LF_NETEURO, and neither LF_NETFULL. The price is rounded half up to
    // four decimals.
    const int priceField = m_vatInclusive->isChecked() ? (m_euro->isChecked() ? LF_GROSSEURO : LF_GROSS)
                                                       : (m_euro->isChecked() ? LF_NETEURO : LF_NETFULL);
    m_price->setText(current.IsBlank(priceField) ? QString() : ShortestText(RoundHalfUp(4, current.Number(priceField, 0.0))));
    m_description->setPlainText(current.Field(LF_DESCRIPTION));
    // The line id and contribution are kept for Commit; ProductChosen can replace the
    // contribution.
    m_lineId = current.Field(LF_LINEID);
    m_contribution = current.Number(LF_IVK, 0.0);
    FillProducts();
    const int productId = int(current.Number(LF_PID, 0.0));
    // A product that is missing from the list, or a line without one, selects the empty first
    // entry.
    m_product->setCurrentIndex(std::max(0, m_product->findData(productId)));

    // A category change refills the groups first, so the products are then filtered by the new
    // group list's first entry.
    connect(m_category, &QComboBox::currentIndexChanged, this, [this] {
        FillGroups();
        FillProducts();
    });
    connect(m_group, &QComboBox::currentIndexChanged, this, &TdlInvoiceLine::FillProducts);
    // activated fires only on a user's choice, so selecting in code, as FillProducts does, never
    // overwrites the entered values.
    connect(m_product, &QComboBox::activated, this, &TdlInvoiceLine::ProductChosen);
    connect(m_productText, &QPushButton::clicked, this, [this] {
        ProductCatalog catalog(m_db, m_folder);
        if (const auto product = catalog.FindById(m_product->currentData().toInt(), m_document.Pricing()))
            m_description->setPlainText(DescriptionOf(*product, m_document.ProductPriceContext()));
    });
    connect(m_measure, &QPushButton::clicked, this, [this] {
        TfrmMeasure measure(m_folder + QStringLiteral("admin.ini"), this);
        if (measure.exec() != QDialog::Accepted)
            return;
        m_quantity->setText(ShortestText(measure.Quantity()));
        if (measure.AddToDescription() && !measure.Description().isEmpty())
            m_description->appendPlainText(measure.Description());
    });
    for (QLineEdit* edit : {m_quantity, m_vat, m_discount, m_price})
        connect(edit, &QLineEdit::textChanged, this, &TdlInvoiceLine::UpdateAmounts);
    connect(m_vatInclusive, &QCheckBox::toggled, this, &TdlInvoiceLine::UpdateAmounts);
    connect(m_euro, &QCheckBox::toggled, this, &TdlInvoiceLine::UpdateAmounts);
    // Fills the amount label for the values just read.
    UpdateAmounts();
}

TdlInvoiceLine::~TdlInvoiceLine() = default;

void TdlInvoiceLine::FillGroups()
{
    const QString category = m_category->currentText();
    // Signals are blocked so clearing and refilling do not run FillProducts for each item; the
    // category handler calls it once afterwards.
    m_group->blockSignals(true);
    m_group->clear();
    m_group->addItems(ListWithAll(category == AllText() ? QStringList() : ProductGroups(m_db, category)));
    m_group->blockSignals(false);
}

void TdlInvoiceLine::FillProducts()
{
    // The current product stays selected when it is still in the filtered list; otherwise the
    // empty entry at index 0, with data 0, is selected.
    const int chosen = m_product->currentData().toInt();
    m_product->clear();
    m_product->addItem(QString(), 0);
    for (const auto& [id, text] : ProductChoices(m_db, m_category->currentText(), m_group->currentText()))
        m_product->addItem(text, id);
    m_product->setCurrentIndex(std::max(0, m_product->findData(chosen)));
}

void TdlInvoiceLine::ProductChosen()
{
    ProductCatalog catalog(m_db, m_folder);
    const auto product = catalog.FindById(m_product->currentData().toInt(), m_document.Pricing());
    // An id the catalog does not find leaves every field as it was.
    if (!product)
        return;
    const PriceContext context = m_document.ProductPriceContext();
    const ProductPrice price = PriceOf(*product, context);
    m_description->setPlainText(DescriptionOf(*product, context));
    const double vat = VatOf(*product, context);
    m_vat->setText(TwoDecimals(vat));
    const double net = m_euro->isChecked() ? price.euro : price.document;
    // A VAT-inclusive entry adds the product's VAT: net 100 at 21% shows 121.
    m_price->setText(ShortestText(RoundHalfUp(4, m_vatInclusive->isChecked() ? net * (1.0 + vat / 100.0) : net)));
    // The discount changes only when the product has one of its own.
    if (product->P_DISCOUNT)
        m_discount->setText(TwoDecimals(*product->P_DISCOUNT));
    // The product's contribution is converted from its currency to EUR; it is 0 when the product
    // has none.
    m_contribution = product->P_IVK ? m_document.Currencies().ConvertAmount(product->P_CURRENCY, QStringLiteral("EUR"),
                                                                            *product->P_IVK)
                                    : 0.0;
}

// Shows net, VAT and total for the entries. Quantity starts at 1, discount at 0 and VAT at the
// standard rate before the fields are read. For example, net 10, quantity 3, discount 10 and VAT
// 21 show "27.00 + 5.67 = 32.67".
void TdlInvoiceLine::UpdateAmounts()
{
    InvoiceLineInput input;
    double price = 0.0;
    if (ReadNumber(m_price->text(), &price))
        input.price = price;
    input.priceInEuro = m_euro->isChecked();
    input.vatInclusive = m_vatInclusive->isChecked();
    input.vat = m_vat->text();
    const double rate = m_document.DocumentCurrency().rate;
    const double standard = m_document.Options().STBTW;
    const double net = InvoiceLineNet(input, rate, standard);
    double quantity = 1.0;
    ReadNumber(m_quantity->text(), &quantity);
    double discount = 0.0;
    ReadNumber(m_discount->text(), &discount);
    double vat = standard;
    ReadNumber(m_vat->text(), &vat);
    const double amount = net * quantity * (100.0 - discount) / 100.0;
    m_amount->setText(FixedText(0, 2, amount) + QLatin1Char(' ') + m_document.DocumentCurrency().code + QStringLiteral(" + ")
                      + FixedText(0, 2, amount * vat / 100.0) + QStringLiteral(" = ")
                      + FixedText(0, 2, amount * (1.0 + vat / 100.0)));
}

bool TdlInvoiceLine::Commit()
{
    // When the document refuses line changes, false keeps the dialog open and nothing is written.
    if (!m_document.BeginLineChanges())
        return false;
    InvoiceLineInput input;
    input.blank = m_blank->isChecked();
    input.quantity = m_quantity->text();
    input.description = m_description->toPlainText();
    double price = 0.0;
    if (ReadNumber(m_price->text(), &price))
        input.price = price;
    input.priceInEuro = m_euro->isChecked();
    input.vatInclusive = m_vatInclusive->isChecked();
    input.vat = m_vat->text();
    input.discount = m_discount->text();
    input.productId = m_product->currentData().toInt();
    // An added line carries no line id; an edited line keeps the one it was read with.
    input.lineId = m_adding ? QString() : m_lineId;
    input.contribution = m_contribution;
    const PriceContext context = m_document.ProductPriceContext();
    const LineRecord line = InvoiceLineRecord(input, m_document.DocumentCurrency().rate, m_document.Options().STBTW,
                                              context.appendDate);
    // When adding, the new line goes at the position of the last, empty line, so that line stays
    // last.
    const int at = m_adding ? m_document.LineCount() - 1 : m_line;
    if (m_adding)
        m_document.InsertLine(at, line);
    else
        m_document.ReplaceLine(at, line);
    // A disposal contribution follows the product, for the whole quantity. A changed line
    // keeps the one contribution line it had, so editing never adds a second.
    const bool hadContribution = !m_adding && at + 1 < m_document.LineCount()
                                 && IsContributionLine(m_document.Line(at + 1));
    std::optional<LineRecord> contribution;
    if (!input.blank && input.productId > 0) {
        ProductCatalog catalog(m_db, m_folder);
        const auto product = catalog.FindById(input.productId, m_document.Pricing());
        // The fee is converted to EUR and multiplied only by a quantity above 1: 0.50 with
        // quantity 4 gives 2.00, while quantity 0.5 or an unreadable one keeps 0.50.
        if (product && product->P_RECUPEL && *product->P_RECUPEL > 0.0) {
            double c = m_document.Currencies().ConvertAmount(product->P_CURRENCY, QStringLiteral("EUR"), *product->P_RECUPEL);
            double quantity = 1.0;
            if (ReadNumber(input.quantity, &quantity) && quantity > 1.0)
                c *= quantity;
            contribution = ContributionLine(c, context);
        }
    }
    // A new and an old contribution replaces the old line, a new one alone is inserted after the
    // line, and an old one alone is deleted; so a blank line, or a line without a fee, loses its
    // contribution line.
    if (contribution && hadContribution)
        m_document.ReplaceLine(at + 1, *contribution);
    else if (contribution)
        m_document.InsertLine(at + 1, *contribution);
    else if (hadContribution)
        m_document.DeleteLine(at + 1);
    m_document.ShowLines();
    return true;
}

void TdlInvoiceLine::accept()
{
    if (!Commit())
        return;
    // Editing closes the dialog. Adding clears the description, price and product and resets the
    // quantity to 1, while VAT, discount and both boxes carry over to the next line.
    if (!m_adding) {
        TfrmDefaultDialog::accept();
        return;
    }
    // Adding: the dialog stays for the next line.
    m_description->clear();
    m_quantity->setText(QStringLiteral("1"));
    m_product->setCurrentIndex(0);
    m_price->clear();
}

void TdlInvoiceLine::done(int result)
{
    // done runs for OK, Cancel and closing alike, so both choices are saved on every close;
    // nothing is saved without an ovraIni.
    if (!m_ovraIni.isEmpty()) {
        WriteSetting(m_ovraIni, QStringLiteral("INPUTBTWI"), m_vatInclusive->isChecked() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        WriteSetting(m_ovraIni, QStringLiteral("EURO"), m_euro->isChecked() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }
    TfrmDefaultDialog::done(result);
}

// --- dimensions ---

TfrmMeasure::TfrmMeasure(const QString& adminIni, QWidget* parent) : TfrmDefaultDialog(parent), m_adminIni(adminIni)
{
    setObjectName(QStringLiteral("frmMeasure"));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Creates each dimension edit and connects it to Update, so the title follows every keystroke.
    const auto edit = [this, form](const QString& caption, const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        form->addRow(caption, e);
        connect(e, &QLineEdit::textChanged, this, &TfrmMeasure::Update);
        return e;
    };
    m_length = edit(Translate(NL("Lengte")), "edLengte");
    m_width = edit(Translate(NL("Breedte")), "edBreedte");
    m_height = edit(Translate(NL("Hoogte")), "edHoogte");
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("cbEenheid"));
    // The item order defines the index stored as DEFMEASURE.
    m_unit->addItems({QStringLiteral("m"), QStringLiteral("mm"), QStringLiteral("cm")});
    form->addRow(QString(), m_unit);
    m_add = new QCheckBox(Translate(NL("toevoegen aan omschrijving")), this);
    m_add->setObjectName(QStringLiteral("cbToevoegen"));
    form->addRow(QString(), m_add);
    column->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Translate(NL("OK")), QDialogButtonBox::AcceptRole);
    buttons->addButton(Translate(NL("Annuleren")), QDialogButtonBox::RejectRole);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_unit, &QComboBox::currentIndexChanged, this, &TfrmMeasure::Update);

    bool ok = false;
    const int unit = ReadPair(m_adminIni, QStringLiteral("DEFMEASURE")).toInt(&ok);
    // An unreadable saved index, or one outside 0 to 2, falls back to 0 (m).
    m_unit->setCurrentIndex(ok && unit >= 0 && unit < 3 ? unit : 0);
    // ADDMEASURE counts as set only for "TRUE", in any case.
    m_add->setChecked(ReadPair(m_adminIni, QStringLiteral("ADDMEASURE")).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0);
    Update();
}

// An unreadable dimension counts as 0. The result is computed again on each call, from the current
// edits and unit, so caption, quantity and description always agree.
static Measurement MeasureOf(const TfrmMeasure& dialog)
{
    const auto value = [](const QLineEdit* edit) {
        double x = 0.0;
        ReadNumber(edit->text(), &x);
        return x;
    };
    return Measure(value(dialog.LengthEdit()), value(dialog.WidthEdit()), value(dialog.HeightEdit()),
                   dialog.UnitBox()->currentText(), {Translate(NL("Lengte")), Translate(NL("Breedte")), Translate(NL("Hoogte"))});
}

void TfrmMeasure::Update()
{
    setWindowTitle(MeasureOf(*this).caption);
}

double TfrmMeasure::Quantity() const
{
    return MeasureOf(*this).quantity;
}

QString TfrmMeasure::Description() const
{
    return MeasureOf(*this).description;
}

bool TfrmMeasure::AddToDescription() const
{
    return m_add->isChecked();
}

void TfrmMeasure::done(int result)
{
    // The unit index and the checkbox are saved on every close, whether accepted or not.
    WritePairs(m_adminIni, {QStringLiteral("DEFMEASURE"), QStringLiteral("ADDMEASURE")},
               {QString::number(m_unit->currentIndex()), m_add->isChecked() ? QStringLiteral("TRUE") : QStringLiteral("FALSE")});
    TfrmDefaultDialog::done(result);
}

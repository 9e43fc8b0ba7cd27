/*
 * A dialog for a product's purchase price, VAT, margin and selling prices, in the product's own
 * currency and, when shown, in euro. A ProductPriceCalculator loaded from the record holds all
 * values: each edit the user types into feeds the calculator, then ShowValues rewrites every other
 * field, and text that is not a number clears what it would have decided. Radio choices pick which
 * column and which row are typed; the rest become read-only. OK checks every visible edit, then
 * stores the prices back into the dataset, and done saves the choices and the window's place.
 * EditProductPrice puts the record into edit mode, works out the currency, runs the dialog and
 * cancels only an edit it started itself.
 */
#include "documents/windows/productprice.h"

#include "documents/currency.h"
#include "documents/linerecord.h"

#include "data/engine/dataset.h"
#include "data/engine/engine_editing.h"
#include "data/engine/field.h"

#include "foundation/messages.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "foundation/widgets/bledit.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The dialog is wider when the euro column is shown.
constexpr int kWidthWithEuro = 516;
constexpr int kWidthWithoutEuro = 417;
// Marks a selling price the calculator cannot reach, and its "achievable" label.
const QString kUnreachable = QStringLiteral("color: red;");

// A typed text the calculator takes: a finite number. An empty text or a lone "-" is none.
bool TypedNumber(const QString& text, double* value)
{
    const QString trimmed = text.trimmed();
    double x = 0.0;
    // An empty text and a lone "-" are rejected before parsing, and infinite or NaN results are
    // rejected after it.
    if (trimmed.isEmpty() || trimmed == QLatin1String("-") || !ReadNumber(trimmed, &x) || !std::isfinite(x))
        return false;
    *value = x;
    return true;
}

QString Percentage(double x)
{
    // Percentages use a fixed count of 2 in the place where amounts use the currency's decimals.
    return FixedText(0, 2, x);
}

} // namespace

TdlProductPrice::TdlProductPrice(TDataSet& products, const ProductPriceColumns& columns,
                                 const ProductPriceCurrency& currency, const ProductPriceSetup& setup, QWidget* parent)
    : QDialog(parent),
      m_products(products),
      m_columns(columns),
      m_currency(currency),
      m_setup(setup),
      m_calculator(LoadProductPrices(products, columns, currency, setup.vatInclusive))
{
    setObjectName(QStringLiteral("dlProductPrice"));
    setWindowTitle(Translate(NL("Product prijs")));
    BuildWindow();
    ShowColumns();
    // Choices are restored before their toggled signals are connected, so restoring them does not
    // call ApplyChoices early.
    RestoreChoices();
    ConnectEdits();
    // Passing nullptr fills every edit; ApplyChoices then runs last, once the widgets hold values.
    ShowValues(nullptr);
    ApplyChoices();
}

TBlEdit* TdlProductPrice::NewEdit(const char* name)
{
    auto* edit = new TBlEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    // Every price edit accepts only numbers and shows them right-aligned.
    edit->SetAllowOnlyNumbers(true);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

void TdlProductPrice::BuildWindow()
{
    auto* column = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    column->addLayout(grid);

    // The column choices head the two columns.
    m_column[Side::Currency] = new QRadioButton(m_currency.code, this);
    m_column[Side::Currency]->setObjectName(QStringLiteral("rbValuta"));
    m_column[Side::Euro] = new QRadioButton(QStringLiteral("EUR  "), this);
    m_column[Side::Euro]->setObjectName(QStringLiteral("rbEur"));
    // Column choices and row choices are in separate button groups, so picking EUR does not clear
    // the VAT-exclusive/inclusive choice.
    auto* columns = new QButtonGroup(this);
    grid->addWidget(m_column[Side::Currency], 0, 1);
    grid->addWidget(m_column[Side::Euro], 0, 2);

    m_purchase[Side::Currency] = NewEdit("edAankoopVal");
    m_purchase[Side::Euro] = NewEdit("edAankoopEur");
    m_vat = NewEdit("edBTW");
    m_margin = NewEdit("edMarge");
    m_excluding = new QRadioButton(Translate(NL("Verkoopsprijs (BTW Exclusief):")), this);
    m_excluding->setObjectName(QStringLiteral("rbExclusief"));
    m_selling[Side::Currency] = NewEdit("edVerkoopVal");
    m_selling[Side::Euro] = NewEdit("edVerkoopEur");
    m_including = new QRadioButton(Translate(NL("Verkoopsprijs (BTW Inclusief):")), this);
    m_including->setObjectName(QStringLiteral("rbInclusief"));
    m_sellingInclusive[Side::Currency] = NewEdit("edVerkoopIVal");
    m_sellingInclusive[Side::Euro] = NewEdit("edVerkoopIEur");
    auto* rows = new QButtonGroup(this);
    rows->addButton(m_excluding);
    rows->addButton(m_including);
    for (const Side side : {Side::Currency, Side::Euro}) {
        columns->addButton(m_column[side]);
        m_profit[side] = new QLabel(this);
        m_vatAmount[side] = new QLabel(this);
        m_achievable[side] = new QLabel(this);
        m_achievable[side]->setStyleSheet(kUnreachable);
        for (QLabel* label : {m_profit[side], m_vatAmount[side], m_achievable[side]})
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    m_profit[Side::Currency]->setObjectName(QStringLiteral("labWinstVal"));
    m_profit[Side::Euro]->setObjectName(QStringLiteral("labWinstEur"));
    m_vatAmount[Side::Currency]->setObjectName(QStringLiteral("labBTWVal"));
    m_vatAmount[Side::Euro]->setObjectName(QStringLiteral("labBTWEur"));
    m_achievable[Side::Currency]->setObjectName(QStringLiteral("labHaalbaarVal"));
    m_achievable[Side::Euro]->setObjectName(QStringLiteral("labHaalbaarEur"));

    // Row 0 holds the column choices.
    int row = 1;
    // Puts a caption in column 0, the currency widget in column 1 and, when given, the euro widget
    // in column 2.
    const auto addRow = [&](QWidget* caption, QWidget* currency, QWidget* euro) {
        grid->addWidget(caption, row, 0);
        grid->addWidget(currency, row, 1);
        if (euro)
            grid->addWidget(euro, row, 2);
        ++row;
    };
    addRow(new QLabel(Translate(NL("Aankoopsprijs (BTW exclusief):")), this), m_purchase[Side::Currency],
           m_purchase[Side::Euro]);
    addRow(new QLabel(Translate(NL("BTW (%):")), this), m_vat, nullptr);
    addRow(new QLabel(Translate(NL("Winstmarge (%):")), this), m_margin, nullptr);
    addRow(m_excluding, m_selling[Side::Currency], m_selling[Side::Euro]);
    addRow(m_including, m_sellingInclusive[Side::Currency], m_sellingInclusive[Side::Euro]);
    addRow(new QLabel(this), m_achievable[Side::Currency], m_achievable[Side::Euro]);
    addRow(new QLabel(Translate(NL("Winst:")), this), m_profit[Side::Currency], m_profit[Side::Euro]);
    addRow(new QLabel(Translate(NL("BTW bedrag:")), this), m_vatAmount[Side::Currency], m_vatAmount[Side::Euro]);

    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(Translate(NL("OK")), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_cancel = new QPushButton(Translate(NL("Annuleren")), this);
    m_cancel->setObjectName(QStringLiteral("btnAnnuleren"));
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    column->addLayout(buttons);
    // Enter walks the amounts down to OK; the choices come after the buttons.
    QWidget* const order[] = {m_purchase[Side::Currency], m_purchase[Side::Euro], m_vat, m_margin,
                              m_selling[Side::Currency], m_selling[Side::Euro], m_sellingInclusive[Side::Currency],
                              m_sellingInclusive[Side::Euro], m_ok, m_cancel, m_column[Side::Currency],
                              m_column[Side::Euro], m_excluding, m_including};
    // Each widget is chained to the next, in the order listed above.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    connect(m_ok, &QPushButton::clicked, this, &TdlProductPrice::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TdlProductPrice::ShowColumns()
{
    // The euro column exists only for a product in another currency; a VAT-inclusive
    // administration types its prices with VAT.
    for (QWidget* euro : std::initializer_list<QWidget*>{m_column[Side::Euro], m_purchase[Side::Euro],
                                                         m_selling[Side::Euro], m_sellingInclusive[Side::Euro],
                                                         m_achievable[Side::Euro], m_profit[Side::Euro],
                                                         m_vatAmount[Side::Euro]})
        euro->setVisible(m_currency.euroShown);
    m_excluding->setVisible(!m_setup.vatInclusive);
    m_selling[Side::Currency]->setVisible(!m_setup.vatInclusive);
    // The euro exclusive price needs both conditions: the euro column is shown and the
    // administration types prices without VAT.
    m_selling[Side::Euro]->setVisible(!m_setup.vatInclusive && m_currency.euroShown);
    setFixedWidth(m_currency.euroShown ? kWidthWithEuro : kWidthWithoutEuro);
}

void TdlProductPrice::RestoreChoices()
{
    const ProductPriceChoices choices = ReadProductPriceChoices(m_setup.ovraIni);
    m_column[Side::Euro]->setChecked(choices.euro);
    m_column[Side::Currency]->setChecked(!choices.euro);
    m_excluding->setChecked(choices.excludingVat);
    m_including->setChecked(!choices.excludingVat);
    // Any change of column or row choice re-decides which edits can be typed in.
    for (QRadioButton* choice : {m_column[Side::Currency], m_column[Side::Euro], m_excluding, m_including})
        connect(choice, &QRadioButton::toggled, this, &TdlProductPrice::ApplyChoices);
}

void TdlProductPrice::ConnectEdits()
{
    for (const Side side : {Side::Currency, Side::Euro}) {
        // The selling-inclusive and VAT edits go through their own methods, which also handle
        // unreachable or rejected values.
        Connect(m_purchase[side], [this, side](double x) { m_calculator.SetPurchase(side, x); });
        Connect(m_selling[side], [this, side](double x) { m_calculator.SetSellingExclusive(side, x); });
        Connect(m_sellingInclusive[side], [this, side](double x) { SellingInclusiveTyped(side, x); });
    }
    Connect(m_margin, [this](double x) { m_calculator.SetMargin(x); });
    Connect(m_vat, [this](double x) { VatTyped(x); });
}

bool TdlProductPrice::SideShown(Side side) const
{
    return side == Side::Currency || m_currency.euroShown;
}

void TdlProductPrice::ApplyChoices()
{
    // Prices are typed in the chosen column and row; the others follow and take no focus.
    const Side typedSide = SideShown(Side::Euro) && m_column[Side::Euro]->isChecked() ? Side::Euro : Side::Currency;
    // A VAT-inclusive administration always types the inclusive price. For example, with euro
    // shown, EUR checked and "exclusive" checked, only the euro purchase and euro exclusive edits
    // stay editable.
    const bool typedExcluding = !m_setup.vatInclusive && m_excluding->isChecked();
    for (const Side side : {Side::Currency, Side::Euro}) {
        const std::pair<TBlEdit*, bool> edits[] = {
            {m_purchase[side], side == typedSide},
            {m_selling[side], side == typedSide && typedExcluding},
            {m_sellingInclusive[side], side == typedSide && !typedExcluding},
        };
        for (const auto& [edit, typed] : edits) {
            edit->setReadOnly(!typed);
            // Read-only edits also leave the tab chain, so tabbing skips them.
            edit->setFocusPolicy(typed ? Qt::StrongFocus : Qt::NoFocus);
        }
    }
}

void TdlProductPrice::Connect(TBlEdit* edit, const std::function<void(double value)>& typed)
{
    // textEdited comes only from the user's own typing, so values the dialog sets do not
    // cascade. The edit's text is read after its number filter ran.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, typed] {
        // Typing clears any red "unreachable" marking left on this edit.
        edit->setStyleSheet(QString());
        double value = 0.0;
        // The calculator keeps its last values; only the fields that depended on this one are
        // emptied.
        if (!TypedNumber(edit->text(), &value)) {
            ClearDependents(edit);
            return;
        }
        typed(value);
        // Every field except the one being typed in is rewritten, so the user's text and cursor
        // stay where they are.
        ShowValues(edit);
    });
}

void TdlProductPrice::VatTyped(double value)
{
    // A value the calculator rejects brings up a notice, and the box is set to "0".
    if (!m_calculator.SetVat(value)) {
        ShowNotice(NL("BTW moet groter of gelijk aan 0 zijn!"));
        m_vat->setText(QStringLiteral("0"));
    }
}

void TdlProductPrice::SellingInclusiveTyped(Side side, double value)
{
    double achievable = 0.0;
    // When the typed inclusive price cannot be reached, the calculator reports the nearest price
    // it can reach. The edit turns red and the label shows that price.
    const bool reached = m_calculator.SetSellingInclusive(side, value, &achievable);
    m_sellingInclusive[side]->setStyleSheet(reached ? QString() : kUnreachable);
    m_achievable[side]->setText(
        reached ? QString() : FillPlaceholders(Translate(NL("Haalbare prijs: %s")), {Amount(side, achievable)}));
}

QString TdlProductPrice::Amount(Side side, double x) const
{
    // Euro amounts use the euro decimals, and the other column uses the product currency's
    // decimals.
    return FixedText(0, side == Side::Euro ? m_currency.euroDecimals : m_currency.decimals, x);
}

void TdlProductPrice::ShowValues(const QLineEdit* typedInto)
{
    const auto show = [typedInto](QLineEdit* edit, const QString& text) {
        if (edit != typedInto)
            edit->setText(text);
    };
    const ProductPriceCalculator& c = m_calculator;
    for (const Side side : {Side::Currency, Side::Euro}) {
        show(m_purchase[side], Amount(side, c.Purchase().Of(side)));
        show(m_selling[side], Amount(side, c.Selling().Of(side)));
        show(m_sellingInclusive[side], Amount(side, c.SellingInclusive().Of(side)));
        m_profit[side]->setText(Amount(side, c.Profit().Of(side)));
        m_vatAmount[side]->setText(Amount(side, c.VatAmount().Of(side)));
        // The red marking set by SellingInclusiveTyped survives only on the edit just typed into;
        // typing anywhere else clears it.
        if (typedInto != m_sellingInclusive[side]) {
            m_achievable[side]->clear();
            m_sellingInclusive[side]->setStyleSheet(QString());
        }
    }
    show(m_vat, Percentage(c.Vat()));
    show(m_margin, Percentage(c.Margin()));
}

void TdlProductPrice::ClearDependents(const QLineEdit* typedInto)
{
    // What the typed value would have decided is unknown until it is a number again.
    QList<QLineEdit*> dependents;
    for (const Side side : {Side::Currency, Side::Euro}) {
        if (typedInto == m_purchase[side])
            dependents << m_purchase[1 - side] << m_selling[0] << m_selling[1] << m_sellingInclusive[0]
                       << m_sellingInclusive[1];
        if (typedInto == m_selling[side])
            dependents << m_selling[1 - side] << m_sellingInclusive[0] << m_sellingInclusive[1] << m_margin;
        if (typedInto == m_sellingInclusive[side])
            dependents << m_sellingInclusive[1 - side] << m_selling[0] << m_selling[1] << m_margin;
    }
    if (typedInto == m_margin)
        dependents << m_selling[0] << m_selling[1] << m_sellingInclusive[0] << m_sellingInclusive[1];
    if (typedInto == m_vat)
        dependents << m_sellingInclusive[0] << m_sellingInclusive[1];
    for (QLineEdit* edit : dependents)
        edit->clear();
    // Profit, VAT amount and achievable price always depend on everything, so they are emptied in
    // every case.
    for (const Side side : {Side::Currency, Side::Euro}) {
        m_profit[side]->clear();
        m_vatAmount[side]->clear();
        m_achievable[side]->clear();
    }
}

// Only the edits the user can see: those of a shown column, the exclusive price only when prices
// are typed without VAT, and VAT and margin.
QList<TBlEdit*> TdlProductPrice::Edits() const
{
    QList<TBlEdit*> edits;
    for (const Side side : {Side::Currency, Side::Euro}) {
        if (!SideShown(side))
            continue;
        edits << m_purchase[side] << m_sellingInclusive[side];
        if (!m_setup.vatInclusive)
            edits << m_selling[side];
    }
    return edits << m_vat << m_margin;
}

void TdlProductPrice::accept()
{
    // Every amount the user sees must be one: an empty or half-typed edit stores nothing.
    for (TBlEdit* edit : Edits()) {
        double value = 0.0;
        if (!TypedNumber(edit->text(), &value)) {
            ShowNotice(NL("Bedrag is niet geldig"));
            // Read-only edits take no focus, so focus moves only when the user can correct the
            // edit.
            if (edit->focusPolicy() != Qt::NoFocus)
                edit->setFocus();
            return;
        }
    }
    QString error;
    // When storing fails, the reason is shown and the dialog stays open.
    if (!StoreProductPrices(m_products, m_columns, PricesToStore(m_calculator, m_currency, m_setup.vatInclusive),
                            &error)) {
        ShowNotice(Translate(NL("Het product is niet opgeslagen:")) + QLatin1Char(' ') + error, false);
        return;
    }
    QDialog::accept();
}

void TdlProductPrice::done(int result)
{
    // The column and row choices and the window position are saved on every close, cancel
    // included.
    ProductPriceChoices choices;
    choices.excludingVat = m_excluding->isChecked();
    choices.euro = m_column[Side::Euro]->isChecked();
    SaveProductPriceChoices(m_setup.ovraIni, choices);
    SaveProductPricePlace(m_setup.adminIni, QRect(pos(), size()));
    QDialog::done(result);
}

void TdlProductPrice::showEvent(QShowEvent* event)
{
    // Only a show triggered by the program restores the saved position and sets focus; a
    // spontaneous show from the window system leaves both alone.
    if (!event->spontaneous()) {
        // Only the saved top-left corner is used, because the width is fixed by ShowColumns.
        if (const std::optional<QRect> place = ReadProductPricePlace(m_setup.adminIni))
            move(place->topLeft());
        const Side start = SideShown(Side::Euro) && m_column[Side::Euro]->isChecked() ? Side::Euro : Side::Currency;
        m_purchase[start]->setFocus();
        // The start purchase edit is fully selected, so the first keystroke replaces its value.
        m_purchase[start]->selectAll();
    }
    QDialog::showEvent(event);
}

bool EditProductPrice(TDataSet& products, const ProductPriceSetup& setup, QWidget* parent,
                      const std::function<int(TdlProductPrice& dialog)>& run)
{
    // Without a current record there is nothing to edit.
    if (!products.Active() || products.IsEmpty())
        return false;
    // Without price columns that match the configured price field, the dialog is not opened.
    const std::optional<ProductPriceColumns> columns = PriceColumnsOf(setup.priceField, products.FieldNames());
    if (!columns)
        return false;
    // Edit reads the record afresh, so the dialog starts from what is stored now.
    const bool wasEditing = IsEditing(products);
    // If the caller already had the record in edit mode, that edit is reused; otherwise a failing
    // Edit is reported and stops here.
    if (!wasEditing && !products.Edit()) {
        ShowNotice(Translate(NL("Het product is niet opgeslagen:")) + QLatin1Char(' ') + products.LastError(), false);
        return false;
    }
    const TField* currencyField = products.FindField(QStringLiteral("P_CURRENCY"));
    const CurrencyBook currencies(setup.currencyFolder);
    bool noRate = false;
    // A product with no currency field gives an empty currency code to PriceCurrencyOf.
    const ProductPriceCurrency currency = PriceCurrencyOf(currencyField ? currencyField->AsString() : QString(),
                                                          setup.mainCurrency, currencies, &noRate);
    // A missing exchange rate is reported, but the dialog still opens.
    if (noRate)
        currencies.WarnNoRate(currency.code);
    TdlProductPrice dialog(products, *columns, currency, setup, parent);
    // A caller can pass run to drive the dialog itself instead of calling exec.
    const int result = run ? run(dialog) : dialog.exec();
    if (result == QDialog::Accepted)
        return true;
    // Only an edit started here is cancelled; an edit the caller began is left as it was.
    if (!wasEditing)
        products.Cancel();
    return false;
}

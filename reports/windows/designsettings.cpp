/*
 * Builds the designer's three small edit dialogs (page setup, label sheet and band options) and
 * the conversions they share between stored report units and millimetres. Each dialog fills its
 * widgets from the value it is given and hands back a fresh value from its getter, meant to be
 * read once the shared OK/Cancel row has accepted the dialog. Page setup links a paper list to the
 * size boxes: choosing a named paper fills and locks width and height, while the extra last entry
 * unlocks them. Lengths are shown as millimetres rounded to tenths and returned as whole units.
 */
#include "reports/windows/designsettings.h"

#include "foundation/translate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Length of an inch in millimetres, the fixed factor between the shown millimetres and
// ReportUnitsPerInch.
constexpr double MillimetresPerInch = 25.4;

// Millimetre box with one decimal from 0 to maximum; the start value is converted from units and,
// being set after the range, is clamped into it.
QDoubleSpinBox* LengthBox(const QString& objectName, int units, double maximum)
{
    auto* box = new QDoubleSpinBox;
    box->setObjectName(objectName);
    box->setDecimals(1);
    box->setRange(0, maximum);
    box->setSuffix(QStringLiteral(" mm"));
    box->setValue(UnitsToMillimetres(units));
    return box;
}

// Whole-number box; setValue comes after setRange, so the start value is clamped into
// minimum..maximum.
QSpinBox* CountBox(const QString& objectName, int value, int minimum, int maximum)
{
    auto* box = new QSpinBox;
    box->setObjectName(objectName);
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

// Shared button row whose OK and Cancel accept or reject the given dialog, so each dialog's getter
// is read after exec returns Accepted.
QDialogButtonBox* OkCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(Translate(NL("OK")));
    buttons->button(QDialogButtonBox::Cancel)->setText(Translate(NL("Annuleren")));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

// Rounds to the nearest whole unit with lround, halves going away from zero; it undoes
// UnitsToMillimetres up to that rounding.
int MillimetresToUnits(double millimetres)
{
    return int(std::lround(millimetres * ReportUnitsPerInch / MillimetresPerInch));
}

double UnitsToMillimetres(int units)
{
    return std::round(units * MillimetresPerInch / ReportUnitsPerInch * 10) / 10;
}

// Portrait sizes in millimetres; a paper's combo index equals its position here, so PaperOf,
// PaperChosen and Page all rely on this order.
QList<PaperChoice> PaperChoices()
{
    return {{QStringLiteral("A3"), 297, 420},         {QStringLiteral("A4"), 210, 297},
            {QStringLiteral("A5"), 148, 210},         {QStringLiteral("Letter"), 215.9, 279.4},
            {QStringLiteral("Legal"), 215.9, 355.6}};
}

// Both paper sides are converted to units before comparing, so a Letter page saved by Page() from
// 215.9 mm matches exactly despite the fraction. Either orientation counts: a page stored with
// A4's sides as 297 by 210 still returns 1. A size matching nothing returns -1.
int PaperOf(const ReportPage& page)
{
    const QList<PaperChoice> papers = PaperChoices();
    for (int i = 0; i < papers.size(); ++i) {
        const int w = MillimetresToUnits(papers.at(i).width);
        const int h = MillimetresToUnits(papers.at(i).height);
        if ((page.width == w && page.height == h) || (page.width == h && page.height == w))
            return i;
    }
    return -1;
}

// m_page keeps the passed page so that Page() overwrites only the fields this dialog shows and
// carries the rest through.
TPageSetupDialog::TPageSetupDialog(const ReportPage& page, QWidget* parent) : QDialog(parent), m_page(page)
{
    setObjectName(QStringLiteral("PageSetupDialog"));
    setWindowTitle(Translate(NL("Werkblad Instellingen")));
    auto* form = new QFormLayout;
    m_paper = new QComboBox;
    m_paper->setObjectName(QStringLiteral("cbPaper"));
    for (const PaperChoice& paper : PaperChoices())
        m_paper->addItem(paper.name);
    // The own-size entry is always last, at index PaperChoices().size().
    m_paper->addItem(Translate(NL("Eigen formaat")));
    m_width = LengthBox(QStringLiteral("spPaperWidth"), page.width, 2000);
    m_height = LengthBox(QStringLiteral("spPaperHeight"), page.height, 2000);
    // Raising the minimum after LengthBox has set the value lifts any smaller stored width or
    // height up to 20 mm.
    m_width->setMinimum(20);
    m_height->setMinimum(20);
    m_orientation = new QComboBox;
    m_orientation->setObjectName(QStringLiteral("cbOrientation"));
    m_orientation->addItems({Translate(NL("Staand")), Translate(NL("Liggend"))});
    m_orientation->setCurrentIndex(page.orientation == PageOrientation::Landscape ? 1 : 0);
    const int margins[4] = {page.leftMargin, page.topMargin, page.rightMargin, page.bottomMargin};
    const char* marginNames[4] = {"spLeftMargin", "spTopMargin", "spRightMargin", "spBottomMargin"};
    for (int i = 0; i < 4; ++i)
        m_margins[i] = LengthBox(QLatin1String(marginNames[i]), margins[i], 200);
    // A stored column count below 1 is shown as 1.
    m_columns = CountBox(QStringLiteral("spColumns"), std::max(1, page.columns), 1, 20);
    m_columnGap = LengthBox(QStringLiteral("spColumnGap"), page.columnGap, 200);

    form->addRow(Translate(NL("Papier")), m_paper);
    form->addRow(Translate(NL("Breedte")), m_width);
    form->addRow(Translate(NL("Hoogte")), m_height);
    form->addRow(Translate(NL("Orientatie")), m_orientation);
    form->addRow(Translate(NL("Linkermarge")), m_margins[0]);
    form->addRow(Translate(NL("Bovenmarge")), m_margins[1]);
    form->addRow(Translate(NL("Rechtermarge")), m_margins[2]);
    form->addRow(Translate(NL("Ondermarge")), m_margins[3]);
    form->addRow(Translate(NL("Kolommen op elke pagina:")), m_columns);
    form->addRow(Translate(NL("Kolom spatiëring:")), m_columnGap);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this));

    // Selects the matching paper or the own-size entry, then runs PaperChosen by hand before
    // connecting it, so the boxes start locked or unlocked correctly and this first selection does
    // not fire the slot.
    const int paper = PaperOf(page);
    m_paper->setCurrentIndex(paper >= 0 ? paper : m_paper->count() - 1);
    PaperChosen(m_paper->currentIndex());
    connect(m_paper, &QComboBox::currentIndexChanged, this, &TPageSetupDialog::PaperChosen);
}

// Any index outside the paper list, including -1 and the own-size entry, counts as own size. A
// named paper writes its portrait millimetres into the boxes whatever the orientation combo shows.
void TPageSetupDialog::PaperChosen(int index)
{
    const QList<PaperChoice> papers = PaperChoices();
    const bool own = index < 0 || index >= papers.size();
    // A named paper fixes the size; only an own size is typed.
    m_width->setEnabled(own);
    m_height->setEnabled(own);
    if (!own) {
        m_width->setValue(papers.at(index).width);
        m_height->setValue(papers.at(index).height);
    }
}

// For a named paper the size comes straight from the paper list, not from the rounded box values;
// for an own size it comes from the boxes.
ReportPage TPageSetupDialog::Page() const
{
    ReportPage page = m_page;
    const int paper = m_paper->currentIndex();
    const QList<PaperChoice> papers = PaperChoices();
    const bool own = paper < 0 || paper >= papers.size();
    // Kept portrait, as the template stores it; the orientation turns it.
    const int a = MillimetresToUnits(own ? m_width->value() : papers.at(paper).width);
    const int b = MillimetresToUnits(own ? m_height->value() : papers.at(paper).height);
    // Stored with width not above height: typing 300 wide and 200 high gives width the units of
    // 200 mm and height those of 300 mm, with Landscape only if the orientation combo says so.
    page.width = std::min(a, b);
    page.height = std::max(a, b);
    page.orientation = m_orientation->currentIndex() == 1 ? PageOrientation::Landscape : PageOrientation::Portrait;
    page.leftMargin = MillimetresToUnits(m_margins[0]->value());
    page.topMargin = MillimetresToUnits(m_margins[1]->value());
    page.rightMargin = MillimetresToUnits(m_margins[2]->value());
    page.bottomMargin = MillimetresToUnits(m_margins[3]->value());
    page.columns = m_columns->value();
    page.columnGap = MillimetresToUnits(m_columnGap->value());
    return page;
}

// Rows and columns accept 0 here, unlike the page dialog's column box.
TLabelSheetDialog::TLabelSheetDialog(const LabelSheet& sheet, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LabelSheetDialog"));
    setWindowTitle(Translate(NL("Lijsten instellingen")));
    m_rows = CountBox(QStringLiteral("spLabelRows"), sheet.rows, 0, 100);
    m_columns = CountBox(QStringLiteral("spLabelColumns"), sheet.columns, 0, 20);
    m_labelWidth = LengthBox(QStringLiteral("spLabelWidth"), sheet.labelWidth, 1000);
    m_labelHeight = LengthBox(QStringLiteral("spLabelHeight"), sheet.labelHeight, 1000);
    m_horizontalGap = LengthBox(QStringLiteral("spLabelHorizontalGap"), sheet.horizontalGap, 200);
    m_verticalGap = LengthBox(QStringLiteral("spLabelVerticalGap"), sheet.verticalGap, 200);
    auto* form = new QFormLayout;
    form->addRow(Translate(NL("Etiketten onder elkaar")), m_rows);
    form->addRow(Translate(NL("Etiketten naast elkaar")), m_columns);
    form->addRow(Translate(NL("Breedte")), m_labelWidth);
    form->addRow(Translate(NL("Hoogte")), m_labelHeight);
    form->addRow(Translate(NL("Ruimte tussen kolommen")), m_horizontalGap);
    form->addRow(Translate(NL("Ruimte tussen rijen")), m_verticalGap);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this));
}

LabelSheet TLabelSheetDialog::Sheet() const
{
    // Starts from a default LabelSheet, so any field of LabelSheet beyond these six takes its
    // default rather than the passed sheet's value.
    LabelSheet sheet;
    sheet.rows = m_rows->value();
    sheet.columns = m_columns->value();
    sheet.labelWidth = MillimetresToUnits(m_labelWidth->value());
    sheet.labelHeight = MillimetresToUnits(m_labelHeight->value());
    sheet.horizontalGap = MillimetresToUnits(m_horizontalGap->value());
    sheet.verticalGap = MillimetresToUnits(m_verticalGap->value());
    return sheet;
}

TBandDialog::TBandDialog(BandKind kind, const BandOptions& options, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BandDialog"));
    setWindowTitle(Translate(NL("Band eigenschappen")) + QStringLiteral(": ") + Translate(BandKindCaption(kind)));
    m_name = new QLineEdit(options.name);
    m_name->setObjectName(QStringLiteral("edtBandName"));
    m_stretch = new QCheckBox(Translate(NL("Uitrekken")));
    m_stretch->setObjectName(QStringLiteral("cbStretch"));
    m_stretch->setChecked(options.stretch);
    // The caption speaks of groups for a group header and of records for any other kind.
    m_newPage = new QCheckBox(Translate(kind == BandKind::GroupHeader ? NL("Nieuwe pagina per groep")
                                                                      : NL("Nieuwe pagina per record")));
    m_newPage->setObjectName(QStringLiteral("cbNewPage"));
    m_newPage->setChecked(options.newPage);
    // Only detail and group-header bands offer a new page; for other kinds the box stays hidden
    // but keeps the passed value.
    m_newPage->setVisible(kind == BandKind::Detail || kind == BandKind::GroupHeader);
    m_expression = new QLineEdit(options.expression);
    m_expression->setObjectName(QStringLiteral("edtGroupExpression"));
    auto* form = new QFormLayout;
    form->addRow(Translate(NL("Naam")), m_name);
    form->addRow(QString(), m_stretch);
    form->addRow(QString(), m_newPage);
    const bool group = kind == BandKind::GroupHeader || kind == BandKind::GroupFooter;
    form->addRow(Translate(NL("Expressie")), m_expression);
    // The expression row is hidden rather than left out, so non-group bands still carry the passed
    // expression through Options.
    form->setRowVisible(m_expression, group);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this));
}

BandOptions TBandDialog::Options() const
{
    // isVisibleTo(this) judges visibility relative to the dialog, so it holds even before the
    // dialog is shown; a hidden new-page box yields false even when options.newPage was true. Name
    // and expression lose surrounding spaces.
    return BandOptions{m_name->text().trimmed(), m_stretch->isChecked(), m_newPage->isVisibleTo(this) && m_newPage->isChecked(),
                       m_expression->text().trimmed()};
}

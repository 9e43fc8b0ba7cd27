/*
 * Builds a row of style, alignment, font and size controls that drive one QTextEdit and keeps them
 * in step with it. Button and box signals build a partial QTextCharFormat and pass it to Apply,
 * which merges it into the editor's current format; the alignment buttons go through Align
 * instead. In the other direction, the editor's currentCharFormatChanged and cursorPositionChanged
 * signals reach ShowFormat and ShowAlignment, which set the controls to what the cursor shows.
 * m_showing is set while ShowFormat moves the controls, so that their own change signals do not
 * write the format back into the text.
 */
#include "mailing/windows/richtextbar.h"

#include <QButtonGroup>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>

#include "foundation/translate.h"

TRichTextBar::TRichTextBar(QTextEdit* editor, QWidget* parent) : QWidget(parent), m_editor(editor)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    // Each style button is drawn in the style it sets: the bold button's own font is made bold,
    // and the same holds for italic and underline.
    BoldButton = AddButton("BoldButton", QStringLiteral("B"), Translate(NL("Vet")), true);
    QFont bold = BoldButton->font();
    bold.setBold(true);
    BoldButton->setFont(bold);
    ItalicButton = AddButton("ItalicButton", QStringLiteral("I"), Translate(NL("Cursief")), true);
    QFont italic = ItalicButton->font();
    italic.setItalic(true);
    ItalicButton->setFont(italic);
    UnderlineButton = AddButton("UnderlineButton", QStringLiteral("U"), Translate(NL("Onderstreept")), true);
    QFont underline = UnderlineButton->font();
    underline.setUnderline(true);
    UnderlineButton->setFont(underline);
    // Each toggle builds a format with only one property set, so the merge leaves font, size and
    // the other styles alone; unchecking sets the weight to Normal rather than clearing it.
    connect(BoldButton, &QToolButton::toggled, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
        Apply(format);
    });
    connect(ItalicButton, &QToolButton::toggled, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontItalic(on);
        Apply(format);
    });
    connect(UnderlineButton, &QToolButton::toggled, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontUnderline(on);
        Apply(format);
    });

    layout->addSpacing(6);
    LeftAlign = AddButton("LeftAlign", QStringLiteral("\u2261L"), Translate(NL("Links uitlijnen")), true);
    CenterAlign = AddButton("CenterAlign", QStringLiteral("\u2261C"), Translate(NL("Centreren")), true);
    RightAlign = AddButton("RightAlign", QStringLiteral("\u2261R"), Translate(NL("Rechts uitlijnen")), true);
    // The group makes the three checkable buttons exclusive, so checking one in ShowAlignment
    // unchecks the others. They act on clicked, not toggled, so a button checked by ShowAlignment
    // sends nothing back to the editor.
    auto* alignments = new QButtonGroup(this);
    alignments->setExclusive(true);
    const std::pair<QToolButton*, Qt::Alignment> aligners[] = {
        {LeftAlign, Qt::AlignLeft}, {CenterAlign, Qt::AlignHCenter}, {RightAlign, Qt::AlignRight}};
    for (const auto& [button, alignment] : aligners) {
        alignments->addButton(button);
        connect(button, &QToolButton::clicked, this, [this, alignment] { Align(alignment); });
    }

    layout->addSpacing(6);
    // QFontComboBox lists the platform's fonts, sorted.
    FontName = new QFontComboBox(this);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontName->setMaximumWidth(180);
    layout->addWidget(FontName);
    connect(FontName, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        QTextCharFormat format;
        // Only the family is merged, given as a list of one.
        format.setFontFamilies({font.family()});
        Apply(format);
    });
    FontSize = new QSpinBox(this);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setRange(1, 999);
    // setValue comes before the connect, so this starting 10 is never applied to the text;
    // ShowFormat replaces it at the end of the constructor.
    FontSize->setValue(10);
    layout->addWidget(FontSize);
    connect(FontSize, &QSpinBox::valueChanged, this, [this](int size) {
        QTextCharFormat format;
        format.setFontPointSize(size);
        Apply(format);
    });
    layout->addStretch();

    connect(m_editor, &QTextEdit::currentCharFormatChanged, this, &TRichTextBar::ShowFormat);
    connect(m_editor, &QTextEdit::cursorPositionChanged, this, &TRichTextBar::ShowAlignment);
    // The signals only fire on later changes, so the controls are set from the editor's present
    // format once here.
    ShowFormat(m_editor->currentCharFormat());
    ShowAlignment();
}

QToolButton* TRichTextBar::AddButton(const char* name, const QString& text, const QString& tip, bool checkable)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(tip);
    button->setCheckable(checkable);
    button->setFocusPolicy(Qt::NoFocus); // the editor keeps its selection
    layout()->addWidget(button);
    return button;
}

// Applying the format is skipped while ShowFormat sets the controls; otherwise, moving into
// 12-point text would merge 12 points back into the current format. Focus goes back to the editor
// so typing can go on after a click.
void TRichTextBar::Apply(const QTextCharFormat& format)
{
    if (m_showing)
        return;
    m_editor->mergeCurrentCharFormat(format);
    m_editor->setFocus();
}

void TRichTextBar::Align(Qt::Alignment alignment)
{
    // Sets the alignment of the current paragraph.
    m_editor->setAlignment(alignment);
    m_editor->setFocus();
}

// Reads the format at the cursor and sets each control to match it, with m_showing keeping Apply
// out.
void TRichTextBar::ShowFormat(const QTextCharFormat& format)
{
    m_showing = true;
    // Any weight at or above Bold counts as bold, so a heavier weight also checks the button.
    BoldButton->setChecked(format.fontWeight() >= QFont::Bold);
    ItalicButton->setChecked(format.fontItalic());
    UnderlineButton->setChecked(format.fontUnderline());
    const QStringList families = format.fontFamilies().toStringList();
    // A format with no font family leaves the font box as it was.
    if (!families.isEmpty())
        FontName->setCurrentFont(QFont(families.first()));
    const qreal size = format.fontPointSize();
    // A point size of 0 or less means the text has no size of its own, so the document's default
    // size is shown instead; a size of 11.6 shows as 12.
    FontSize->setValue(size > 0 ? qRound(size) : m_editor->document()->defaultFont().pointSize());
    m_showing = false;
}

void TRichTextBar::ShowAlignment()
{
    const Qt::Alignment alignment = m_editor->alignment();
    // Centre is tested before right; any other alignment, justified included, checks the left
    // button.
    QToolButton* shown = alignment & Qt::AlignHCenter ? CenterAlign : alignment & Qt::AlignRight ? RightAlign : LeftAlign;
    shown->setChecked(true);
}

/*
 * A property panel for the card designer: it builds editors for the caption or case mode, font,
 * text style, colour, alignment, stacking, stretch, border and bevel, shows the settings of the
 * designer's primary selected control, and turns each user edit into one TPropertyCommand on the
 * designer's undo stack. Selection changes and undo-stack index changes lead to ShowSelection,
 * which resets the editors in HideEditors and then fills them in ShowProperties. Editor signals go
 * through EditSelection or EditControls to an undo push, after which ShowSelection refreshes the
 * panel. The flags m_showing and m_editing stop those two paths from feeding each other, and an
 * application-wide event filter records which F9 to F12 keys are held for PickFontColor.
 */
#include "cards/windows/designproperties.h"

#include "cards/designrules.h"
#include "cards/windows/cardscreen.h"
#include "cards/windows/designcommands.h"
#include "cards/windows/designer.h"
#include "foundation/translate.h"
#include "foundation/widgets/geometry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

// PickFontColor reads F9, F11 and F12 from the held set; F10 is tracked as well.
bool IsColourKey(int key)
{
    return key == Qt::Key_F9 || key == Qt::Key_F10 || key == Qt::Key_F11 || key == Qt::Key_F12;
}

QComboBox* MakeList(QWidget* parent, const char* name, const QStringList& items)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->addItems(items);
    return list;
}

} // namespace

// The grid uses eight columns in rows 0 to 5, and the stretch on column 8 takes any extra width.
TDesignPropertyPanel::TDesignPropertyPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelVeldprop"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);

    // The caption edit, with the case list in its place where a case mode applies.
    auto* captionRow = new QHBoxLayout;
    m_caption = new QLineEdit(this);
    m_caption->setObjectName(QStringLiteral("edCapText"));
    m_caption->setToolTip(Translate(NL("Tekst wijzigen")));
    m_case = MakeList(this, "comboDesCASE",
                      {Translate(NL("normaal")), Translate(NL("beginnen met hoofdletter")), Translate(NL("kleine letters")),
                       Translate(NL("hoofdletters"))});
    captionRow->addWidget(m_caption, 1);
    // The caption edit and case list share one row; HideEditors shows the edit, and ShowProperties
    // swaps in the list when a case mode applies.
    captionRow->addWidget(m_case, 1);
    grid->addLayout(captionRow, 0, 0, 1, 8);

    m_fonts = new QComboBox(this);
    m_fonts->setObjectName(QStringLiteral("ComboFonts"));
    m_fonts->setToolTip(Translate(NL("Lettertype")));
    grid->addWidget(m_fonts, 1, 0, 1, 4);
    m_fontSize = MakeList(this, "comboFontSize",
                          {"5", "6", "7", "8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28",
                           "36", "48", "72"});
    // Editable so any size can be typed; FontSizeOfItem turns the text into the stored size.
    m_fontSize->setEditable(true);
    grid->addWidget(m_fontSize, 1, 4, 1, 2);

    const struct
    {
        const char* name;
        QString hint;
        QString face;
    } styles[] = {
        {"tbBold", NL("Vet"), QStringLiteral("B")},
        {"tbItalic", NL("Cursief"), QStringLiteral("I")},
        {"tbUnderline", NL("Onderstrepen"), QStringLiteral("U")},
    };
    int column = 0;
    for (const auto& def : styles) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(def.name));
        button->setToolTip(Translate(def.hint));
        button->setText(def.face);
        button->setCheckable(true);
        // Tags 1, 2 and 3 follow the array order bold, italic, underline, and ShowProperties
        // indexes m_styles[0] to [2] in that same order, so the array order must not change.
        const int tag = int(m_styles.size()) + 1;
        connect(button, &QToolButton::clicked, this, [this, tag](bool down) {
            EditSelection(
                [tag, down](CardControl& c) {
                    // Controls whose kind takes no font style are left out of the command.
                    if (!TakesFontStyle(c.kind))
                        return false;
                    (tag == 1 ? c.fontBold : tag == 2 ? c.fontItalic : c.fontUnderline) = down;
                    return true;
                },
                Translate(NL("Lettertype")));
        });
        m_styles.append(button);
        grid->addWidget(button, 2, column++);
    }
    m_fontColor = new QToolButton(this);
    m_fontColor->setObjectName(QStringLiteral("sbFontColor"));
    m_fontColor->setToolTip(Translate(NL("Tekstkleur")));
    m_fontColor->setText(QStringLiteral("A\u25AE"));
    grid->addWidget(m_fontColor, 2, column++);

    const struct
    {
        const char* name;
        QString hint;
        QString face;
        int command;   // an AlignCommand, or -1 front, -2 back
    } buttons[] = {
        {"sbAlignleft", NL("Links uitlijnen"), QStringLiteral("\u21E4"), int(AlignCommand::Left)},
        {"sbAlignRight", NL("Rechts uitlijnen"), QStringLiteral("\u21E5"), int(AlignCommand::Right)},
        {"sbAligntop", NL("Bovenranden uiljinen"), QStringLiteral("\u2912"), int(AlignCommand::Top)},
        {"sbAlignBottom", NL("Benedenranden uitlijnen"), QStringLiteral("\u2913"), int(AlignCommand::Bottom)},
        {"sbToMax", NL("Pas alle objecten aan het breedste aan"), QStringLiteral("\u2194+"), int(AlignCommand::ToWidest)},
        {"sbToMin", NL("Pas alle objecten aan het smalste aan"), QStringLiteral("\u2194-"), int(AlignCommand::ToNarrowest)},
        {"sbBringToFront", NL("Naar voor brengen"), QStringLiteral("\u25B2"), -1},
        {"sbSendToBack", NL("Naar achter brengen"), QStringLiteral("\u25BC"), -2},
    };
    column = 0;
    for (const auto& def : buttons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(def.name));
        button->setToolTip(Translate(def.hint));
        button->setText(def.face);
        button->setEnabled(false);   // until a selection asks for it
        const int command = def.command;
        connect(button, &QToolButton::clicked, this, [this, command] {
            if (!m_designer)
                return;
            // Non-negative values are AlignCommand values; -1 brings to the front and -2 sends to
            // the back.
            if (command >= 0)
                m_designer->Align(AlignCommand(command));
            else
                m_designer->ChangeStacking(command == -1);
        });
        (command >= 0 ? m_align : m_order).append(button);
        // Alignment buttons go to m_align and stacking buttons to m_order, which ShowSelection
        // enables separately.
        grid->addWidget(button, 3, column++);
    }

    m_stretch = new QCheckBox(Translate(NL("stretch")), this);
    m_stretch->setObjectName(QStringLiteral("chbStretch"));
    m_border = new QCheckBox(Translate(NL("Border")), this);
    m_border->setObjectName(QStringLiteral("chbBorder"));
    grid->addWidget(m_stretch, 4, 0, 1, 4);
    grid->addWidget(m_border, 4, 4, 1, 4);

    m_shapePanel = new QWidget(this);
    m_shapePanel->setObjectName(QStringLiteral("PanelShapProp"));
    auto* shapeGrid = new QGridLayout(m_shapePanel);
    shapeGrid->setContentsMargins(0, 0, 0, 0);
    m_bevelStyle = MakeList(m_shapePanel, "ComboBStyle", {Translate(NL("Verlaagd")), Translate(NL("Verhoogd"))});
    m_bevelShape = MakeList(m_shapePanel, "ComboBShape",
                            {Translate(NL("Paneel")), Translate(NL("Kader")), Translate(NL("Bovenlijn")),
                             Translate(NL("Onderste lijn")), Translate(NL("Linkerlijn")), Translate(NL("Rechterlijn"))});
    shapeGrid->addWidget(new QLabel(Translate(NL("Profiel")), m_shapePanel), 0, 0);
    shapeGrid->addWidget(m_bevelStyle, 0, 1);
    shapeGrid->addWidget(new QLabel(Translate(NL("Stijl")), m_shapePanel), 1, 0);
    shapeGrid->addWidget(m_bevelShape, 1, 1);
    grid->addWidget(m_shapePanel, 5, 0, 1, 8);
    grid->setColumnStretch(8, 1);

    connect(m_fonts, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        // An empty text comes from the list being cleared or having no current item, not from a
        // user choice.
        if (name.isEmpty())
            return;
        EditSelection(
            [name](CardControl& c) {
                if (!TakesFontName(c.kind))
                    return false;
                c.fontName = name;
                return true;
            },
            Translate(NL("Lettertype")));
    });
    // textActivated fires on a chosen or entered size, not on every keystroke in the editable
    // field.
    connect(m_fontSize, &QComboBox::textActivated, this, [this](const QString& item) {
        const int size = FontSizeOfItem(item);
        EditSelection(
            [size](CardControl& c) {
                if (!TakesFontName(c.kind))
                    return false;
                c.fontSize = size;
                return true;
            },
            Translate(NL("Lettertype")));
    });
    // The list index is stored as caseMode, so the order of the four items defines the stored
    // values.
    connect(m_case, &QComboBox::activated, this, [this](int mode) {
        EditSelection(
            [mode](CardControl& c) {
                if (!IsPlainEditKind(c.kind) && !IsListFieldKind(c.kind))
                    return false;
                c.caseMode = mode;
                return true;
            },
            Translate(NL("Tekst wijzigen")));
    });
    // Caption edits apply only to a single selected control whose kind has an editable caption.
    connect(m_caption, &QLineEdit::textEdited, this, [this](const QString& text) {
        QWidget* control = SoleControl();
        if (!control || !HasEditableCaption(CardControlOf(control).kind) || !m_designer)
            return;
        CardControl after = CardControlOf(control);
        const CardControl before = after;
        after.caption = text;
        // The edit keeps its focus and caret: the panel is not filled again while typing.
        m_editing = true;
        m_designer->UndoStack()->push(new TPropertyCommand(m_designer, {{control->objectName(), before, after}},
                                                           Translate(NL("Tekst wijzigen")), TPropertyCommand::kCaptionId));
        m_editing = false;
    });
    // Changes through editSole apply only when exactly one control is selected; otherwise nothing
    // happens.
    const auto editSole = [this](const std::function<bool(CardControl&)>& change) {
        if (QWidget* control = SoleControl())
            EditControls({control}, change, Translate(NL("Eigenschappen")));
    };
    connect(m_bevelShape, &QComboBox::activated, this, [editSole](int shape) {
        editSole([shape](CardControl& c) {
            c.bevelShape = shape;
            // The field is set before the kind check, but a false return drops the changed copy,
            // so other kinds are untouched.
            return c.kind == kKindBevel;
        });
    });
    connect(m_bevelStyle, &QComboBox::activated, this, [editSole](int style) {
        editSole([style](CardControl& c) {
            c.bevelStyle = style;
            return c.kind == kKindBevel;
        });
    });
    connect(m_stretch, &QCheckBox::clicked, this, [editSole](bool on) {
        editSole([on](CardControl& c) {
            c.stretch = on;
            return PropertyViewOf(c.kind).stretch;
        });
    });
    connect(m_border, &QCheckBox::clicked, this, [editSole](bool on) {
        editSole([on](CardControl& c) {
            c.border = on;
            return PropertyViewOf(c.kind).border;
        });
    });
    connect(m_fontColor, &QToolButton::clicked, this, &TDesignPropertyPanel::PickFontColor);

    // pickColor is a replaceable callback; by default it opens PickColor with m_customColours,
    // which keeps custom colours between calls.
    pickColor = [this](const QColor& start) { return PickColor(start, &m_customColours, this); };
    // Filters every application event so colour keys are seen in any window; the destructor
    // removes the filter.
    qApp->installEventFilter(this);
    HideEditors();
    ShowSelection();
}

TDesignPropertyPanel::~TDesignPropertyPanel()
{
    qApp->removeEventFilter(this);
}

// Disconnects all signals from the previous designer to this panel and forgets held keys before
// connecting to the new one; a null designer leaves the panel empty.
void TDesignPropertyPanel::SetDesigner(TDesigner* designer)
{
    if (m_designer)
        disconnect(m_designer, nullptr, this, nullptr);
    m_designer = designer;
    m_heldKeys.clear();
    if (designer) {
        connect(designer, &TDesigner::SelectionChanged, this, &TDesignPropertyPanel::ShowSelection);
        // An undo or redo shows the settings it put back.
        connect(designer->UndoStack(), &QUndoStack::indexChanged, this, &TDesignPropertyPanel::ShowSelection);
    }
    ShowSelection();
}

QToolButton* TDesignPropertyPanel::Button(const QString& name) const
{
    return findChild<QToolButton*>(name);
}

// Skips empty names and case-insensitive duplicates with signals blocked, so filling the list
// never edits a control; index -1 leaves no font current until a control is shown.
void TDesignPropertyPanel::FillFonts(const QStringList& names)
{
    const QSignalBlocker quiet(m_fonts);
    m_fonts->clear();
    QStringList unique;
    for (const QString& name : names) {
        if (!name.isEmpty() && !unique.contains(name, Qt::CaseInsensitive))
            unique.append(name);
    }
    m_fonts->addItems(unique);
    m_fonts->setCurrentIndex(-1);
}

bool TDesignPropertyPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The colour keys are read when the colour button is clicked, so they are followed while
    // the designer is open, whichever window has the keyboard.
    if (m_designer && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat events are ignored, so a held key is inserted once and removed on its real
        // release; the event is never consumed.
        if (IsColourKey(key->key()) && !key->isAutoRepeat()) {
            if (event->type() == QEvent::KeyPress)
                m_heldKeys.insert(key->key());
            else
                m_heldKeys.remove(key->key());
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* TDesignPropertyPanel::SoleControl() const
{
    if (!m_designer)
        return nullptr;
    const QList<QWidget*> selection = m_designer->Selection();
    return selection.size() == 1 ? selection.first() : nullptr;
}

void TDesignPropertyPanel::HideEditors()
{
    const QSignalBlocker quiet(m_caption);
    m_shapePanel->hide();
    m_bevelStyle->setEnabled(false);
    m_bevelShape->setEnabled(false);
    m_stretch->hide();
    m_caption->clear();
    m_caption->setEnabled(false);
    m_caption->show();
    m_case->hide();
    m_case->setCurrentIndex(-1);
    m_border->setEnabled(false);
}

// Returns while an edit is being pushed, so the caption edit keeps its text and caret; alignment
// needs two or more selected controls, stacking at least one.
void TDesignPropertyPanel::ShowSelection()
{
    if (m_editing)
        return;
    const QList<QWidget*> selection = m_designer ? m_designer->Selection() : QList<QWidget*>{};
    for (QToolButton* button : m_align)
        button->setEnabled(selection.size() >= 2);
    for (QToolButton* button : m_order)
        button->setEnabled(!selection.isEmpty());
    HideEditors();
    QWidget* primary = m_designer ? m_designer->PrimaryControl() : nullptr;
    // Without a primary control inside the selection, the column mark is cleared instead.
    if (primary && selection.contains(primary))
        ShowProperties(primary);
    else if (markColumn)
        markColumn({});
}

// m_showing makes EditControls ignore any change signal raised while the editors are being filled.
void TDesignPropertyPanel::ShowProperties(QWidget* control)
{
    m_showing = true;
    const CardControl record = CardControlOf(control);
    const PropertyView view = PropertyViewOf(record.kind);
    const bool sole = SoleControl() == control;
    if (markColumn)
        markColumn(view.treeMark ? record.field : QString());

    // With Unchanged, the font editors keep whatever enabled state and values they already had.
    if (view.font != FontEditors::Unchanged) {
        const bool shown = view.font == FontEditors::Shown;
        m_fonts->setEnabled(shown);
        m_fontSize->setEnabled(shown);
        m_fontColor->setEnabled(shown);
        for (QToolButton* button : m_styles)
            button->setEnabled(shown);
        if (shown) {
            const QSignalBlocker quietFonts(m_fonts);
            const QSignalBlocker quietSize(m_fontSize);
            const QFont font = control->font();
            const QString family = record.fontName.isEmpty() ? font.family() : record.fontName;
            // A family missing from the list is added so it can be made current; MatchFixedString
            // makes the search case-insensitive.
            if (m_fonts->findText(family, Qt::MatchFixedString) < 0)
                m_fonts->addItem(family);
            m_fonts->setCurrentIndex(m_fonts->findText(family, Qt::MatchFixedString));
            // A stored size of zero or less falls back to the widget's own point size.
            m_fontSize->setCurrentText(QString::number(record.fontSize > 0 ? record.fontSize : font.pointSize()));
            m_styles[0]->setChecked(record.fontBold);
            m_styles[1]->setChecked(record.fontItalic);
            m_styles[2]->setChecked(record.fontUnderline);
        }
    }
    if (view.caseMode) {
        const QSignalBlocker quiet(m_case);
        m_caption->hide();
        m_case->show();
        m_case->setCurrentIndex(record.caseMode);
    }
    if (view.border) {
        m_border->setEnabled(true);
        m_border->setChecked(record.border);
    }
    // Caption, stretch and bevel editors appear only for a sole selection, while case and border
    // also show for the primary control of a larger selection.
    if (sole && view.caption) {
        const QSignalBlocker quiet(m_caption);
        m_caption->setEnabled(true);
        m_caption->setText(record.caption);
    }
    if (sole && view.stretch) {
        m_stretch->show();
        m_stretch->setChecked(record.stretch);
    }
    if (sole && view.shape) {
        m_shapePanel->show();
        m_bevelStyle->setEnabled(true);
        m_bevelShape->setEnabled(true);
        m_bevelStyle->setCurrentIndex(record.bevelStyle);
        m_bevelShape->setCurrentIndex(record.bevelShape);
    }
    m_showing = false;
}

// Applies the change to a copy of each control's record and keeps only those where it returns true
// and the record really differs, all in one command so a single undo reverts them; for three
// selected controls with one already bold, a bold click gives two changes.
void TDesignPropertyPanel::EditControls(const QList<QWidget*>& controls,
                                        const std::function<bool(CardControl&)>& change, const QString& text)
{
    if (!m_designer || m_showing)
        return;
    QList<TPropertyCommand::Change> changes;
    for (QWidget* control : controls) {
        const CardControl before = CardControlOf(control);
        CardControl after = before;
        if (change(after) && after != before)
            changes.append({control->objectName(), before, after});
    }
    if (changes.isEmpty())
        return;
    m_editing = true;
    m_designer->UndoStack()->push(new TPropertyCommand(m_designer, changes, text));
    m_editing = false;
    // Refreshes the panel after m_editing is reset, since the push itself was kept from doing so.
    ShowSelection();
}

void TDesignPropertyPanel::EditSelection(const std::function<bool(CardControl&)>& change, const QString& text)
{
    if (m_designer)
        EditControls(m_designer->Selection(), change, text);
}

void TDesignPropertyPanel::PickFontColor()
{
    if (!m_designer)
        return;
    // Keys are read at click time: for plain edits, F11 picks the background colour and F12 the
    // focus colour, otherwise the text colour is picked.
    const bool background = KeyHeld(Qt::Key_F11);
    const bool focus = KeyHeld(Qt::Key_F12);
    QColor start = Qt::black;
    if (QWidget* control = SoleControl()) {
        const CardControl record = CardControlOf(control);
        // For a kind that takes a font colour, the start is the stored colour, or the widget's
        // text colour when none is stored; otherwise black.
        if (TakesFontColor(record.kind))
            start = record.fontColor.isValid() ? record.fontColor : control->palette().color(QPalette::Text);
        // F9 switches an edit's border over, whatever the dialog's outcome.
        if (IsPlainEditKind(record.kind) && KeyHeld(Qt::Key_F9)) {
            EditControls(
                {control},
                [](CardControl& c) {
                    c.border = !c.border;
                    return true;
                },
                Translate(NL("Eigenschappen")));
        }
    }
    const QColor chosen = pickColor(start);
    // A cancelled dialog gives an invalid colour, and choosing the start colour again changes
    // nothing, so no command is pushed in either case.
    if (!chosen.isValid() || chosen == start)
        return;
    EditSelection(
        [&](CardControl& c) {
            // When both keys are held, F11 wins over F12; kinds that take no colour are left out
            // of the command.
            if (IsPlainEditKind(c.kind))
                (background ? c.color : focus ? c.focusColor : c.fontColor) = chosen;
            else if (TakesFontColor(c.kind) || c.kind == 1001)
                c.fontColor = chosen;
            else
                return false;
            return true;
        },
        Translate(NL("Tekstkleur")));
}

#include "cards/windows/designproperties.h"

#include "cards/windows/designer.h"
#include "foundation/translate.h"

#include <QGridLayout>
#include <QToolButton>

TDesignPropertyPanel::TDesignPropertyPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelVeldprop"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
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
    int column = 0;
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
            if (command >= 0)
                m_designer->Align(AlignCommand(command));
            else
                m_designer->ChangeStacking(command == -1);
        });
        (command >= 0 ? m_align : m_order).append(button);
        grid->addWidget(button, 0, column++);
    }
    grid->setColumnStretch(column, 1);
}

void TDesignPropertyPanel::SetDesigner(TDesigner* designer)
{
    m_designer = designer;
    if (designer)
        connect(designer, &TDesigner::SelectionChanged, this, &TDesignPropertyPanel::UpdateButtons);
    UpdateButtons();
}

QToolButton* TDesignPropertyPanel::Button(const QString& name) const
{
    return findChild<QToolButton*>(name);
}

void TDesignPropertyPanel::UpdateButtons()
{
    const int selected = m_designer ? int(m_designer->Selection().size()) : 0;
    for (QToolButton* button : m_align)
        button->setEnabled(selected >= 2);
    for (QToolButton* button : m_order)
        button->setEnabled(selected >= 1);
}

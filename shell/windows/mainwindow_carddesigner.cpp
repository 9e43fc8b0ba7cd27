// The card layout designer (modules 2 and 8): opened from the contacts or products card, it
// designs that card in place and hands it back when it closes.
#include "shell/windows/mainwindow.h"

#include "cards/screenbuild.h"
#include "cards/windows/cardscreen.h"
#include "cards/windows/designer.h"
#include "cards/windows/designproperties.h"
#include "cards/windows/designtablepanel.h"
#include "data/columnops.h"
#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/dataset.h"
#include "data/engine/field.h"
#include "data/engine/table.h"
#include "data/modules.h"
#include "foundation/homefolder.h"
#include "foundation/translate.h"
#include "selections/selectionservice.h"
#include "shell/windows/explorer.h"

#include <QAction>
#include <QFontDatabase>
#include <QInputDialog>
#include <QLayout>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace {

// The card module a designer works for, and back.
int CardModuleOf(int designerModule)
{
    // Designer 8 belongs to products card 6; any other value maps to contacts card 1.
    // DesignerModuleOf is the reverse: 6 gives 8, and anything else gives 2.
    return designerModule == 8 ? 6 : 1;
}

int DesignerModuleOf(int cardModule)
{
    return cardModule == 6 ? 8 : 2;
}

QAction* EditItem(QMenu* menu, const QString& caption, const QKeySequence& key)
{
    auto* item = new QAction(Translate(caption), menu);
    // Shown by the menu rule in modules 2 and 8, like the designer's other items.
    item->setProperty("quillonModules", 28);
    // The untranslated caption is kept next to the translated text.
    item->setProperty("quillonSource", caption);
    item->setShortcut(key);
    menu->addAction(item);
    return item;
}

} // namespace

void TfrmMain::InstallCardDesigner()
{
    // Menu items are found by caption; any item not found is skipped without being connected.
    if (QAction* item = FindMenuAction(m_popFile, QStringLiteral("Scherm en database aanpassen")))
        connect(item, &QAction::triggered, this, &TfrmMain::OpenDesigner);
    connect(m_btnDesignClose, &QToolButton::clicked, this, &TfrmMain::CloseDesigner);
    m_btnDesignClose->setToolTip(Translate(NL("Schermdesigner sluiten")));

    const struct
    {
        const char* caption;
        bool (TDesigner::*command)();
    } fileItems[] = {
        {"Nieuw", &TDesigner::NewScreen},     {"Openen", &TDesigner::OpenScreen},
        {"Verwijderen", &TDesigner::DeleteScreen}, {"Opslaan", &TDesigner::Save},
        {"Opslaan als", &TDesigner::SaveAs},
    };
    for (const auto& entry : fileItems) {
        QAction* item = FindMenuActionOf(m_popFile, QString::fromUtf8(entry.caption), 28);
        if (!item)
            continue;
        // The member-function pointer is copied into the lambda. The command's bool result is
        // ignored, and with no designer open the item does nothing.
        const auto command = entry.command;
        connect(item, &QAction::triggered, this, [this, command] {
            if (m_cardDesigner)
                (m_cardDesigner->*command)();
        });
    }
    if (QAction* item = FindMenuActionOf(m_popEdit, QStringLiteral("Tabvolgorde"), 28)) {
        connect(item, &QAction::triggered, this, [this] {
            if (m_cardDesigner)
                m_cardDesigner->EditTabOrder();
        });
    }
    connect(Command("actAllesSelecteren"), &QAction::triggered, this, [this] {
        // Select and deselect reach the designer only while a designer module is current.
        if (m_cardDesigner && (m_module == 2 || m_module == 8))
            m_cardDesigner->SelectAllControls();
    });
    connect(Command("actSelectieOpheffen"), &QAction::triggered, this, [this] {
        if (m_cardDesigner && (m_module == 2 || m_module == 8))
            m_cardDesigner->DeselectAll();
    });

    m_actUndo = EditItem(m_popEdit, NL("Ongedaan maken"), QKeySequence::Undo);
    m_actUndo->setObjectName(QStringLiteral("actOngedaanMaken"));
    m_actRedo = EditItem(m_popEdit, NL("Opnieuw"), QKeySequence(Qt::CTRL | Qt::Key_Y));
    // setShortcuts replaces the single key set above, giving redo two keys.
    m_actRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    m_actRedo->setObjectName(QStringLiteral("actOpnieuw"));
    for (QAction* action : {m_actUndo, m_actRedo}) {
        action->setShortcutContext(Qt::WindowShortcut);
        // Both start disabled; EnterCardDesigner ties their enabled state to the undo stack's
        // canUndo and canRedo signals.
        action->setEnabled(false);
        addAction(action);   // the keys work while the menu is closed
    }
    connect(m_actUndo, &QAction::triggered, this, [this] {
        if (m_cardDesigner)
            m_cardDesigner->UndoStack()->undo();
    });
    connect(m_actRedo, &QAction::triggered, this, [this] {
        if (m_cardDesigner)
            m_cardDesigner->UndoStack()->redo();
    });
}

void TfrmMain::OpenDesigner()
{
    // Only a card module opens its designer; contacts gives 2 and products gives 8.
    if (m_module == 1 || m_module == 6)
        SwitchModule(DesignerModuleOf(m_module), 1, -1);
}

void TfrmMain::CloseDesigner()
{
    if (!m_cardDesigner)
        return;
    // Taken before the switch, because SwitchModule changes m_module.
    const int cardModule = CardModuleOf(m_module);
    // When AskSaveDesign refuses, for example on Cancel, the designer stays open and the card is
    // not refitted.
    if (m_cardDesigner->AskSaveDesign(false))
        SwitchModule(cardModule, 1, -1);
    if (m_module == cardModule) {
        FitCardArea();
        // Back on the card, it is refitted to the room and scrolled to its top-left corner.
        m_scrollBox->horizontalScrollBar()->setValue(0);
        m_scrollBox->verticalScrollBar()->setValue(0);
    }
}

bool TfrmMain::CardDesignerAgrees()
{
    // With no designer open there is nothing to ask about, so the answer is yes.
    return !m_cardDesigner || m_cardDesigner->AskSaveDesign(false);
}

void TfrmMain::EnterCardDesigner(int module)
{
    // The design module is installed first; the target below is filled from the card module's data
    // set, table and screen.
    m_admin->SetModule(std::make_unique<TDesign_Module>(module, *m_dm, m_admin->AdminIni()));
    const int cardModule = CardModuleOf(module);
    const QString folder = m_admin->Folder();

    CardDesignTarget target;
    target.module = module;
    target.context = MakeCardContext(cardModule);
    if (TDataSet* dataSet = m_dataSource ? m_dataSource->DataSet() : nullptr) {
        for (int i = 0; i < dataSet->FieldCount(); ++i)
            target.columns.append(dataSet->Field(i)->FieldName());
    }
    target.templateTarget.administrationFolder = folder;
    target.templateTarget.administrationName = m_admin->Name();
    target.templateTarget.datadefsFolder = ProgramFolder() + QStringLiteral("datadefs/");
    target.templateTarget.module = module;
    TTable* table = cardModule == 6 ? m_dm->tabProducts : m_dm->tabContacts;
    for (const TIndexDef& index : table->IndexDefs())
        target.templateTarget.indexes.append({index.primary ? QString() : index.name, index.fields});
    target.screenName = CurrentScreenName(folder, cardModule);
    target.persistScreenName = [this](const QString& name) {
        if (m_admin && m_admin->Module())
            m_admin->Module()->SetLayoutName(name);
    };
    target.chooseScreen = [this](const QString& title, const QStringList& names) {
        bool ok = false;
        // An empty string means the user cancelled the choice.
        const QString name = QInputDialog::getItem(this, title, title, names, 0, false, &ok);
        return ok ? name : QString();
    };

    m_explorer->hide();
    m_screenDesigner->show();
    // The card's behaviour is detached before the designer takes the same panel; LeaveCardDesigner
    // attaches it again.
    DetachCardBehaviour(CardPanel());
    m_cardDesigner = new TDesigner(CardPanel(), target, this);
    m_cardDesigner->setObjectName(QStringLiteral("CardDesigner"));
    QUndoStack* undo = m_cardDesigner->UndoStack();
    connect(undo, &QUndoStack::canUndoChanged, m_actUndo, &QAction::setEnabled);
    connect(undo, &QUndoStack::canRedoChanged, m_actRedo, &QAction::setEnabled);
    connect(m_cardDesigner, &TDesigner::SelectionChanged, this, &TfrmMain::UpdateExplorerCommands);
    m_cardDesigner->BeginDesignMode();

    // The field panel lives in the designer area's layout, and LeaveCardDesigner finds and deletes
    // it there.
    auto* fields = new TDesignTablePanel(FieldContextOf(m_dm, module), m_screenDesigner);
    m_screenDesigner->layout()->addWidget(fields);
    fields->SetDesigner(m_cardDesigner);
    fields->Properties()->FillFonts(QFontDatabase::families());
    fields->FillTree();
    fields->show();
}

void TfrmMain::LeaveCardDesigner(int newModule)
{
    if (!m_cardDesigner)
        return;
    // m_module is still the designer module here, so this yields the card it was designing.
    const int cardModule = CardModuleOf(m_module);
    m_cardDesigner->DeselectAll();
    // The selection is cleared and design mode ended before the designer is deleted.
    m_cardDesigner->EndDesignMode();
    delete m_cardDesigner;
    delete m_screenDesigner->findChild<TDesignTablePanel*>();
    // The undo stack that enabled these actions is gone, so they are switched off by hand.
    m_actUndo->setEnabled(false);
    m_actRedo->setEnabled(false);
    m_screenDesigner->hide();
    m_explorer->show();
    if (newModule == cardModule)
        AttachCardBehaviour(CardPanel(), MakeCardContext(cardModule));
    else
        ClearCardPanel();
    // Column changes reopen the products table without its filter: the active selection's
    // members are the view again, or every product when that selection is gone.
    if (cardModule == 6) {
        // A selection numbered above 0 is activated again; if that fails, the products module is
        // left without an active selection.
        if (const int active = m_selections->ActiveSelection(6); active > 0 && !m_selections->Activate(6, active))
            m_selections->Deactivate(6);
    }
}

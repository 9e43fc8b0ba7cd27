#pragma once

#include "reports/designfields.h"
#include "reports/designstore.h"
#include "reports/reportdesign.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class TDesignCanvas;
class Tdm;

// What the designer needs of the program around it.
struct TReportDesignerSetup
{
    Tdm* dm = nullptr;
    // "Open": the chosen template's relative name, empty when cancelled (the shell gives the
    // template selector without execution).
    std::function<QString(int kind, int listNumber)> chooseTemplate;
    // "Bekijken": previews the template as it is on screen over the data of its list number.
    std::function<void(const ReportTemplate& report, const DesignTarget& target)> preview;
    // "Afdrukken": prints it the same way, through the print dialog.
    std::function<void(const ReportTemplate& report, const DesignTarget& target)> print;
    // "Nieuw": the new-report wizard; false when cancelled. Without it "Nieuw" starts an
    // empty list.
    std::function<bool(DesignTarget* target, ReportTemplate* report)> runWizard;
};

// The report designer, the work area of module 3: the page with its bands and elements, the
// property panel, and the menus (popRap, popBewerken, popupQueryFields) that drop down from
// the main window's tool buttons. It edits the template the engine prints; every edit is one
// step of the undo stack (Ctrl+Z, Ctrl+Y).
class TReportDesignerForm : public QWidget
{
    Q_OBJECT

public:
    explicit TReportDesignerForm(TReportDesignerSetup setup, QWidget* parent = nullptr);

    // As the module shows it: a new empty list of contacts (kind 1, list 1, name "nil").
    void ShowDesigner();

    QMenu* popRap() const { return m_popRap; }
    QMenu* popBewerken() const { return m_popBewerken; }
    QMenu* popupQueryFields() const { return m_popFields; }

    // The commands. Each returns whether it was carried out.
    bool New();
    // "Open" of a kind and list number: the selector, then OpenTemplate.
    bool Open(int kind, int listNumber);
    // Opens the template; one that does not load is told (file and element) and opens nothing.
    bool OpenTemplate(int kind, const QString& name);
    // Starts a new design with the template (the wizard's result): unsaved, "Opslaan" off.
    void StartDesign(const DesignTarget& target, const ReportTemplate& report);
    bool Save();
    bool SaveAs();
    void Preview();
    void Print();
    // "Printer instellen": the printer's paper and orientation become the page's.
    bool PrinterSetup();
    // "Werkblad Instellingen" and "Lijsten instellingen": the sheet dialogs, one undo step each.
    bool PageSetup();
    bool LabelSheetSetup();
    // The band commands act on the canvas's current band.
    bool BandProperties();
    bool AddGroup();
    void RemoveBand();
    // "Vergroten" and "Verkleinen" (Ctrl++ and Ctrl+-): the next zoom step up or down.
    void StepZoom(int steps);
    // Leaving the module or closing: a changed design asks first; false keeps it open.
    bool MayClose();

    // Binds the field menus to the list number's data set and opens that data for the preview
    // (a contact's documents: over the current contact).
    void SetListNumber(int listNumber);

    ReportDesign* Design() { return &m_design; }
    TDesignCanvas* Canvas() const { return m_canvas; }
    const DesignTarget& Target() const { return m_target; }
    bool IsNew() const { return m_isNew; }
    QAction* Action(const QString& objectName) const;
    QWidget* PropertyPanel() const { return m_properties; }

Q_SIGNALS:
    // The open template's name (empty while new), for the main window's caption.
    void captionChanged(const QString& caption);

private:
    void BuildWindow();
    void BuildMenus();
    void BuildPropertyPanel();
    void RebuildFieldMenu();
    QAction* AddAction(QMenu* menu, const QString& name, const QString& dutch, const QKeySequence& key,
                       std::function<void()> onTrigger);
    // A changed design asks before it is replaced; false when the user stays.
    bool MayReplace();
    bool LoadTemplateFile(int kind, const QString& name);
    // "Etiketen sjablonen": a label template (kind 6) becomes a new, unsaved label (kind 2).
    bool StartFromLabelTemplate(const QString& name, int listNumber);
    void SetTarget(const DesignTarget& target, bool isNew, const QString& caption);
    void UpdateActions();
    void ShowSelection();
    // A property edit, applied to every selected element as one step.
    void ChangeSelected(const std::function<void(ReportElement&)>& change);
    bool WriteAs(const DesignTarget& target);
    void CopySelection();
    void PasteClipboard();
    int PasteSlot() const;

    TReportDesignerSetup m_setup;
    ReportDesign m_design;
    DesignTarget m_target;
    QList<DesignColumn> m_columns; // of the list number's data set, as the field menus show them
    bool m_isNew = true;
    bool m_saveAllowed = false;
    bool m_showing = false;

    TDesignCanvas* m_canvas = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_properties = nullptr;
    QLabel* m_kindLabel = nullptr;
    QLineEdit* m_text = nullptr;
    QLineEdit* m_name = nullptr;
    QFontComboBox* m_fontFamily = nullptr;
    QDoubleSpinBox* m_fontSize = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_italic = nullptr;
    QCheckBox* m_underline = nullptr;
    QComboBox* m_align = nullptr;
    QCheckBox* m_frame[4] = {};
    QLineEdit* m_mask = nullptr;

    QMenu* m_popRap = nullptr;
    QMenu* m_popBewerken = nullptr;
    QMenu* m_popFields = nullptr;
};

// The zoom steps of "Vergroten" and "Verkleinen".
QList<double> DesignZoomSteps();

// The caption the designer gives a template: its name, "Sjabloon voor etiket " + name for a
// label template.
QString DesignCaption(const DesignTarget& target);

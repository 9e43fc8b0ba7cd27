#pragma once

#include "documents/documentview.h"
#include "documents/gridcolumns.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class TFactuur;
class TStringGridSk;
class Tdm;

// The "Facturen" page: the document and contact buttons, the line grid `SGFactuur` and the
// totals. It is the document engine's view; every line rule is the engine's, the page only
// turns keys and clicks into its calls.
class TDocumentPage : public QWidget, public DocumentView
{
    Q_OBJECT
public:
    explicit TDocumentPage(QWidget* parent = nullptr);
    ~TDocumentPage() override;

    // The engine and the data module; both outlive the page's use of them.
    void Bind(TFactuur* factuur, Tdm* dm);

    // Columns from the administration's layout file (purchase invoices have their own).
    void BuildColumns();
    // The header texts, the check boxes and the grid's state from the current document.
    void RefreshHeader();
    void SetDocumentCaption(const QString& caption);
    void ShowUnpaidMarker(bool visible);
    void ShowEuroPanel(bool visible);
    // COLOREVEN, COLORONEVEN, COLORBACK (invalid: keep).
    void SetColors(const QColor& even, const QColor& oneven, const QColor& back);
    // Gives a pending cell edit to the engine (the grid's editor, or one just committed).
    void ApplyPendingEdit();
    // Toggles a column as the "Kolommen" menu does.
    void ToggleColumn(int field);

    // The program folder ("Hourbook.txt"), the data folder ("facMessage.txt") and the program
    // settings ("ovra.ini").
    QString programFolder;
    QString dataFolder;
    QString ovraIni;
    // The document type the list shows (0: the document's own).
    std::function<int()> listedType;
    // The contact chooser on a contact: the chosen `nummer`, 0 when cancelled.
    std::function<int(int currentContact)> chooseContact;
    // The product chooser on a product: the chosen `P_ID`, 0 when cancelled.
    std::function<qint64(qint64 currentProduct)> chooseProduct;
    // Shows the current document again (after its contact changed).
    std::function<void()> reshowDocument;

    TStringGridSk* Grid() const { return m_grid; }
    QPushButton* DocumentButton() const { return m_xbtnFacOpties; }
    QPushButton* ContactButton() const { return m_xbtnKlantKiezen; }
    QCheckBox* LockBox() const { return m_dbchLocked; }
    QCheckBox* PaidBox() const { return m_cbPayed; }
    QLabel* NumberLabel() const { return m_labFNR; }
    QLabel* TotalsLabel() const { return m_labEuroZBTW; }
    QPushButton* TotalsButton() const { return m_sbNewFacBedrag; }
    QLabel* SummaryLabel() const { return m_labArtik; }
    QLabel* UnpaidClip() const { return m_imaBetaaldClip; }
    QWidget* EuroPanel() const { return m_panelGetBackEuro; }
    QPushButton* GetBackButton() const { return m_btnGetBackEuro; }
    QMenu* PopupMenu() const { return m_popFactuur; }
    QMenu* ColumnsMenu() const { return m_columnsMenu; }

    // DocumentView
    void SetLineCount(int count) override;
    void SetCellText(int line, int field, const QString& text) override;
    void SetFieldCaption(int field, const QString& caption) override;
    void SetEditable(bool editable) override;
    void ShowNoDocument(const QString& text) override;
    void SetTotalsText(const QString& text) override;
    void SetSummaryText(const QString& text) override;
    void SetCurrentLine(int line, bool firstColumn) override;
    bool PendingCellEdit(int* line, int* field, QString* text) const override;
    void CloseCellEditor() override;

private:
    struct PendingEdit
    {
        int row = -1;
        int field = 0;
        QString text;
    };

    void BuildWidgets();
    void BuildPopup();
    bool Locked() const;
    bool IsPurchaseList() const;
    int ListedType() const;
    void RefuseLocked() const;
    void SaveIfEditing();
    // The lines saved and the document not locked (else the lock message): the header may change.
    bool ReadyForHeaderChange();
    // The typed cell applied and the document not locked (else the lock message): every line may change.
    bool ReadyForLineChange();

    bool GridKey(QKeyEvent* event);
    void GridKeyRelease(QKeyEvent* event);
    bool FilterTypedKey(QKeyEvent* event);
    // Applies the cell being edited; the product rules that follow a typed code run after it.
    bool ApplyCurrentCell();
    bool AppendLineIfLastFilled();
    void CellEdited(int row, int field, const QString& text);
    void LiveEdit(int row, int field, const QString& text);
    bool FinishEdit();
    void MoveLine(int from, int to);
    void InsertLineAtCurrent();
    void DeleteCurrentLine();
    void LineDoubleClicked(int row, Qt::KeyboardModifiers modifiers);
    void ProductFromChooser(int row);
    void OpenLineDialog(int row);
    QString TimeRegistrationCommand() const;
    void RegisterTime();

    void LockClicked(bool checked);
    void PaidClicked(bool checked);
    void ContactClicked();
    void DocumentClicked();
    void RepriceClicked();
    void DiscountClicked();
    void TotalsClicked();
    void GetBackClicked();
    void FitGrid();

    TFactuur* m_factuur = nullptr;
    Tdm* m_dm = nullptr;
    QList<GridLayoutLine> m_layout;
    bool m_layoutPurchase = false;
    PendingEdit m_pending;
    bool m_applying = false;
    int m_recognisedRow = -1;

    QPushButton* m_xbtnFacOpties = nullptr;
    QPushButton* m_xbtnKlantKiezen = nullptr;
    QPushButton* m_btnPriceCategory = nullptr;
    QPushButton* m_btnKorting = nullptr;
    QLabel* m_labFNR = nullptr;
    QCheckBox* m_cbPayed = nullptr;
    QCheckBox* m_dbchLocked = nullptr;
    QLabel* m_imaBetaaldClip = nullptr;
    TStringGridSk* m_grid = nullptr;
    QLabel* m_labArtik = nullptr;
    QLabel* m_labEuroZBTW = nullptr;
    QPushButton* m_sbNewFacBedrag = nullptr;
    QWidget* m_panelGetBackEuro = nullptr;
    QPushButton* m_btnGetBackEuro = nullptr;
    QMenu* m_popFactuur = nullptr;
    QMenu* m_columnsMenu = nullptr;
    bool m_unpaid = false;
};

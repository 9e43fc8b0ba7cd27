#pragma once

#include "reports/reportdesign.h"
#include "reports/reporttemplate.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QDoubleSpinBox;
class QSpinBox;

// The designer's sheet dialogs: "Werkblad Instellingen" (paper, orientation, margins and
// columns of the page) and "Lijsten instellingen" (the label sheet). They edit a copy; the
// designer applies an accepted one as one undo step. Lengths are shown in millimetres.

int MillimetresToUnits(double millimetres);
double UnitsToMillimetres(int units);

// A paper the page dialog offers, its portrait size in millimetres.
struct PaperChoice
{
    QString name;
    double width;
    double height;
};
QList<PaperChoice> PaperChoices();
// The paper whose size the page has (either orientation of the numbers), -1 for an own size.
int PaperOf(const ReportPage& page);

class TPageSetupDialog : public QDialog
{
    Q_OBJECT

public:
    TPageSetupDialog(const ReportPage& page, QWidget* parent = nullptr);
    ReportPage Page() const;

private:
    void PaperChosen(int index);

    ReportPage m_page;
    QComboBox* m_paper = nullptr;
    QDoubleSpinBox* m_width = nullptr;
    QDoubleSpinBox* m_height = nullptr;
    QComboBox* m_orientation = nullptr;
    QDoubleSpinBox* m_margins[4] = {};
    QSpinBox* m_columns = nullptr;
    QDoubleSpinBox* m_columnGap = nullptr;
};

class TLabelSheetDialog : public QDialog
{
    Q_OBJECT

public:
    TLabelSheetDialog(const LabelSheet& sheet, QWidget* parent = nullptr);
    LabelSheet Sheet() const;

private:
    QSpinBox* m_rows = nullptr;
    QSpinBox* m_columns = nullptr;
    QDoubleSpinBox* m_labelWidth = nullptr;
    QDoubleSpinBox* m_labelHeight = nullptr;
    QDoubleSpinBox* m_horizontalGap = nullptr;
    QDoubleSpinBox* m_verticalGap = nullptr;
};

// A band's name, stretching and new-page option; for a group band also its group's expression.
// A new page is offered for the detail band (each record) and group headers (each group).
class TBandDialog : public QDialog
{
    Q_OBJECT

public:
    TBandDialog(BandKind kind, const BandOptions& options, QWidget* parent = nullptr);
    BandOptions Options() const;

private:
    QLineEdit* m_name = nullptr;
    QCheckBox* m_stretch = nullptr;
    QCheckBox* m_newPage = nullptr;
    QLineEdit* m_expression = nullptr;
};

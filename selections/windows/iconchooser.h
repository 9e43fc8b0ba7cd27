#pragma once

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

class QTableWidget;

// What the icon chooser shows and where: the selection icons for a new selection, or (later)
// the record icons at the card's record icon.
struct TIconChoice
{
    QString stripFile;        // icons side by side, magenta transparent
    int iconSize = 32;
    int cellSize = 36;
    QSize windowSize{320, 480};
    bool popup = false;       // borderless at `position`; else a window centred on the screen
    QPoint position;
    QString hint;             // the grid's tool tip, translated
    int preselected = 0;
};

// Selection mode: the selection icons ("bmp/Bebox256.fmp"), 36-pixel cells, 320 x 480,
// centred on the screen, the first icon preselected.
TIconChoice SelectionIconChoice(const QString& programFolder);

// Record mode (the record icon beside the card): the record icons of the strip
// ("bmp/conIcons.gmp", 16 x 16), 18-pixel cells, borderless 162 x 238 at the record icon, the
// hint "Kies icoon voor %s" with the record's name, its current icon preselected.
TIconChoice RecordIconChoice(const QString& stripFile, const QPoint& position, const QString& recordName, int current);

// The icon chooser "Icoon kiezer": a grid of icons, 8 to a row, an icon's number being its
// column + row × 8. A click on an icon, or Enter on the current one, chooses it; Escape or a
// click beside the icons cancels.
class Tfrm_Icoon : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kColumns = 8;

    explicit Tfrm_Icoon(const TIconChoice& choice, QWidget* parent = nullptr);

    // The chosen icon's number; nothing until one was chosen.
    std::optional<int> ChosenIcon() const { return m_chosen; }
    int IconCount() const { return int(m_icons.size()); }
    QImage Icon(int number) const;
    QTableWidget* Grid() const { return m_grid; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void BuildGrid(const TIconChoice& choice);
    void Choose(int number);
    int NumberAt(int row, int column) const;

    QList<QImage> m_icons;
    QTableWidget* m_grid = nullptr;
    std::optional<int> m_chosen;
};

// Shows the chooser; the number chosen, or nothing when cancelled or there are no icons.
std::optional<int> ChooseIcon(QWidget* parent, const TIconChoice& choice);
// Selection mode: the chosen icon as the category table keeps it (ima); empty when cancelled.
QByteArray ChooseSelectionIcon(QWidget* parent, const QString& programFolder);

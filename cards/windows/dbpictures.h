#pragma once

#include <QLabel>

class TDataSource;
class TFieldLink;

// A picture control of the card; the picture is scaled into the control when Stretch is on,
// else shown at its size, centred.
class TCardPicture : public QLabel
{
    Q_OBJECT
public:
    explicit TCardPicture(QWidget* parent = nullptr);

    void SetStretch(bool on) { m_stretch = on; Repaint(); }
    bool Stretch() const { return m_stretch; }
    QImage Picture() const { return m_picture; }
    void SetPicture(const QImage& picture);

Q_SIGNALS:
    void doubleClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Repaint();

    QImage m_picture;
    bool m_stretch = false;
};

// A picture stored in the record (kind 6).
class TDBImage : public TCardPicture
{
    Q_OBJECT
public:
    explicit TDBImage(QWidget* parent = nullptr);
    TFieldLink* Bind(TDataSource* source, const QString& fieldName);
    TFieldLink* Link() const { return m_link; }

private:
    TFieldLink* m_link = nullptr;
};

// An external picture (kind 10): the field holds a file name, resolved against the
// administration's images/ folder; anything unreadable shows "leeg.bmp". Reloaded on a record
// change, a double click and Enter.
class TDBStringImage : public TCardPicture
{
    Q_OBJECT
public:
    explicit TDBStringImage(const QString& administrationFolder, QWidget* parent = nullptr);
    TFieldLink* Bind(TDataSource* source, const QString& fieldName);
    TFieldLink* Link() const { return m_link; }
    // The file shown now, empty when "leeg.bmp" stands in.
    QString PictureFile() const { return m_file; }
    void Reload();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_administrationFolder;
    QString m_file;
    TFieldLink* m_link = nullptr;
};

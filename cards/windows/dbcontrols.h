#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>

class TDataSource;
class TFieldLink;

// The data-aware memo (kinds 1, 1001).
class TDBMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TDBMemo(QWidget* parent = nullptr);
    TFieldLink* Bind(TDataSource* source, const QString& fieldName);
    TFieldLink* Link() const { return m_link; }

private:
    TFieldLink* m_link = nullptr;
    bool m_showing = false;
};

// A read-only text bound to a field (kind 3); like a label it takes none of the card's clicks.
class TDBText : public QLabel
{
    Q_OBJECT
public:
    explicit TDBText(QWidget* parent = nullptr);
    TFieldLink* Bind(TDataSource* source, const QString& fieldName);
    TFieldLink* Link() const { return m_link; }

private:
    TFieldLink* m_link = nullptr;
};

// A yes/no field (kind 4).
class TDBCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget* parent = nullptr);
    TFieldLink* Bind(TDataSource* source, const QString& fieldName);
    TFieldLink* Link() const { return m_link; }

private:
    TFieldLink* m_link = nullptr;
};

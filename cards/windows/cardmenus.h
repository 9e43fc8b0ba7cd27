#pragma once

#include <QString>

class QImage;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QWidget;
class TCardPicture;

// The edit pop-up menu "PopEdits" of the card's edits and memos: undo, cut, copy, delete,
// paste, select all, each enabled when it can act. "Opsturen naar Word" is there but hidden
// until the word processor merge can take the text.
QMenu* BuildPopEdits(QLineEdit* edit, QWidget* parent);
QMenu* BuildPopEdits(QPlainTextEdit* memo, QWidget* parent);
void AttachPopEdits(QLineEdit* edit);
void AttachPopEdits(QPlainTextEdit* memo);

// The picture pop-up menu "PopDBimage" of kinds 6 (picture in the record) and 10 (external
// picture): "Toevoegen", "Verwijderen", "Bekijken", "Opslaan Als", "Naar klembord"; all but
// "Toevoegen" only when the field holds a value. Double-click adds a picture; on kind 6
// Enter views, Insert adds and Delete removes.
QMenu* BuildPopDBimage(TCardPicture* picture, int kind, const QString& administrationFolder, QWidget* parent);
void AttachPopDBimage(TCardPicture* picture, int kind, const QString& administrationFolder);

// "Toevoegen": a picture file through lantern's scaling dialog into the field, posted.
void AddPicture(TCardPicture* picture, int kind, const QString& administrationFolder);

// A picture dropped on the control (with Shift through lantern's scaling dialog first), posted.
// Kind 6 stores it in the record; kind 10 saves it in images/ as "drop_<field>_<record>.jpg" and
// stores that name, so it survives a restore elsewhere. False (the control's picture cleared)
// when anything fails.
bool DropPicture(TCardPicture* picture, int kind, const QString& administrationFolder, const QImage& dropped,
                 bool scale);

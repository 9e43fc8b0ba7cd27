#pragma once

#include <QStringList>

#include <functional>

#include "foundation/widgets/defaultdialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// "Admin" (from the settings: "Nieuw administratie"): the name, the template "Sjabloon"
// (datadefs/*.cb), its picture "Voorbeeld" and "Deze Administratie werkt  BTW inclusief".
// OK checks the choice and the name, then calls create; the name box is cleared after every
// OK attempt.
class TdlNewAdmin : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    // create(name, template, vatInclusive): true when the administration was made.
    using Create = std::function<bool(const QString& name, const QString& templateName, bool vatInclusive)>;
    TdlNewAdmin(Create create, QWidget* parent = nullptr);

    // Fills the template list from the datadefs folder and clears the name (on showing).
    void Prepare();
    void accept() override;

    QLineEdit* NameEdit() const { return m_name; }
    QComboBox* Templates() const { return m_templates; }
    QLabel* Preview() const { return m_preview; }
    QCheckBox* VatInclusive() const { return m_vat; }

private:
    void ShowPreview();

    Create m_create;
    QLineEdit* m_name = nullptr;
    QComboBox* m_templates = nullptr;
    QLabel* m_preview = nullptr;
    QCheckBox* m_vat = nullptr;
};

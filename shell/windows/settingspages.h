#pragma once

#include "shell/windows/settingsdialog.h"

#include <QPushButton>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QSoundEffect;
class QSpinBox;
class TAdministrationsPage;
class TDataSource;
class TRatesPanel;

// A colour swatch: shows the colour of a key and lets the user pick another.
class TColourSwatch : public QPushButton
{
    Q_OBJECT
public:
    explicit TColourSwatch(QWidget* parent = nullptr);
    // The colour as the settings hold it: blue * 65536 + green * 256 + red.
    int Value() const { return m_value; }
    void SetValue(int value);
    QColor Colour() const;
Q_SIGNALS:
    void picked();

private:
    int m_value = 0;
};

// A page whose controls edit keys of the dialog's settings files: Load shows the values read
// when the dialog opened, Save hands the edited ones back for OK to write.
class TKeyPage : public TSettingsPage
{
    Q_OBJECT
public:
    explicit TKeyPage(TfrmSettings& dialog);
    void Load() override;
    bool Save() override;

protected:
    QCheckBox* AddFlag(const char* key, const QString& dutchCaption);
    QLineEdit* AddText(const char* key);
    QSpinBox* AddInteger(const char* key, int minimum, int maximum);
    TColourSwatch* AddColour(const char* key);
    // The swatch's colour chooser.
    void PickColour(TColourSwatch* swatch);

    TfrmSettings& m_dialog;

private:
    QList<std::pair<QString, QWidget*>> m_bindings;
};

// "algemeen": the open administration's profile and the administrations.
class TGeneralPage : public TSettingsPage
{
    Q_OBJECT
public:
    explicit TGeneralPage(TfrmSettings& dialog);
    void Load() override;
    bool Save() override;
    void Finish(bool accepted) override;
    TDataSource* ProfileSource() const { return m_source; }

private:
    TfrmSettings& m_dialog;
    QLabel* m_heading = nullptr;
    TDataSource* m_source = nullptr;
    TAdministrationsPage* m_administrations = nullptr;
};

// "kalender": reminders, their sound, the calendar's colours, message panel and rings.
class TCalendarSettingsPage : public TKeyPage
{
    Q_OBJECT
public:
    explicit TCalendarSettingsPage(TfrmSettings& dialog);
    void Load() override;

    void ChooseSound();
    void PlaySound();
    void ChooseRings();

private:
    void UpdatePlay();
    void ShowRings();

    QLineEdit* m_sound = nullptr;
    QPushButton* m_play = nullptr;
    QLabel* m_rings = nullptr;
    QSoundEffect* m_effect = nullptr;
};

// "facturen": currencies, document options, payment term, numbers and copies, the document
// grid's colours and the time registration command.
class TInvoiceSettingsPage : public TKeyPage
{
    Q_OBJECT
public:
    explicit TInvoiceSettingsPage(TfrmSettings& dialog);
    void Load() override;
    bool Save() override;

private:
    void ShowAlternative();
    void LoadNumbers();
    void ShowDocumentColours();

    QComboBox* m_main = nullptr;
    QComboBox* m_alternative = nullptr;
    QLabel* m_alternativeLabel = nullptr;
    QLineEdit* m_vat = nullptr;
    QCheckBox* m_allFields = nullptr;
    QCheckBox* m_groupBy = nullptr;
    QList<QLineEdit*> m_numbers;
    QList<TColourSwatch*> m_gridColours;
};

// "Factuur Lay-outs": the standard templates per contact type.
class TLayoutSettingsPage : public TSettingsPage
{
    Q_OBJECT
public:
    explicit TLayoutSettingsPage(TfrmSettings& dialog);
    void Load() override;
    QString KeyPrefix() const;

private:
    void ShowTemplates();
    void ChooseTemplateOf(int document);

    TfrmSettings& m_dialog;
    QComboBox* m_types = nullptr;
    QList<QLabel*> m_templates;
};

// "wisselkoersen": the currency file in the rates panel, written by OK.
class TRatesSettingsPage : public TSettingsPage
{
    Q_OBJECT
public:
    explicit TRatesSettingsPage(TfrmSettings& dialog);
    bool Save() override;
    TRatesPanel* Panel() const { return m_panel; }

private:
    TRatesPanel* m_panel = nullptr;
};

// "taal": the language of the next start.
class TLanguagePage : public TSettingsPage
{
    Q_OBJECT
public:
    explicit TLanguagePage(TfrmSettings& dialog);
    void Load() override;
    bool Save() override;

private:
    TfrmSettings& m_dialog;
    QList<QRadioButton*> m_buttons;
};

// "historiek": which events the contact history keeps.
class THistorySettingsPage : public TKeyPage
{
    Q_OBJECT
public:
    explicit THistorySettingsPage(TfrmSettings& dialog);
};

// "adresblok": the administration's address block template and its placeholders.
class TAddressBlockPage : public TSettingsPage
{
    Q_OBJECT
public:
    explicit TAddressBlockPage(TfrmSettings& dialog);
    void Load() override;
    bool Save() override;
    QPlainTextEdit* Editor() const { return m_text; }

private:
    QString File() const;
    void InsertChosen(QListWidget* list);

    TfrmSettings& m_dialog;
    QPlainTextEdit* m_text = nullptr;
    QListWidget* m_profileFields = nullptr;
    QListWidget* m_recordFields = nullptr;
};

// "fax-internet": fax, proxy, mail server and the download addresses.
class TFaxInternetPage : public TKeyPage
{
    Q_OBJECT
public:
    explicit TFaxInternetPage(TfrmSettings& dialog);
    void Load() override;
    bool Save() override;
    void FindProxy();

private:
    QComboBox* m_printers = nullptr;
    QRadioButton* m_mapi = nullptr;
    QRadioButton* m_faxPrinter = nullptr;
    QCheckBox* m_useProxy = nullptr;
    QLineEdit* m_proxy = nullptr;
    QComboBox* m_security = nullptr;
};

// "logo": the company logo, scaled into the data folder.
class TLogoPage : public TSettingsPage
{
    Q_OBJECT
public:
    explicit TLogoPage(TfrmSettings& dialog);
    void Load() override;
    bool Save() override;
    void ChangeLogo();
    void ClearLogo();
    QLabel* Preview() const { return m_preview; }

private:
    void ShowLogo();

    TfrmSettings& m_dialog;
    QString m_logo;
    QLabel* m_preview = nullptr;
};
